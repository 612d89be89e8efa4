"""Reads the parts of a PE file (a Windows program or DLL, or a debug file
made from one) that the build's and the release checks' scripts look at:
sections, exports, imports and resources, with the version information and
string table among them."""
import struct

# Resource types.
RT_STRING = 6
RT_VERSION = 16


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
            # Debug files made by objcopy may leave the virtual size 0.
            self.sections.append((raw_name, va, vsize, d[raw_at:raw_at + (min(vsize, raw_size) if vsize else raw_size)]))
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

    def resources(self):
        """(type, id, language) -> the bytes of every resource named by number."""
        rva, _ = self.directories[2] if len(self.directories) > 2 else (0, 0)
        if not rva:
            return {}
        base = self._offset(rva)

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, table + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, table + 16 + 8 * i)

        result = {}
        for kind, types in entries(base):
            for number, names in entries(base + (types & 0x7FFFFFFF)):
                if kind & 0x80000000 or number & 0x80000000 or not types & names & 0x80000000:
                    continue
                for language, leaf in entries(base + (names & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self._offset(data_rva)
                    result[(kind, number, language)] = self.data[at:at + size]
        return result

    def resource(self, kind, number):
        """The bytes of resource `number` of type `kind` in any language, or None."""
        return next((data for (k, n, _), data in self.resources().items() if k == kind and n == number), None)

    def version_info(self):
        """(fixed file version as four numbers, {string name: value}) of the
        version information, or None when there is none."""
        block = self.resource(RT_VERSION, 1)
        if block is None:
            return None
        strings = {}
        fixed = None

        def node(at, depth):
            nonlocal fixed
            length, value_length, text = struct.unpack_from("<HHH", block, at)
            end = at + 6
            while block[end:end + 2] != b"\0\0":
                end += 2
            key = block[at + 6:end].decode("utf-16-le")
            value_at = (end + 2 + 3) & ~3
            value_size = value_length * 2 if text else value_length
            if depth == 0 and value_size >= 16:
                ms, ls = struct.unpack_from("<II", block, value_at + 8)
                fixed = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
            elif depth == 3:
                strings[key] = block[value_at:value_at + value_size].decode("utf-16-le").rstrip("\0")
            child = (value_at + value_size + 3) & ~3
            while child < at + length:
                child_length = struct.unpack_from("<H", block, child)[0]
                if child_length == 0:
                    break
                node(child, depth + 1)
                child = (child + child_length + 3) & ~3

        node(0, 0)
        return fixed, strings

    def string(self, number):
        """String `number` of the string table, or None."""
        block = self.resource(RT_STRING, number // 16 + 1)
        if block is None:
            return None
        at = 0
        for index in range(16):
            length = struct.unpack_from("<H", block, at)[0]
            if index == number % 16:
                return block[at + 2:at + 2 + 2 * length].decode("utf-16-le") if length else None
            at += 2 + 2 * length
        return None
