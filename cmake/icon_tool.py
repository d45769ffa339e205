"""Turns an 8-bit RGBA PNG into what the builds embed. Standard library only.

  icon_tool.py ico PNG ICO          a Windows icon with that one image, as a
                                    32-bit-per-pixel bitmap with its mask
  icon_tool.py cpp PNG CPP NAME     a C++ source whose NAME() gives the
                                    image as raw RGBA rows, top first
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        sys.exit(f"{path}: want 8-bit RGBA, not interlaced")
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def write_ico(png, ico):
    width, height, rows = read_png(png)
    pixels = b""
    for line in reversed(rows):  # bitmaps run bottom-up, BGRA
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytes(mask_stride * height)  # all opaque; alpha decides
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    open(ico, "wb").write(directory + image)


def write_cpp(png, cpp, name):
    width, height, rows = read_png(png)
    data = b"".join(rows)
    lines = [",".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32)]
    open(cpp, "w").write(
        f"// Generated from {png} at build time.\n"
        "#include \"icon_image.h\"\n"
        f"static const unsigned char kPixels[] = {{\n" + ",\n".join(lines) + "};\n"
        f"TIconImage {name}() {{ return {{kPixels, {width}, {height}}}; }}\n")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "ico":
        write_ico(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "cpp":
        write_cpp(*sys.argv[2:5])
    else:
        sys.exit(__doc__)
