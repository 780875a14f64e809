#!/usr/bin/env python3
"""Writes Dravel's Windows icon file from the project's own drawings.

makeicon.py <output.ico> <image>...

Each image is an XPM drawing or a PNG, in the order the icon file holds them. The first must be
the 32 x 32 pixel art: it is stored as Windows' classic icon, 16 colours of the standard palette
with a transparency mask, the image a 16-colour display shows and the one the title bar and the
task bar scale down. A further XPM is stored as 32-bit colour with alpha and mask; a PNG is
stored as it is (Windows reads PNG images in icon files, and wants its 256 x 256 one so).
"""
import struct
import sys

# The 16 colours of Windows' standard palette, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def fail(message):
    sys.exit(f"makeicon: {message}")


def read_xpm(path):
    """Returns (width, height, rows), each row a list of (r, g, b) or None for transparent."""
    text = open(path, encoding="ascii").read()
    strings = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('"'):
            strings.append(line[1:line.index('"', 1)])
    width, height, colours, per_pixel = (int(v) for v in strings[0].split()[:4])
    table = {}
    for entry in strings[1:1 + colours]:
        key, rest = entry[:per_pixel], entry[per_pixel:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            table[key] = None
        elif value.startswith("#") and len(value) == 7:
            table[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        else:
            fail(f"{path}: colour '{value}' is not #RRGGBB or None")
    rows = []
    for row in strings[1 + colours:1 + colours + height]:
        if len(row) != width * per_pixel:
            fail(f"{path}: a row is not {width} pixels wide")
        rows.append([table[row[i:i + per_pixel]] for i in range(0, len(row), per_pixel)])
    if len(rows) != height:
        fail(f"{path}: {len(rows)} rows, not {height}")
    return width, height, rows


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def mask_rows(rows):
    """The AND mask, bottom row first: a set bit keeps the screen's pixel (transparent)."""
    out = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += padded(bytes(bits))
    return out


def bitmap_header(width, height, bits, colours):
    # The height counts the colour image and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, colours, 0)


def sixteen_colours(path, width, height, rows):
    image = b""
    for row in reversed(rows):
        line = bytearray((width + 1) // 2)
        for x, pixel in enumerate(row):
            if pixel is None:
                index = 0  # black under the mask: the screen shows through unchanged
            elif pixel in PALETTE:
                index = PALETTE.index(pixel)
            else:
                fail(f"{path}: colour {pixel} is not one of the 16 standard colours")
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        image += padded(bytes(line))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return bitmap_header(width, height, 4, 16) + palette + image + mask_rows(rows)


def true_colour(width, height, rows):
    image = b""
    for row in reversed(rows):
        for pixel in row:
            image += b"\0\0\0\0" if pixel is None else struct.pack("<BBBB", pixel[2], pixel[1],
                                                                    pixel[0], 255)
    return bitmap_header(width, height, 32, 0) + image + mask_rows(rows)


def png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        fail(f"{path}: not a PNG")
    width, height = struct.unpack(">II", data[16:24])
    return width, height, data


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    images = []  # (width, height, colour count, bits per pixel, data)
    for n, path in enumerate(sys.argv[2:]):
        if path.endswith(".png"):
            if n == 0:
                fail("the first image must be the 32 x 32 drawing")
            width, height, data = png(path)
            images.append((width, height, 0, 32, data))
            continue
        width, height, rows = read_xpm(path)
        if n == 0:
            if (width, height) != (32, 32):
                fail(f"{path}: the first image is {width} x {height}, not 32 x 32")
            images.append((32, 32, 16, 4, sixteen_colours(path, width, height, rows)))
        else:
            images.append((width, height, 0, 32, true_colour(width, height, rows)))
    for width, height, *_ in images:
        if not (1 <= width <= 256 and 1 <= height <= 256):
            fail(f"an image of {width} x {height}: icons are at most 256 x 256")
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colours, bits, data in images:
        # 256 is written as 0 in the one-byte sizes.
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bits, len(data),
                           offset)
        offset += len(data)
    out += b"".join(image[4] for image in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


main()
