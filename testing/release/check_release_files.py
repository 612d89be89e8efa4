#!/usr/bin/env python3
"""Checks the release files of one Windows build against the build tree's copies.

Each shipped file in dist/<arch>/ must be stripped, name its debug file in
.gnu_debuglink (with the right CRC), run exactly as the unstripped copy in the
build tree does (same sections, exports, imports, header flags), carry no link
time and no build folder, and an address in it must resolve back to function
and source line from dist/<arch>/debug/<file>.debug with the mingw binutils.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import zlib

# Where the build puts the tree's sources in debug information and __FILE__,
# wherever the clone is.
SOURCE_ROOT = "/companions/"

# Importing any of these would load networking into a program that never
# uses it (and invites antivirus heuristics).
NETWORK_DLLS = {"WS2_32.DLL", "WSOCK32.DLL", "MSWSOCK.DLL", "WININET.DLL", "WINHTTP.DLL",
                "IPHLPAPI.DLL", "DNSAPI.DLL", "NETAPI32.DLL", "URLMON.DLL", "MPR.DLL"}

# file, function whose address is resolved, the source file that defines it.
# DLL addresses come from the shipped file's export table, as a crash report's
# module offset would; program addresses from the build tree's symbol table.
CASES = [
    ("framehook.dll", "win32_proc_intercept_init", "framehook/window_interceptor.cpp"),
    ("cinefeed.dll", "MediaPluginCreateVideo", "cinefeed/media/plugin_exports.cpp"),
    ("screensaver.scr", "ScreenSaverProc", "screensaver/shell/screen_saver_procedure.cpp"),
    ("cinepack.exe", "wmain", "tools/cinepack/main.cpp"),
]


class PeImage:
    """The parts of a PE file these checks read."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError(f"{path}: not a PE file")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE signature")
        coff = pe + 4
        (self.machine, count, self.timestamp, self.symbol_table, self.symbol_count,
         optional_size, self.characteristics) = struct.unpack_from("<HHIIIHH", d, coff)
        opt = coff + 20
        wide = self.wide = struct.unpack_from("<H", d, opt)[0] == 0x20B
        self.entry = struct.unpack_from("<I", d, opt + 16)[0]
        self.image_base = struct.unpack_from("<Q", d, opt + 24)[0] if wide else struct.unpack_from("<I", d, opt + 28)[0]
        self.dll_characteristics = struct.unpack_from("<H", d, opt + 70)[0]
        directories = opt + (112 if wide else 96)
        directory_count = struct.unpack_from("<I", d, directories - 4)[0]
        self.directories = [struct.unpack_from("<II", d, directories + 8 * i) for i in range(directory_count)]
        strings = self.symbol_table + 18 * self.symbol_count if self.symbol_table else None
        self.sections = []
        self._raw_starts = []
        for i in range(count):
            at = opt + optional_size + 40 * i
            raw_name = d[at:at + 8].rstrip(b"\0").decode()
            if raw_name.startswith("/") and strings is not None:
                offset = strings + int(raw_name[1:])
                raw_name = d[offset:d.index(b"\0", offset)].decode()
            vsize, va, raw_size, raw_at = struct.unpack_from("<IIII", d, at + 8)
            self.sections.append((raw_name, va, vsize, d[raw_at:raw_at + min(vsize, raw_size)]))
            self._raw_starts.append(raw_at)

    def section(self, name):
        return next((s for s in self.sections if s[0] == name), None)

    def _offset(self, rva):
        for (_, va, vsize, _), raw_at in zip(self.sections, self._raw_starts):
            if va <= rva < va + vsize:
                return raw_at + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    def _string(self, rva):
        at = self._offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode()

    def exports(self):
        """Export name -> RVA."""
        self.export_timestamp = 0
        rva, _ = self.directories[0]
        if not rva:
            return {}
        at = self._offset(rva)
        _, self.export_timestamp, _, _, _, _, _, names, addresses, name_table, ordinal_table = \
            struct.unpack_from("<IIHHIIIIIII", self.data, at)
        result = {}
        for i in range(names):
            name = self._string(struct.unpack_from("<I", self.data, self._offset(name_table) + 4 * i)[0])
            ordinal = struct.unpack_from("<H", self.data, self._offset(ordinal_table) + 2 * i)[0]
            result[name] = struct.unpack_from("<I", self.data, self._offset(addresses) + 4 * ordinal)[0]
        return result

    def imports(self):
        """Imported DLL (upper case) -> sorted names (or ordinals) taken from it."""
        rva, _ = self.directories[1]
        result = {}
        if not rva:
            return result
        wide = self.wide
        entry = self._offset(rva)
        while True:
            lookup, _, _, name, first_thunk = struct.unpack_from("<IIIII", self.data, entry)
            if not name:
                return result
            thunk = self._offset(lookup or first_thunk)
            functions = []
            while True:
                value = struct.unpack_from("<Q" if wide else "<I", self.data, thunk)[0]
                if not value:
                    break
                if value >> (63 if wide else 31):
                    functions.append(f"#{value & 0xFFFF}")
                else:
                    functions.append(self._string((value & 0x7FFFFFFF) + 2))
                thunk += 8 if wide else 4
            result[self._string(name).upper()] = sorted(functions)
            entry += 20


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def function_address(case_file, function, shipped, built_path, triple):
    """Virtual address of the function, from the shipped exports or the built symbols."""
    pattern = re.compile(rf"^_?{re.escape(function)}(@\d+)?$")
    for name, rva in shipped.exports().items():
        if pattern.match(name):
            return shipped.image_base + rva
    for line in run(f"{triple}-nm", built_path).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "Tt" and pattern.match(parts[2]):
            return int(parts[0], 16)
    raise AssertionError(f"{case_file}: no address found for {function}")


def check(dist, built, triple, forbidden_paths):
    problems = []
    for file_name, function, source in CASES:
        shipped_path = os.path.join(dist, file_name)
        built_path = os.path.join(built, file_name)
        debug_path = os.path.join(dist, "debug", file_name + ".debug")
        missing = [path for path in (shipped_path, built_path, debug_path) if not os.path.isfile(path)]
        problems += [f"{path} is missing" for path in missing]
        if missing:
            continue
        shipped, unstripped = PeImage(shipped_path), PeImage(built_path)
        fail = lambda what: problems.append(f"{file_name}: {what}")

        debug_sections = [s[0] for s in shipped.sections if s[0].startswith(".debug")]
        if debug_sections:
            fail(f"not stripped: {', '.join(debug_sections)}")
        if shipped.symbol_count:
            fail(f"keeps a symbol table of {shipped.symbol_count} entries")
        if not any(s[0].startswith(".debug_info") for s in PeImage(debug_path).sections):
            fail("the debug file holds no .debug_info")

        link = shipped.section(".gnu_debuglink")
        if link is None:
            fail("no .gnu_debuglink")
        else:
            content = link[3]
            name = content[:content.index(b"\0")].decode()
            crc = struct.unpack_from("<I", content, (len(name) + 4) & ~3)[0]
            with open(debug_path, "rb") as f:
                actual = zlib.crc32(f.read())
            if name != file_name + ".debug" or crc != actual:
                fail(f".gnu_debuglink names {name} with CRC {crc:#x}; expected {file_name}.debug with {actual:#x}")

        # Stripping must leave everything that runs as it was linked.
        def running(image):
            return [(s[0], s[1], s[2], s[3]) for s in image.sections
                    if not s[0].startswith(".debug") and s[0] != ".gnu_debuglink"]
        if running(shipped) != running(unstripped):
            fail("its loaded sections differ from the build tree's copy")
        if shipped.exports() != unstripped.exports():
            fail(f"exports differ: {sorted(shipped.exports())} against {sorted(unstripped.exports())}")
        if shipped.imports() != unstripped.imports():
            fail(f"imports differ: {shipped.imports()} against {unstripped.imports()}")
        network = sorted(set(shipped.imports()) & NETWORK_DLLS)
        if network:
            fail(f"imports network DLLs: {', '.join(network)}")
        # Stripping may mark line numbers, local symbols and debug information as removed.
        header = lambda i: (i.machine, i.characteristics & ~0x020C, i.dll_characteristics, i.image_base, i.entry)
        if header(shipped) != header(unstripped):
            fail(f"header fields differ: {header(shipped)} against {header(unstripped)}")

        # Reproducible: no link time, no folder of this clone or build tree.
        if shipped.timestamp or unstripped.timestamp:
            fail(f"PE time stamp {shipped.timestamp:#x} (build tree: {unstripped.timestamp:#x}), not 0")
        if shipped.export_timestamp:
            fail(f"export table time stamp {shipped.export_timestamp:#x}, not 0")
        for path in (shipped_path, debug_path):
            with open(path, "rb") as f:
                data = f.read()
            for folder in forbidden_paths:
                if folder.encode() in data:
                    fail(f"{os.path.basename(path)} contains the folder {folder}")

        # A crash report's address back to function and source line.
        address = function_address(file_name, function, shipped, built_path, triple)
        lines = run(f"{triple}-addr2line", "-f", "-C", "-e", debug_path, f"{address:#x}").splitlines()
        name = re.sub(r"@\d+$", "", lines[0]) if lines else ""
        where = lines[1] if len(lines) > 1 else ""
        file_part, _, line_part = where.rpartition(":")
        if name != function or file_part != SOURCE_ROOT + source or not line_part.isdigit() or int(line_part) == 0:
            fail(f"{address:#x} resolves to {lines}; expected {function} in {source}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True, help="dist/<arch>")
    parser.add_argument("--built", required=True, help="the build tree's folder of the linked files")
    parser.add_argument("--triple", required=True, help="the mingw-w64 triple, for its binutils")
    parser.add_argument("--forbid", action="append", default=[],
                        help="a folder (the clone, the build tree, the set-up's cache) no file may name")
    args = parser.parse_args()
    problems = check(args.dist, args.built, args.triple, args.forbid)
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print(f"ok: {len(CASES)} release files in {args.dist}; none imports a network DLL "
              f"or names {', '.join(args.forbid)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
