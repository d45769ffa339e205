#!/usr/bin/env python3
"""The Windows zip: the executable and README.txt, the same bytes wherever
and whenever it is made. Every entry's time is SOURCE_DATE_EPOCH in UTC
(a zip's DOS times have no zone, and would otherwise be local time), its
mode is fixed whatever the umask, and the README is made for Notepad:
UTF-8 with a byte-order mark, lines ended by CR LF.

    windows_zip.py OUT.zip EPOCH EXE README
"""
import sys
import time
import zipfile


def entry(name, epoch, mode):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(epoch)[:6])
    info.create_system = 3  # Unix, so that the mode below is read
    info.external_attr = (0o100000 | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    out, epoch, exe, readme = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    notepad = "\ufeff" + text.replace("\r\n", "\n").replace("\n", "\r\n")
    with open(exe, "rb") as f:
        program = f.read()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("README.txt", epoch, 0o644), notepad.encode("utf-8"), compresslevel=9)
        z.writestr(entry("tsvetolov.exe", epoch, 0o755), program, compresslevel=9)


if __name__ == "__main__":
    main()
