#!/usr/bin/env python3
"""Every compile unit of the Linux program is hardened, as read back from
what was built: the compile commands of the program's own targets (the
program, the class layer with its backend, the generated layout and icons,
main) carry the distribution's hardening flags, and so does the producer
that the debug information records for each of those units.

    hardened_units_check.py SOURCE_DIR BUILD_DIR [DEBUG_FILE]

DEBUG_FILE is the program's separate debug information, BUILD_DIR's
tsvetolov.debug unless given (a Debian build keeps it in -dbgsym).
"""
import json
import os
import re
import subprocess
import sys

# What the compiler records of a unit's options (the producer) holds the
# code-generating ones; the preprocessor's are read from the command.
GENERATED = ["-O2", "-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection"]
PREPROCESSOR = ["-D_FORTIFY_SOURCE=2"]
TARGETS = ("program", "tsv_platform", "tsvetolov")


def has(options, flag):
    """Whether the options hold the flag, with or without a value."""
    return any(option == flag or option.startswith(flag + "=") for option in options)


def units_in_debug_info(debug_file):
    """Each compile unit's name and producer."""
    dump = subprocess.run(["readelf", "--debug-dump=info", "--dwarf-depth=1", debug_file],
                          capture_output=True, text=True, check=True).stdout
    units, unit = {}, {}
    for line in dump.splitlines():
        if "Compilation Unit @" in line:
            unit = {}
        found = re.search(r"DW_AT_(name|producer)\s*:\s*(?:\([^)]*\):\s*)?(.*)$", line)
        if found and found.group(1) not in unit:
            unit[found.group(1)] = found.group(2).strip()
            if "name" in unit and "producer" in unit:
                units[unit["name"]] = unit["producer"]
    return units


def main():
    source_dir, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    # A command's object file names its target: -o CMakeFiles/TARGET.dir/...
    def target(command):
        arguments = command["command"].split()
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else ""
        return output.split("/")[1][:-len(".dir")] if output.startswith("CMakeFiles/") else None
    ours = [c for c in commands if target(c) in TARGETS]
    if not ours:
        print(f"FAILED: no compile commands of {', '.join(TARGETS)} in {build}")
        return 1
    debug_file = sys.argv[3] if len(sys.argv) > 3 else os.path.join(build, "tsvetolov.debug")
    units = units_in_debug_info(debug_file)
    failed = False
    for command in ours:
        source = command["file"]
        arguments = command["command"].split()
        missing = [flag for flag in GENERATED + PREPROCESSOR if not has(arguments, flag)]
        # The unit's name, as a prefix map gives it: relative to the sources
        # or to the build tree, perhaps led by "./".
        names = {os.path.relpath(source, source_dir), os.path.relpath(source, build)}
        name = os.path.relpath(source, source_dir)
        producer = next((p for n, p in units.items() if n.removeprefix("./") in names), None)
        if producer is None:
            print(f"FAILED  {name}: not among the compile units of {debug_file}")
            failed = True
            continue
        missing += [f"{flag} (in the debug info)" for flag in GENERATED if not has(producer.split(), flag)]
        if missing:
            print(f"FAILED  {name}: built without {', '.join(missing)}")
            failed = True
        else:
            print(f"ok      {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
