#!/usr/bin/env python3
"""Pads a shipped PE file with zeros to the 8-byte boundary where an
Authenticode signature would begin, and rewrites its header checksum.

Signing pads the file to that boundary before appending the signature, and
removing the signature keeps the padding and recomputes the checksum; a file
already laid out that way comes back byte for byte, so a signed release still
proves the reproducible unsigned one. The zeros lie past every section and
the string table, where the loader never looks.
Usage: align_for_signing.py <file>
"""
import struct
import sys

SIGNATURE_ALIGNMENT = 8


def checksum_offset(data):
    """Where the optional header keeps the image checksum."""
    if data[:2] != b"MZ":
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    return pe + 4 + 20 + 64


def image_checksum(data, field):
    """The checksum of the PE header: a folded sum of 16-bit words, the
    checksum field itself read as zero, plus the file's length."""
    words = bytearray(data)
    words[field:field + 4] = b"\0\0\0\0"
    if len(words) % 2:
        words.append(0)
    total = 0
    for (word,) in struct.iter_unpack("<H", words):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def align(data):
    data = bytearray(data) + b"\0" * (-len(data) % SIGNATURE_ALIGNMENT)
    field = checksum_offset(data)
    struct.pack_into("<I", data, field, image_checksum(data, field))
    return bytes(data)


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    try:
        aligned = align(data)
    except (ValueError, struct.error) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    if aligned != data:
        with open(path, "wb") as f:
            f.write(aligned)
    return 0


if __name__ == "__main__":
    sys.exit(main())
