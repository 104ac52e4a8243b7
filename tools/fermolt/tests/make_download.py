#!/usr/bin/python3
"""Writes the download a module receives for an image: the 20-byte header
(magic, module letter, index, image length, CRC-32) followed by the image.
The CRC is computed here bit by bit, most significant bit first, so the
program's table-driven code is checked against an independent one.

usage: make_download.py <image> <letter> <index> <output>
"""
import struct
import sys


def crc32_msb_first(data: bytes) -> int:
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            if crc & 0x80000000:
                crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF
            else:
                crc = (crc << 1) & 0xFFFFFFFF
    return crc


def main() -> None:
    image_path, letter, index, out_path = sys.argv[1:5]
    with open(image_path, "rb") as f:
        image = f.read()
    head = struct.pack("<IBBBBII", 0x787A7C7E, ord(letter), 0, int(index) & 0x0F, 0, 0, len(image))
    crc = crc32_msb_first(head + image)
    with open(out_path, "wb") as f:
        f.write(head + struct.pack("<I", crc) + image)


if __name__ == "__main__":
    main()
