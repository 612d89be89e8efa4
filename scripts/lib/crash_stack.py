#!/usr/bin/env python3
"""Turns a crash dump of the screen saver into a stack through our modules.

    crash_stack.py DUMP DIST

Reads the minidump's exception, module list and thread list, scans the
faulting thread's stack for return addresses into modules that DIST (a
dist/<arch> folder) ships with debug files (an address counts when the
shipped file has a call instruction just before it), and resolves each with
the mingw binutils' addr2line through DIST/debug/<module>.debug. Prints the
exception's code and address, then one frame a line, innermost first:
    module!function file:line
A scan finds every return address still on the stack, so a frame now and
then is left over from an earlier call; the frames of the crash come in
order among them.
"""

import os
import re
import struct
import subprocess
import sys

SIGNATURE = b"MDMP"
THREAD_LIST, MODULE_LIST, EXCEPTION, SYSTEM_INFO = 3, 4, 6, 7
MODULE_SIZE, THREAD_SIZE = 108, 48
# ProcessorArchitecture: pointer size, the context's stack pointer and
# instruction pointer offsets, the binutils' prefix.
ARCHITECTURES = {
    0: ("x86", 4, 0xC4, 0xB8, "i686-w64-mingw32"),
    9: ("x86_64", 8, 0x98, 0xF8, "x86_64-w64-mingw32"),
}
CODES = {
    0xC0000005: "access violation",
    0xC0000006: "in-page error",
    0xC000001D: "illegal instruction",
    0xC0000094: "integer divide by zero",
    0xC00000FD: "stack overflow",
    0xC0000374: "heap corruption",
    0x80000003: "breakpoint",
}


class BadDump(Exception):
    pass


class Dump:
    def __init__(self, data):
        self.data = data
        if len(data) < 32 or data[:4] != SIGNATURE:
            raise BadDump("not a minidump (no MDMP header)")
        count, directory = self.unpack("<II", 8, "the header")
        self.streams = {}
        for n in range(count):
            kind, size, rva = self.unpack("<III", directory + 12 * n, "the stream directory")
            self.span(rva, size, "stream %d" % kind)
            self.streams.setdefault(kind, (rva, size))

    def unpack(self, layout, offset, what):
        end = offset + struct.calcsize(layout)
        if offset < 0 or end > len(self.data):
            raise BadDump("%s lies past the end of the file (%d bytes)" % (what, len(self.data)))
        return struct.unpack_from(layout, self.data, offset)

    def span(self, rva, size, what):
        if rva + size > len(self.data):
            raise BadDump("%s (%d bytes at %d) lies past the end of the file (%d bytes)" %
                          (what, size, rva, len(self.data)))
        return self.data[rva:rva + size]

    def stream(self, kind, name):
        if kind not in self.streams:
            raise BadDump("no %s stream" % name)
        return self.streams[kind]

    def listed(self, kind, name, entry_size):
        """(offset, count) of a list stream whose count fits in it."""
        rva, size = self.stream(kind, name)
        (count,) = self.unpack("<I", rva, "the %s" % name)
        if size < 4 or (size - 4) // entry_size < count:
            raise BadDump("the %s claims %d entries; its %d bytes hold %d" %
                          (name, count, size, max(size - 4, 0) // entry_size))
        return rva + 4, count

    def architecture(self):
        rva, _ = self.stream(SYSTEM_INFO, "system information")
        (processor,) = self.unpack("<H", rva, "the system information")
        if processor not in ARCHITECTURES:
            raise BadDump("processor architecture %d is neither x86 nor x86_64" % processor)
        return ARCHITECTURES[processor]

    def modules(self):
        offset, count = self.listed(MODULE_LIST, "module list", MODULE_SIZE)
        found = []
        for n in range(count):
            base, size, _, _, name_rva = self.unpack("<QIIII", offset + MODULE_SIZE * n, "the module list")
            (length,) = self.unpack("<I", name_rva, "a module's name")
            name = self.span(name_rva + 4, length, "a module's name").decode("utf-16-le", errors="replace")
            found.append((base, size, name.replace("\\", "/").rsplit("/", 1)[-1]))
        return found

    def exception(self, arch):
        rva, size = self.stream(EXCEPTION, "exception")
        thread, = self.unpack("<I", rva, "the exception")
        code, _, _, address = self.unpack("<IIQQ", rva + 8, "the exception record")
        context_size, context_rva = self.unpack("<II", rva + 160, "the exception's context")
        _, pointer, sp_offset, _, _ = arch
        context = self.span(context_rva, context_size, "the exception's context")
        if sp_offset + pointer > len(context):
            raise BadDump("the exception's context (%d bytes) is too short" % len(context))
        stack_pointer = int.from_bytes(context[sp_offset:sp_offset + pointer], "little")
        return thread, code, address, stack_pointer

    def stack(self, thread_id):
        offset, count = self.listed(THREAD_LIST, "thread list", THREAD_SIZE)
        for n in range(count):
            thread, _, _, _, _, start, size, rva = self.unpack("<IIIIQQII", offset + THREAD_SIZE * n,
                                                               "the thread list")
            if thread == thread_id:
                return start, self.span(rva, size, "thread %d's stack" % thread)
        raise BadDump("the faulting thread %d is not in the thread list" % thread_id)


class Image:
    """A shipped PE file: its preferred base, its size in memory and the
    bytes at an address relative to its base."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        try:
            (header,) = struct.unpack_from("<I", d, 0x3C)
            if d[header:header + 4] != b"PE\0\0":
                raise ValueError
            sections, = struct.unpack_from("<H", d, header + 6)
            optional_size, = struct.unpack_from("<H", d, header + 20)
            optional = header + 24
            magic, = struct.unpack_from("<H", d, optional)
            if magic == 0x20B:
                self.base, = struct.unpack_from("<Q", d, optional + 24)
            else:
                self.base, = struct.unpack_from("<I", d, optional + 28)
            self.size, = struct.unpack_from("<I", d, optional + 56)
            self.sections = [struct.unpack_from("<IIII", d, optional + optional_size + 40 * n + 8)
                             for n in range(sections)]
        except (struct.error, ValueError):
            raise BadDump("%s is not a PE file" % path)

    def code(self, rva, count):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva and rva + count <= address + min(virtual_size, raw_size):
                start = raw + rva - address
                return self.data[start:start + count]
        return None


def call_length(code):
    """True when `code` (the bytes just before a return address) ends with
    a call: E8 rel32, or FF /2 with a ModRM operand of the right length."""
    if len(code) >= 5 and code[-5] == 0xE8:
        return True
    for k in (2, 3, 4, 6, 7):
        if len(code) < k or code[-k] != 0xFF:
            continue
        modrm = code[-k + 1]
        mod, reg, rm = modrm >> 6, (modrm >> 3) & 7, modrm & 7
        if reg != 2:
            continue
        length = 2
        if mod != 3 and rm == 4:
            length += 1
            if mod == 0 and k >= 3 and code[-k + 2] & 7 == 5:
                length += 4
        length += {1: 1, 2: 4}.get(mod, 4 if mod == 0 and rm == 5 else 0)
        if length == k:
            return True
    return False


def demangle(triple, names):
    """C++ names as written; the x86 binutils leave those of stdcall
    functions mangled, with the argument bytes after an "@" (which C names
    carry too)."""
    plain = [re.sub(r"@\d+$", "", name) for name in names]
    mangled = ["_Z" + name.lstrip("_")[1:] if re.match(r"^_*Z[A-Z0-9]", name) else name for name in plain]
    out = subprocess.run(["%s-c++filt" % triple, "-n"], input="\n".join(mangled) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return out if len(out) == len(names) else plain


def resolve(triple, debug, addresses):
    out = subprocess.run(["%s-addr2line" % triple, "-f", "-C", "-e", debug] + ["%#x" % a for a in addresses],
                         capture_output=True, text=True, check=True).stdout.splitlines()
    functions = demangle(triple, [out[2 * n] if 2 * n < len(out) else "??" for n in range(len(addresses))])
    return [(functions[n], out[2 * n + 1] if 2 * n + 1 < len(out) else "??:0") for n in range(len(addresses))]


def main(argv):
    if len(argv) != 3:
        print("usage: crash_stack.py DUMP DIST", file=sys.stderr)
        return 2
    dump_path, dist = argv[1], argv[2]
    try:
        with open(dump_path, "rb") as f:
            dump = Dump(f.read())
        arch = dump.architecture()
        name, pointer, _, _, triple = arch
        thread, code, address, stack_pointer = dump.exception(arch)
        modules = dump.modules()
        start, stack = dump.stack(thread)
    except (OSError, BadDump) as problem:
        print("crash-stack: %s: %s" % (dump_path, problem), file=sys.stderr)
        return 1

    def where(value):
        for base, size, module in modules:
            if base <= value < base + size:
                return base, module
        return None, None

    base, module = where(address)
    print("exception 0x%08X (%s) at 0x%X%s, thread %d, %s" % (
        code, CODES.get(code, "unknown"), address, " (%s+0x%X)" % (module, address - base) if module else "",
        thread, name))

    ours = {}
    for base, size, module in modules:
        debug = os.path.join(dist, "debug", module + ".debug")
        shipped = os.path.join(dist, module)
        if os.path.isfile(debug) and os.path.isfile(shipped):
            try:
                image = Image(shipped)
            except (OSError, BadDump) as problem:
                print("crash-stack: %s" % problem, file=sys.stderr)
                continue
            if image.size != size:
                print("crash-stack: %s is %d bytes in memory in the dump and %d in %s: another build?" %
                      (module, size, image.size, shipped), file=sys.stderr)
            ours[module] = (base, size, image, debug)
    if not ours:
        print("crash-stack: no module of the dump has a debug file in %s/debug" % dist, file=sys.stderr)
        return 1

    # (module, address in the debug file) from the fault outward.
    frames = []
    base, module = where(address)
    if module in ours:
        frames.append((module, address - base + ours[module][2].base))
    first = max(0, stack_pointer - start) if start <= stack_pointer < start + len(stack) else 0
    first += -first % pointer
    for offset in range(first, len(stack) - pointer + 1, pointer):
        value = int.from_bytes(stack[offset:offset + pointer], "little")
        base, module = where(value)
        if module not in ours:
            continue
        image = ours[module][2]
        rva = value - base
        if call_length(image.code(rva - 7, 7) or image.code(rva - 5, 5) or b""):
            # The call's own line: one byte back from where it returns to.
            frames.append((module, rva - 1 + image.base))
    by_module = {}
    for module, at in frames:
        by_module.setdefault(module, []).append(at)
    names = {module: iter(resolve(triple, ours[module][3], at)) for module, at in by_module.items()}
    for module, _ in frames:
        function, line = next(names[module])
        print("%s!%s %s" % (module, function, line))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
