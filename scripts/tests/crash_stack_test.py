#!/usr/bin/env python3
"""scripts/lib/crash_stack.py on a small made-up minidump and on broken
copies of it: the exception line for the good one, and for each broken one
a clear message and status 1, never a traceback or a read past the data.
No Wine needed; the stacks of real crashes are checked by the saver's
end-to-end crash case."""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "..", "lib", "crash_stack.py")

THREAD_ID = 0x120
STACK_START = 0x21E000
CODE, ADDRESS = 0xC0000005, 0x3826E3FD9
MODULE_BASE = 0x3826E0000


def make_dump(architecture=9, thread=THREAD_ID, module_count=1, name_length=None, exception_kind=6,
              module_rva=None):
    """A minidump of one thread, one module (C:\\game\\d3d8.dll) and an
    access violation inside it; the arguments break one part each."""
    body = bytearray()

    def place(data):
        rva = 32 + 4 * 12 + len(body)
        body.extend(data)
        return rva

    system = place(struct.pack("<HHH", architecture, 6, 0) + bytes(50))
    context = place(bytes(0x98) + struct.pack("<Q", STACK_START + 0x10) + bytes(0x4D0 - 0xA0))
    stack = place(bytes(0x40))
    threads = place(struct.pack("<I", 1) + struct.pack("<IIIIQQIIII", THREAD_ID, 0, 0, 0, 0, STACK_START, 0x40,
                                                       stack, 0x4D0, context))
    name = "C:\\game\\d3d8.dll".encode("utf-16-le")
    name_rva = place(struct.pack("<I", len(name) if name_length is None else name_length) + name)
    modules = place(struct.pack("<I", module_count) + struct.pack("<QIIII", MODULE_BASE, 0x10000, 0, 0, name_rva) +
                    bytes(108 - 24))
    exception = place(struct.pack("<II", thread, 0) + struct.pack("<IIQQII", CODE, 0, 0, ADDRESS, 0, 0) +
                      bytes(15 * 8) + struct.pack("<II", 0x4D0, context))
    directory = [(7, 56, system), (3, 52, threads), (4, 112, modules if module_rva is None else module_rva),
                 (exception_kind, 168, exception)]
    header = b"MDMP" + struct.pack("<IIIIIQ", 0xA793, len(directory), 32, 0, 0, 0)
    return header + b"".join(struct.pack("<III", *entry) for entry in directory) + bytes(body)


GOOD = make_dump()
# (what, dump bytes, text the message must hold)
BROKEN = [
    ("an empty file", b"", "not a minidump"),
    ("another file", b"PK\x03\x04" + GOOD[4:], "not a minidump"),
    ("a directory cut short", GOOD[:40], "the stream directory lies past the end"),
    ("a stream past the end", make_dump(module_rva=10 ** 7), "lies past the end of the file"),
    ("more modules than the stream holds", make_dump(module_count=1000000), "claims 1000000 entries"),
    ("a module name longer than the file", make_dump(name_length=0x7FFFFFFF), "a module's name"),
    ("no exception", make_dump(exception_kind=0xFFFF), "no exception stream"),
    ("a faulting thread not listed", make_dump(thread=7), "thread 7 is not in the thread list"),
    ("an ARM dump", make_dump(architecture=5), "neither x86 nor x86_64"),
]


def run(dump, dist):
    with tempfile.NamedTemporaryFile(suffix=".dmp", delete=False) as f:
        f.write(dump)
    try:
        return subprocess.run([sys.executable, READER, f.name, dist], capture_output=True, text=True)
    finally:
        os.remove(f.name)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as dist:
        good = run(GOOD, dist)
        first = good.stdout.splitlines()[:1]
        expected = "exception 0xC0000005 (access violation) at 0x3826E3FD9 (d3d8.dll+0x3FD9), thread %d, x86_64" % \
            THREAD_ID
        if first != [expected] or "Traceback" in good.stderr:
            failures.append("the good dump gave %r, expected %r (%s)" % (first, expected, good.stderr.strip()))
        # No module of ours in it: said so, and a failure.
        if good.returncode != 1 or "no module of the dump has a debug file" not in good.stderr:
            failures.append("a dump without our modules: status %d, %r" % (good.returncode, good.stderr.strip()))
        for what, dump, message in BROKEN:
            result = run(dump, dist)
            if result.returncode != 1 or message not in result.stderr or "Traceback" in result.stderr:
                failures.append("%s: status %d, %r (expected %r)" % (what, result.returncode,
                                                                     result.stderr.strip()[-300:], message))
    for failure in failures:
        print("FAIL " + failure)
    print("FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
