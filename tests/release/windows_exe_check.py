"""Checks a built Windows executable from the file alone: a GUI program for
i386 (the product) or x86-64 (its twin) that imports only what Windows has
had since XP, is hardened as Windows programs are, keeps its symbols in a
file beside it, and carries the manifest and the 32 x 32, 32-bit icon that
the program declares to the system, and says what it is: the version
resource, in Russian, with the project's version, as the manifest has it.
    windows_exe_check.py EXE i386|x86-64 VERSION"""
import pathlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import pefile

ALLOWED_IMPORTS = pathlib.Path(__file__).with_name("allowed_imports.txt")
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE, HIGH_ENTROPY_VA = 0x40, 0x100, 0x8000, 0x20
# Per machine: its number, the optional header's magic, and the newest
# Windows version the headers may ask for: XP (5.1), XP x64 (5.2).
MACHINES = {"i386": (0x14C, 0x10B, (5, 1)), "x86-64": (0x8664, 0x20B, (5, 2))}

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)


def resources(pe, type_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for named in entry.directory.entries:
                for lang in named.directory.entries:
                    rva, size = lang.data.struct.OffsetToData, lang.data.struct.Size
                    yield named, pe.get_data(rva, size)


def allowed_imports():
    """{dll: {function}} from the list kept beside this script."""
    allowed, dll = {}, None
    for line in ALLOWED_IMPORTS.read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            dll = line.strip("[]").lower()
            allowed[dll] = set()
        else:
            allowed[dll].add(line)
    return allowed


def section_name(pe, section):
    name = section.Name.rstrip(b"\0")
    if name.startswith(b"/"):  # a long name, kept in the string table after the symbols
        start = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols + int(name[1:])
        name = pe.__data__[start:pe.__data__.index(b"\0", start)]
    return name.decode()


def debug_link(pe):
    """The file name and CRC-32 in the .gnu_debuglink section, or None."""
    for section in pe.sections:
        if section_name(pe, section) == ".gnu_debuglink":
            data = section.get_data()
            end = data.index(b"\0")
            return data[:end].decode(), struct.unpack_from("<I", data, (end + 4) & ~3)[0]
    return None


def version_info(pe):
    """The fixed file and product versions, and {language: {name: value}}."""
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return None, None, {}
    fixed = pe.VS_FIXEDFILEINFO[0]
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    tables = {}
    for info in pe.FileInfo:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                tables[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
    return (split(fixed.FileVersionMS, fixed.FileVersionLS), split(fixed.ProductVersionMS, fixed.ProductVersionLS),
            tables)


def main(path, machine, project_version):
    pe = pefile.PE(path)
    size = len(pe.__data__)
    number, magic, newest = MACHINES[machine]
    print(f"{path}: {size} bytes")
    check(pe.OPTIONAL_HEADER.Magic == magic, f"the optional header for {machine}")
    check(pe.FILE_HEADER.Machine == number, f"machine {machine}")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, "Windows GUI subsystem")
    header = pe.OPTIONAL_HEADER
    for what, version in (("operating system", (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion)),
                          ("subsystem", (header.MajorSubsystemVersion, header.MinorSubsystemVersion))):
        check(version <= newest, f"asks for {what} version {version[0]}.{version[1]}, at most {newest[0]}.{newest[1]}")

    allowed = allowed_imports()
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        dll = entry.dll.decode().lower()
        names = {i.name.decode() if i.name else f"ordinal {i.ordinal}" for i in entry.imports}
        unknown = sorted(names - allowed.get(dll, set()))
        check(not unknown, f"{dll}: imports only what Windows has had since XP"
                           + (f"; not in {ALLOWED_IMPORTS.name}: {', '.join(unknown)}" if unknown else ""))

    wanted = DYNAMIC_BASE | NX_COMPAT | TERMINAL_SERVER_AWARE | (HIGH_ENTROPY_VA if machine == "x86-64" else 0)
    flags = header.DllCharacteristics
    check(flags & wanted == wanted,
          f"address space layout randomisation, no execution of data, terminal-server aware: {flags:#06x}")
    check(header.CheckSum == pe.generate_checksum(), f"the checksum is right for the file: {header.CheckSum:#x}")
    names = [section_name(pe, s) for s in pe.sections]
    check(pe.FILE_HEADER.NumberOfSymbols == 0 and not any(n.startswith(".debug") for n in names),
          f"stripped: no symbols, no debug sections: {names}")
    link = debug_link(pe)
    symbols = pathlib.Path(path).with_name(link[0]) if link else None
    check(link is not None and symbols.is_file() and zlib.crc32(symbols.read_bytes()) == link[1],
          f"a link to its symbols, beside it with the checksum it names: {link}")

    manifests = list(resources(pe, 24))
    check(len(manifests) == 1 and manifests[0][0].id == 1, "one RT_MANIFEST resource, id 1")
    root = ET.fromstring(manifests[0][1])
    identity = root.find(ASM_V1 + "assemblyIdentity")
    check(identity is not None and identity.get("type") == "win32" and identity.get("processorArchitecture") == "*",
          "assembly identity of type win32 for any processor")
    deps = [d.find(ASM_V1 + "assemblyIdentity")
            for d in root.iter(ASM_V1 + "dependentAssembly")]
    comctl = [d for d in deps if d is not None and d.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(comctl) == 1 and comctl[0].get("version") == "6.0.0.0" and comctl[0].get("type") == "win32"
          and comctl[0].get("processorArchitecture") == "*" and comctl[0].get("language") == "*",
          "depends on Common Controls 6.0.0.0, win32, any processor and language")
    level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/{ASM_V3}requestedExecutionLevel")
    check(level is not None and level.get("level") == "asInvoker" and level.get("uiAccess") == "false",
          "runs as invoker without user-interface access")
    check(identity is not None and identity.get("version") == project_version + ".0", f"the manifest gives version {project_version}.0")

    four = tuple(int(n) for n in (project_version + ".0").split("."))
    file_version, product_version, tables = version_info(pe)
    check(file_version == four and product_version == four, f"file and product version {project_version}.0: "
                                                            f"{file_version}, {product_version}")
    strings = tables.get("041904B0", {})
    check(list(tables) == ["041904B0"], f"one string table, Russian in Unicode (041904B0): {list(tables)}")
    expected = {"ProductName": "Цветолов", "FileVersion": project_version, "ProductVersion": project_version,
                "OriginalFilename": "tsvetolov.exe"}
    check(all(strings.get(k) == v for k, v in expected.items()), f"names and versions: {strings}")
    check(strings.get("FileDescription", "") != "" and "©" in strings.get("LegalCopyright", ""),
          "a description and a copyright")

    groups = [(named, data) for named, data in resources(pe, 14)]
    names = [str(named.name) if named.name else named.id for named, _ in groups]
    check(names == ["MAINICON"], f"one icon group, MAINICON: {names}")
    _, group = groups[0]
    _, _, count = struct.unpack_from("<HHH", group)
    width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    check(count == 1 and (width, height, bits) == (32, 32, 32), "one image of 32 x 32 at 32 bits per pixel")
    images = {named.id: data for named, data in resources(pe, 3)}
    header = struct.unpack_from("<IiiHH", images[icon_id])
    check(header[0] == 40 and header[1] == 32 and header[2] == 64 and header[4] == 32,
          "the image itself is a 32 x 32 bitmap at 32 bits per pixel")
    check(size <= 300 * 1024, f"a single file of at most 300 KB ({size} bytes)")
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
