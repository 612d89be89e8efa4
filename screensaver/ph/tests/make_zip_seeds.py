#!/usr/bin/env python3
"""Writes the seed archives of the two ZIP pack fuzz targets into a folder.

Real archives, each small: stored and deflated entries, an empty archive,
names at the two name limits and just past them (the framework's packs find
names of up to 255 characters, minizip looks them up in a buffer of 257; the
engine's find up to 259, in a buffer of 261), and a zip64 archive, whose
records zipfile writes only for archives over 4 GiB, so it is put together
here by hand. The forged seeds are not sound archives: their entries claim
sizes that their data cannot back (nearly 4 GiB in a zip64 directory for a
stored entry of 11 bytes; 900 MiB for a stored entry of 4 in an archive of
118 bytes; 100 MiB for 100 KiB of deflated noise, within deflate's ratio of
its compressed size), and no reader may make a buffer of the claimed size
before the bytes are there (the fuzz step runs these targets with a malloc
limit below those claims).
"""
import os
import hashlib
import struct
import sys
import zipfile
import zlib


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as archive:
        for name, content, method in entries:
            archive.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), content, method)


def zip64_archive(name, content, stated_size=None):
    """One stored entry whose sizes and offset live in zip64 extra fields,
    with the zip64 end record and its locator before the classic end record.
    The directory states stated_size as the entry's size when given."""
    name = name.encode()
    crc = zlib.crc32(content)
    size = len(content)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0x5821, crc,
                        0xFFFFFFFF, 0xFFFFFFFF, len(name), 20)
    local += name + struct.pack("<HHQQ", 1, 16, size, size) + content
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0x5821, crc,
                          0xFFFFFFFF, 0xFFFFFFFF, len(name), 28, 0, 0, 0, 0, 0xFFFFFFFF)
    central += name + struct.pack("<HHQQQ", 1, 24, size if stated_size is None else stated_size, size, 0)
    central_at = len(local)
    end64_at = central_at + len(central)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central), central_at)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end64_at, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return local + central + end64 + locator + end


def with_claimed_size(archive, claimed):
    """The archive with the uncompressed size of its one entry (and, when
    stored, the compressed size too) stated as claimed in both headers."""
    archive = bytearray(archive)
    for signature, sizes_at in ((b"PK\x03\x04", 18), (b"PK\x01\x02", 20)):
        at = archive.index(signature)
        compressed, uncompressed = struct.unpack_from("<II", archive, at + sizes_at)
        method = struct.unpack_from("<H", archive, at + sizes_at - 10)[0]
        struct.pack_into("<II", archive, at + sizes_at,
                         claimed if method == zipfile.ZIP_STORED else compressed, claimed)
    return bytes(archive)


def noise(count):
    """Bytes deflate cannot shrink, the same in every run."""
    out = bytearray()
    block = 0
    while len(out) < count:
        out += hashlib.sha256(block.to_bytes(8, "little")).digest()
        block += 1
    return bytes(out[:count])


def one_entry_zip(path, name, content, method):
    write_zip(path, [(name, content, method)])
    with open(path, "rb") as archive:
        return archive.read()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    text = b"a = 1\r\nb = 2\r\n" * 20
    write_zip(os.path.join(folder, "stored_and_deflated.zip"), [
        ("textures/sky.png", b"sky pixels", zipfile.ZIP_STORED),
        ("Config\\App.cfg", text, zipfile.ZIP_DEFLATED),
        ("empty.txt", b"", zipfile.ZIP_STORED),
    ])
    write_zip(os.path.join(folder, "empty.zip"), [])
    write_zip(os.path.join(folder, "long_names.zip"), [
        (letter * length, letter.encode(), zipfile.ZIP_STORED)
        for letter, length in (("a", 255), ("b", 256), ("c", 257), ("d", 259), ("e", 260), ("f", 261))
    ])
    with open(os.path.join(folder, "zip64.zip"), "wb") as out:
        out.write(zip64_archive("data/big.bin", b"zip64 sizes"))
    # Every seed but the forged one must be an archive zipfile itself reads back whole.
    for seed in sorted(os.listdir(folder)):
        with zipfile.ZipFile(os.path.join(folder, seed)) as archive:
            if archive.testzip() is not None:
                sys.exit(f"{seed}: an entry does not read back")
    with open(os.path.join(folder, "forged_size.zip"), "wb") as out:
        out.write(zip64_archive("data/big.bin", b"zip64 sizes", stated_size=0xFDF41900))
    for seed, content, method, claimed in (
            ("claims_900_mib_stored.zip", b"tiny", zipfile.ZIP_STORED, 900 << 20),
            ("claims_100_mib_deflated.zip", noise(100 << 10), zipfile.ZIP_DEFLATED, 100 << 20)):
        path = os.path.join(folder, seed)
        forged = with_claimed_size(one_entry_zip(path, "huge.bin", content, method), claimed)
        with open(path, "wb") as out:
            out.write(forged)


if __name__ == "__main__":
    main(sys.argv[1])
