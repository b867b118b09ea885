#!/usr/bin/env python3
"""Packs the window's PNG icons into the Windows icon the .exe files carry.

Windows reads PNG images inside an icon file, so the sizes rendered for the
Qt window serve as they are: python3 desktop/make-windows-icon.py
"""
import pathlib
import struct

here = pathlib.Path(__file__).parent
sizes = [16, 32, 48, 128]
images = [(here / "window-icon" / f"{n}.png").read_bytes() for n in sizes]

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for n, png in zip(sizes, images):
    assert png[16:24] == struct.pack(">II", n, n), f"{n}.png is not {n}x{n}"
    entries += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
(here / "org.paletteflags.PaletteFlags.ico").write_bytes(header + entries + b"".join(images))
