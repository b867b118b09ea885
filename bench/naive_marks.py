#!/usr/bin/env python3
"""The obvious script a user would write in place of the tool.

naive_marks.py batch BATCHFILE  marks each palette listed in a batch file
                                ("flags value name" per line)
naive_marks.py scan FILE        walks the chunk headers of one file to its end
                                and prints how many it saw
naive_marks.py find FILE        prints the offset of the first "CMAP" after a
                                "PAL " FORM, as the tool's Open looks for it

Per file: open, then seek and read per header, write the marking, close.
"""
import os
import struct
import sys


def mark(path, flags, value):
    word = value | (flags & 0xF) << 12
    with open(path, "r+b") as f:
        pos = 0
        in_palette = False
        while True:
            f.seek(pos)
            header = f.read(8)
            if len(header) < 8:
                return
            cid = header[:4]
            size = struct.unpack(">I", header[4:])[0]
            if cid == b"FORM":
                in_palette = f.read(4) == b"PAL "
                pos += 12
            elif cid == b"CMAP" and in_palette:
                f.seek(pos + 8)
                f.write(bytes([0x5F, word >> 8, word & 0xFF]))
                return
            else:
                pos += 8 + size + (size & 1)


def batch(batch_path):
    base = os.path.dirname(os.path.abspath(batch_path))
    with open(batch_path) as f:
        for line in f:
            fields = line.split(None, 2)
            if len(fields) == 3:
                mark(os.path.join(base, fields[2].rstrip("\r\n")), int(fields[0], 0), int(fields[1], 0))


def scan(path):
    count = 0
    pos = 0
    with open(path, "rb") as f:
        while True:
            f.seek(pos)
            header = f.read(8)
            if len(header) < 8:
                break
            count += 1
            if header[:4] == b"FORM":
                pos += 12
            else:
                size = struct.unpack(">I", header[4:])[0]
                pos += 8 + size + (size & 1)
    print(count)


def find(path):
    pos = 0
    in_palette = False
    with open(path, "rb") as f:
        while True:
            f.seek(pos)
            header = f.read(8)
            if len(header) < 8:
                print(-1)
                return
            cid = header[:4]
            if cid == b"FORM":
                in_palette = in_palette or f.read(4) == b"PAL "
                pos += 12
            elif cid == b"CMAP" and in_palette:
                print(pos)
                return
            else:
                size = struct.unpack(">I", header[4:])[0]
                pos += 8 + size + (size & 1)


if __name__ == "__main__":
    {"batch": batch, "scan": scan, "find": find}[sys.argv[1]](sys.argv[2])
