#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into seeds/ beside this script.

Save seeds: three bytes that choose the marking (action, flags and value high
bits, value low bits), then the palette file. Batch seeds: batch file texts.
"""
import pathlib
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent


def be(n):
    return struct.pack(">I", n & 0xFFFFFFFF)


def chunk(cid, data):
    return cid + be(len(data)) + data + (b"\0" if len(data) % 2 else b"")


def form(ftype, body):
    return b"FORM" + be(4 + len(body)) + ftype + body


def palette(data):
    return form(b"PAL ", chunk(b"CMAP", data))


TEXTURE, EFFECT, HIRES = b"\x00\xa5\x2c", b"\x01\x4f\xff", b"\x02\x00\x00"

SAVE = {
    "minimal-768": TEXTURE + palette(bytes(i // 3 for i in range(768))),
    "small-map": EFFECT + palette(b"\x11\x22\x33\x44\x55\x66"),
    "two-palettes": HIRES + palette(b"abcdef") + palette(b"ghijkl"),
    "image-then-palette": TEXTURE + form(b"ILBM", chunk(b"CMAP", b"123456")) + palette(b"abcdef"),
    "nested-forms": EFFECT + form(b"LIST", form(b"PAL ", chunk(b"DATA", b"xy") + form(b"ILBM", chunk(b"CMAP", b"zzz")))),
    "short-map": TEXTURE + palette(b"\x5f\x10"),
    "map-cut-by-end": TEXTURE + (b"FORM" + be(780) + b"PAL " + b"CMAP" + be(768) + b"\x01\x02"),
    "odd-size": HIRES + form(b"PAL ", chunk(b"ODD_", b"12345") + chunk(b"CMAP", b"abc")),
    "zero-id-then-palette": TEXTURE + palette(b"abcdef") + b"\0\0\0\0" + palette(b"ghijkl"),
    "plain-pal-chunk": EFFECT + chunk(b"PAL ", b"abcd") + chunk(b"CMAP", b"abcdef"),
    "form-alone": TEXTURE + b"FORM",
    "form-type-cut": TEXTURE + b"FORM" + be(8) + b"PA",
    "chunk-size-cut": TEXTURE + b"FORM" + be(20) + b"PAL " + b"CMAP" + b"\x00\x00",
    "size-ffffffff": EFFECT + b"FORM" + be(20) + b"PAL " + b"CMAP" + be(0xFFFFFFFF) + b"abc",
    "size-fffffff8": EFFECT + b"FORM" + be(20) + b"PAL " + b"DATA" + be(0xFFFFFFF8) + b"abc",
    "size-7fffffff": HIRES + b"FORM" + be(20) + b"PAL " + b"CMAP" + be(0x7FFFFFFF) + b"abc",
    "form-size-odd-negative": TEXTURE + b"FORM" + be(0xFFFFFFFD) + b"PAL " + chunk(b"CMAP", b"abc"),
    "empty": TEXTURE,
}

BATCH = {
    "one-record": b"5 300 floor\n",
    "crlf-and-lone-cr": b"1 0 a\r\n2 3 b\rc\r\n",
    "hex-and-signs": b"$10 -0x1F  two blanks\n+7 X7f tab\tname\n",
    "bad-field": b"1 0 a\nx 0 b\n",
    "split-record": b"7\n3 4 b",
    "long-fields": b"0" * 32 + b"5 1 a\n" + b"9" * 40 + b" 1 b\n",
    "limits": b"-2147483648 2147483647 n\n2147483648 0 m\n",
    "blank-lines": b"\n\n \t\n1 2\n\x01\x02 3 4 utf8 caf\xc3\xa9\n",
    "empty": b"",
}


def write(kind, seeds):
    folder = HERE / "seeds" / kind
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


write("save", SAVE)
write("batch", BATCH)
