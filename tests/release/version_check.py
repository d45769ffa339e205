#!/usr/bin/env python3
"""The version is written once, in CMakeLists.txt's project(); every other
place that states it must agree: the Debian change log's newest entry,
the metainfo's newest release and the manual page's header. (The Windows
manifest and version resource are made from it at build time, and the
executables' check reads them back.)

    version_check.py SOURCE_DIR VERSION
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET


def main():
    source, version = pathlib.Path(sys.argv[1]), sys.argv[2]
    stated = {}
    changelog = (source / "debian/changelog").read_text(encoding="utf-8")
    found = re.match(r"tsvetolov \(([^)]+)\)", changelog)
    stated["debian/changelog"] = found.group(1) if found else None
    metainfo = source / "res/linux/org.tsvetolov.tsvetolov.metainfo.xml"
    releases = ET.parse(metainfo).getroot().find("releases")
    stated[str(metainfo.relative_to(source))] = releases[0].get("version") if releases is not None else None
    manual = (source / "res/linux/tsvetolov.6").read_text(encoding="utf-8")
    found = re.search(r'^\.TH .* "tsvetolov ([^"]+)"', manual, re.M)
    stated["res/linux/tsvetolov.6"] = found.group(1) if found else None
    failed = False
    for where, said in stated.items():
        if said == version:
            print(f"ok      {where}: {said}")
        else:
            print(f"FAILED  {where} says {said}, CMakeLists.txt {version}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
