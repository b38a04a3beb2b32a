#!/usr/bin/env python3
"""Writes a Windows icon file whose images are all stored as bitmaps (DIBs).

Usage: write-ico.py OUTPUT.ico SIZE:BITS:RAW_FILE [SIZE:BITS:RAW_FILE ...]

Each RAW_FILE holds SIZE x SIZE pixels, top row first:
  BITS 32: 4 bytes per pixel, R G B A (ImageMagick's "rgba:" output);
  BITS 8:  4 bytes per pixel, R G B A, with at most 256 distinct R G B values
           among the pixels whose alpha is 128 or more (quantise beforehand).
The images are written in the order given. Standard library only.
"""

import struct
import sys


def and_mask(size, opaque):
    """1 bit per pixel, 1 = transparent, rows padded to 4 bytes, bottom row first."""
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if not opaque(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def info_header(size, bits, colours):
    # The height counts the colour bitmap and the mask together.
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours, 0)


def dib32(size, rgba):
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask = and_mask(size, lambda x, y: rgba[(y * size + x) * 4 + 3] >= 128)
    return info_header(size, 32, 0) + bytes(pixels) + mask


def dib8(size, rgba):
    def opaque(x, y):
        return rgba[(y * size + x) * 4 + 3] >= 128

    palette = []
    index = {}
    for y in range(size):
        for x in range(size):
            if opaque(x, y):
                colour = tuple(rgba[(y * size + x) * 4:(y * size + x) * 4 + 3])
                if colour not in index:
                    index[colour] = len(palette)
                    palette.append(colour)
    if len(palette) > 256:
        sys.exit('write-ico.py: %d colours in an 8-bit image of %d px' % (len(palette), size))
    palette += [(0, 0, 0)] * (256 - len(palette))
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    stride = ((size + 3) // 4) * 4
    pixels = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if opaque(x, y):
                row[x] = index[tuple(rgba[(y * size + x) * 4:(y * size + x) * 4 + 3])]
        pixels += row
    return info_header(size, 8, 256) + table + bytes(pixels) + and_mask(size, opaque)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    images = []
    for spec in argv[2:]:
        size, bits, path = spec.split(':', 2)
        size, bits = int(size), int(bits)
        with open(path, 'rb') as f:
            rgba = f.read()
        if len(rgba) != size * size * 4:
            sys.exit('write-ico.py: %s holds %d bytes, not %d' % (path, len(rgba), size * size * 4))
        data = dib32(size, rgba) if bits == 32 else dib8(size, rgba)
        images.append((size, bits, data))

    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory = b''
    for size, bits, data in images:
        colours = 0  # 256 palette entries are written as 0 as well
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bits,
                                 len(data), offset)
        offset += len(data)
    with open(argv[1], 'wb') as f:
        f.write(header + directory + b''.join(data for _, _, data in images))


if __name__ == '__main__':
    main(sys.argv)
