#!/usr/bin/env python3
"""Writes the example palettes and batch files next to this script.

Each palette is an IFF FORM of type "PAL " holding a 256-colour "CMAP"; the
first three bytes of the colour map carry the marking.

Every record of a batch writes a marking of the action chosen in the window,
so each batch fits one action and names only palettes of that kind, made for
it: texture-batch.txt the texture-*.pal files, effect-batch.txt the
effect-*.pal files. The four palettes to open stay as they are.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def chunk(chunk_id: bytes, data: bytes) -> bytes:
    pad = b"\0" if len(data) % 2 else b""
    return chunk_id + struct.pack(">I", len(data)) + data + pad


def form(form_type: bytes, body: bytes) -> bytes:
    return b"FORM" + struct.pack(">I", 4 + len(body)) + form_type + body


def colour_map(mark: bytes) -> bytes:
    # A grey ramp whose entry 0 is replaced by the marking.
    ramp = bytes(i for i in range(256) for _ in range(3))
    return mark + ramp[3:]


def palette(mark: bytes, name: str) -> bytes:
    return form(b"PAL ", chunk(b"NAME", name.encode()) + chunk(b"CMAP", colour_map(mark)))


EXAMPLES = {
    # "_" marker, flag word 0x302A: specular map and replacement texture, value 42.
    "texture.pal": bytes([0x5F, 0x30, 0x2A]),
    # "-" marker, flag word 0xC005: additive alpha and bloom, value 5.
    "effect.pal": bytes([0x2D, 0xC0, 0x05]),
    # The 1024x768 source image pattern.
    "hires.pal": bytes([0x0F, 0xA3, 0x00]),
    # An ordinary first colour: not marked.
    "plain.pal": bytes([0x20, 0x40, 0x60]),
    # For the batches: a texture and an effect marking with no flags, value 0.
    **{f"texture-{n}.pal": bytes([0x5F, 0x00, 0x00]) for n in (1, 2, 3)},
    **{f"effect-{n}.pal": bytes([0x2D, 0x00, 0x00]) for n in (1, 2, 3)},
}

# Flag bits, value and a name relative to this folder, one record a line.
BATCHES = {
    # Texture flags 1, 2, 4, 8.
    "texture-batch.txt": "1 10 texture-1.pal\n3 42 texture-2.pal\n6 300 texture-3.pal\n",
    # Effect flags 16, 32, 64, 128.
    "effect-batch.txt": "128 5 effect-1.pal\n192 64 effect-2.pal\n48 300 effect-3.pal\n",
}


def main() -> None:
    for name, mark in EXAMPLES.items():
        (HERE / name).write_bytes(palette(mark, name))
    for name, text in BATCHES.items():
        (HERE / name).write_text(text)


if __name__ == "__main__":
    main()
