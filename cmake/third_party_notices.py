#!/usr/bin/env python3
"""Third-party notices of one Windows build, from what its links really took in.

The libraries a deliverable contains are read from the link itself: the
linker's map lists every archive member and object file that went in, and the
deliverable's debug information names the headers compiled into it (a
header-only library leaves nothing else behind). Each file is traced to where
it came from: a library the set-up built (scripts/bootstrap-deps.sh records
which files each one installed, its Debian version, copyright and patent
grant) or a file of an installed Debian package (the toolchain's runtime,
header-only libraries), whose source package, version and copyright dpkg
knows. Files of the clone and the build tree are ours.

  third_party_notices.py write --dist DIR --deps-prefix DIR --build-dir DIR --link FILE=MAP ...
"""
import argparse
import collections
import os
import re
import struct
import subprocess
import sys

from pe_image import PeImage

NOTICES_FILE = "THIRD-PARTY-NOTICES.txt"
RULE = "-" * 78
COMMON_LICENSES = "/usr/share/common-licenses/"


class Library:
    """One third-party library: a Debian source package, as built or installed."""

    def __init__(self, name, version, copyright_text, patents_text=None):
        self.name = name
        self.version = version
        self.copyright = copyright_text
        self.patents = patents_text
        self.files = set()
        self.linked_into = set()
        self.installed = set()  # binary packages and versions, for installed ones


def _read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


# --- what a link took in ---

def linked_inputs(map_path):
    """Absolute paths of the archives and object files the linker's map shows
    were taken in: archive members included, and objects loaded."""
    archives, objects = set(), set()
    member = re.compile(r"^(/\S+\.a)\((.+)\)$")
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            found = member.match(line)
            if found:
                archives.add(os.path.normpath(found.group(1)))
            elif line.startswith("LOAD /") and line.endswith(".o"):
                objects.add(os.path.normpath(line[5:]))
    return archives | objects


def _uleb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def _cstring(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode("utf-8", "replace"), end + 1


def source_files(debug_path):
    """Every file named in the line tables of a PE file's DWARF information."""
    sections = {name: content for name, _, _, content in PeImage(debug_path).sections}
    lines = sections.get(".debug_line", b"")
    line_str = sections.get(".debug_line_str", b"")
    strs = sections.get(".debug_str", b"")
    files = set()
    at = 0
    while at + 4 <= len(lines):
        unit_length, = struct.unpack_from("<I", lines, at)
        offset_size, header = (4, at + 4)
        if unit_length == 0xFFFFFFFF:
            unit_length, = struct.unpack_from("<Q", lines, at + 4)
            offset_size, header = (8, at + 12)
        end = header + unit_length
        version, = struct.unpack_from("<H", lines, header)
        p = header + 2
        if version >= 5:
            p += 2  # address size, segment selector size
        p += offset_size  # header length
        # instruction length (and operations per instruction), default_is_stmt, line base and range
        p += 5 if version >= 4 else 4
        opcode_base = lines[p]
        p += opcode_base  # itself and the standard opcodes' lengths
        if version >= 5:
            def entries(p):
                formats = []
                count = lines[p]
                p += 1
                for _ in range(count):
                    content, p = _uleb(lines, p)
                    form, p = _uleb(lines, p)
                    formats.append((content, form))
                total, p = _uleb(lines, p)
                result = []
                for _ in range(total):
                    entry = {}
                    for content, form in formats:
                        if form == 0x1F:  # line_strp
                            offset = struct.unpack_from("<I" if offset_size == 4 else "<Q", lines, p)[0]
                            value = _cstring(line_str, offset)[0]
                            p += offset_size
                        elif form == 0x0E:  # strp
                            offset = struct.unpack_from("<I" if offset_size == 4 else "<Q", lines, p)[0]
                            value = _cstring(strs, offset)[0]
                            p += offset_size
                        elif form == 0x08:  # string
                            value, p = _cstring(lines, p)
                        elif form == 0x0F:  # udata
                            value, p = _uleb(lines, p)
                        elif form == 0x0B:  # data1
                            value, p = lines[p], p + 1
                        elif form == 0x05:  # data2
                            value, p = struct.unpack_from("<H", lines, p)[0], p + 2
                        elif form == 0x1E:  # data16 (MD5)
                            value, p = None, p + 16
                        else:
                            raise ValueError(f"{debug_path}: DWARF form {form:#x} in a line table")
                        entry[content] = value
                    result.append(entry)
                return result, p
            directories, p = entries(p)
            names, p = entries(p)
            directories = [d.get(1, "") for d in directories]
            for name in names:
                path, directory = name.get(1, ""), name.get(2, 0)
                if not path.startswith("/") and directory < len(directories):
                    path = directories[directory] + "/" + path
                files.add(os.path.normpath(path))
        else:
            directories = [""]
            while lines[p]:
                directory, p = _cstring(lines, p)
                directories.append(directory)
            p += 1
            while lines[p]:
                path, p = _cstring(lines, p)
                directory, p = _uleb(lines, p)
                _, p = _uleb(lines, p)
                _, p = _uleb(lines, p)
                if not path.startswith("/") and directory < len(directories):
                    path = directories[directory] + "/" + path
                files.add(os.path.normpath(path))
        at = end
    return files


# --- where each file came from ---

def built_libraries(deps_prefix):
    """Library file name -> Library, from the set-up's records of what it built."""
    by_file = {}
    notices = os.path.join(deps_prefix, ".notices")
    for name in sorted(os.listdir(notices)) if os.path.isdir(notices) else []:
        folder = os.path.join(notices, name)
        stamp = os.path.join(deps_prefix, ".built", name)
        if not os.path.isfile(stamp):
            continue  # not (completely) built: its files have no known origin
        version = _read(stamp).split()[0]
        patents = os.path.join(folder, "PATENTS")
        library = Library(name, version, _read(os.path.join(folder, "copyright")),
                          _read(patents) if os.path.isfile(patents) else None)
        for file_name in _read(os.path.join(folder, "libraries")).split():
            by_file[file_name] = library
    return by_file


def package_owners(paths):
    """Path -> the installed binary package that holds it."""
    owners = {}
    if not paths:
        return owners
    result = subprocess.run(["dpkg-query", "-S", *sorted(paths)], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        packages, _, path = line.partition(": ")
        if path in paths and "," not in packages and not packages.startswith("diversion"):
            owners[path] = packages.split(":")[0]
    return owners


def package_library(package, cache={}):
    """The Library of an installed binary package: its source package's name and version."""
    name, version, binary_version = subprocess.run(
        ["dpkg-query", "-W", "-f=${source:Package} ${source:Version} ${Version}", package],
        check=True, capture_output=True, text=True).stdout.split()
    if name not in cache:
        cache[name] = Library(name, version, _read(f"/usr/share/doc/{package}/copyright"))
    cache[name].installed.add(f"{package} {binary_version}")
    return cache[name]


def linked_libraries(links, deps_prefix, ours):
    """The third-party libraries in the given links, by name.

    links: [(deliverable file name, map path, debug file path)]
    ours: folders whose files belong to this project (clone, build tree).
    """
    built = built_libraries(deps_prefix)
    deps_lib = os.path.join(os.path.normpath(deps_prefix), "lib") + "/"
    libraries = {}
    unknown = []

    def add(library, deliverable, file_name):
        library = libraries.setdefault(library.name, library)
        library.files.add(file_name)
        library.linked_into.add(deliverable)

    for deliverable, map_path, debug_path in links:
        inputs = {p for p in linked_inputs(map_path) if not any(p.startswith(o) for o in ours)}
        # Headers of installed packages compiled into our own code.
        inputs |= {p for p in source_files(debug_path)
                   if p.startswith("/usr/include/") and os.path.isfile(p)}
        system = set()
        for path in inputs:
            if path.startswith(deps_lib):
                file_name = os.path.basename(path)
                if file_name in built:
                    add(built[file_name], deliverable, file_name)
                else:
                    unknown.append(f"{deliverable}: {path} (no set-up record names it)")
            elif path.startswith("/usr/"):
                system.add(path)
            elif not path.startswith("/companions"):
                unknown.append(f"{deliverable}: {path} (neither ours, the set-up's nor a package's)")
        owners = package_owners(system | {os.path.realpath(p) for p in system})
        for path in sorted(system):
            package = owners.get(path) or owners.get(os.path.realpath(path))
            if package is None:
                unknown.append(f"{deliverable}: {path} (no installed package holds it)")
            else:
                add(package_library(package), deliverable, os.path.basename(path))
    return libraries, unknown


# --- the notices file ---

def notices_text(libraries, deliverables):
    ordered = sorted(libraries.values(), key=lambda library: library.name)
    out = [
        "THIRD-PARTY NOTICES",
        "",
        "The files in this folder (" + ", ".join(sorted(deliverables)) + ") contain the",
        "third-party software below, linked statically. Each entry names the Debian",
        "source package it was built from with its exact version, the files of it that",
        "were linked and into which deliverable, and reproduces the package's copyright",
        "file (and patent grant, where there is one). Licence texts that the copyright",
        "files refer to by their Debian path follow at the end.",
        "",
        "Contents:",
    ]
    out += [f"  {library.name} {library.version}" for library in ordered]
    referenced = set()
    for library in ordered:
        out += ["", RULE,
                f"Library: {library.name}",
                f"Debian source package: {library.name} {library.version}"]
        if library.installed:
            out += [f"Installed as: {', '.join(sorted(library.installed))}"]
        out += [f"Files linked: {', '.join(sorted(library.files))}",
                f"Linked into: {', '.join(sorted(library.linked_into))}",
                RULE, "", library.copyright.rstrip()]
        if library.patents:
            out += ["", f"Patent grant of {library.name} (its PATENTS file):", "", library.patents.rstrip()]
        for text in (library.copyright, library.patents or ""):
            referenced |= {m.rstrip(".") for m in re.findall(re.escape(COMMON_LICENSES) + r"([A-Za-z0-9.+-]+)", text)}
    # Each text once, under every name it was referred to by (GPL is GPL-3).
    texts = collections.defaultdict(list)
    for name in sorted(referenced):
        if os.path.isfile(COMMON_LICENSES + name):
            texts[os.path.realpath(COMMON_LICENSES + name)].append(COMMON_LICENSES + name)
    for real, names in sorted(texts.items(), key=lambda item: item[1]):
        out += ["", RULE, f"Licence text: {', '.join(names)}", RULE, "", _read(real).rstrip()]
    return "\n".join(out) + "\n"


def parse_notices(text):
    """Library name -> {"version", "files", "linked_into", "text"} of a notices file."""
    result = {}
    sections = text.split(RULE + "\nLibrary: ")[1:]
    for section in sections:
        header, _, body = section.partition("\n" + RULE + "\n")
        fields = dict(line.split(": ", 1) for line in ("Library: " + header).splitlines() if ": " in line)
        name = fields.get("Library", "")
        source = fields.get("Debian source package", "")
        result[name] = {
            "version": source[len(name) + 1:] if source.startswith(name + " ") else source,
            "files": set(filter(None, fields.get("Files linked", "").split(", "))),
            "linked_into": set(filter(None, fields.get("Linked into", "").split(", "))),
            # Up to the licence texts that follow the last library.
            "text": body.split("\n" + RULE + "\nLicence text: ")[0].strip(),
        }
    return result


def links_from_arguments(dist, pairs):
    links = []
    for pair in pairs:
        deliverable, _, map_path = pair.partition("=")
        links.append((deliverable, map_path, os.path.join(dist, "debug", deliverable + ".debug")))
    return links


def our_folders(build_dir):
    """The folders whose files are this project's: the build tree and the clone."""
    clone = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return [os.path.normpath(build_dir) + "/", clone + "/"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["write"])
    parser.add_argument("--dist", required=True, help="dist/<arch>")
    parser.add_argument("--deps-prefix", required=True, help="the set-up's prefix of this architecture")
    parser.add_argument("--build-dir", required=True, help="the build tree")
    parser.add_argument("--link", action="append", default=[], metavar="FILE=MAP",
                        help="a deliverable's file name and its linker map")
    args = parser.parse_args()
    links = links_from_arguments(args.dist, args.link)
    libraries, unknown = linked_libraries(links, args.deps_prefix, our_folders(args.build_dir))
    if unknown:
        print("error: the origin of linked files is unknown:\n  " + "\n  ".join(unknown), file=sys.stderr)
        return 1
    out = os.path.join(args.dist, NOTICES_FILE)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(notices_text(libraries, [d for d, _, _ in links]))
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
