"""Runs a whole game of the program under valgrind's memcheck and fails if
the program's own code allocated a block that is definitely lost, or made an
invalid memory access. A block is the program's when the innermost frame
past the allocator and the standard library's templates is in its sources;
what a library allocates for itself, even when called from the program, is
the library's.

  valgrind_check.py SOURCE_DIR E2E_TESTS PROGRAM
"""
import pathlib
import re
import subprocess
import sys
import tempfile


FRAME = re.compile(r"(?:at|by) 0x[0-9A-F]+: (.*?) \((?:in (\S+)|(\S+?):\d+)\)$")


def owner_is_ours(record, ours):
    for line in record.splitlines():
        m = FRAME.search(line)
        if not m:
            continue
        function, library, source = m.groups()
        if library and ("vgpreload" in library or "libstdc++" in library):
            continue  # the allocator, or the standard library's own code
        if source and source not in ours and function.startswith(("std::", "__gnu_cxx::", "operator new")):
            continue  # a standard template instantiated on the program's behalf
        return source in ours
    return False


def main(source_dir, e2e, program):
    ours = {p.name for p in pathlib.Path(source_dir, "src").rglob("*") if p.suffix in (".cpp", ".h")}
    with tempfile.TemporaryDirectory() as scratch:
        log = pathlib.Path(scratch, "memcheck.log")
        run = subprocess.run([e2e, "--gtest_filter=Program.AFullGameEndsCleanly", "--",
                              "valgrind", "--leak-check=full", "--show-leak-kinds=definite", "--num-callers=40",
                              f"--log-file={log}", program])
        text = log.read_text()
    records = re.split(r"\n==\d+== \n", text)
    findings = [r for r in records
                if ("definitely lost" in r or "Invalid " in r) and owner_is_ours(r, ours)]
    summary = [l for l in text.splitlines() if "definitely lost:" in l or "ERROR SUMMARY" in l]
    print("\n".join(summary))
    for f in findings:
        print(f)
    if run.returncode != 0:
        sys.exit("the game under valgrind failed")
    if findings:
        sys.exit(f"{len(findings)} finding(s) in the program's own code")
    print("nothing definitely lost, and no invalid access, in the program's own code")


if __name__ == "__main__":
    main(*sys.argv[1:4])
