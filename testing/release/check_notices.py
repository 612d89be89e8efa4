#!/usr/bin/env python3
"""Checks dist/<arch>/THIRD-PARTY-NOTICES.txt against what the links took in.

The libraries each deliverable really contains are derived again from its
link (the linker's map and the headers named in its debug information, see
cmake/third_party_notices.py). Every one of them needs a notice naming the
version built, the files linked and the deliverables they went into, with its
copyright text (and patent grant, where its source has one); a notice of a
library that is no longer linked is an error too, as is a notices file that
SHA256SUMS does not list.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import third_party_notices as notices  # noqa: E402


def check(dist, deps_prefix, build_dir, link_arguments):
    problems = []
    links = notices.links_from_arguments(dist, link_arguments)
    if not links:
        return ["no deliverable to check"], {}
    linked, unknown = notices.linked_libraries(links, deps_prefix, notices.our_folders(build_dir))
    problems += [f"linked file of unknown origin: {u}" for u in unknown]
    if not linked:
        problems.append("the links show no third-party library at all")
    path = os.path.join(dist, notices.NOTICES_FILE)
    if not os.path.isfile(path):
        return problems + [f"{path} is missing"], linked
    with open(path, encoding="utf-8") as f:
        shipped = notices.parse_notices(f.read())
    for name in sorted(set(linked) - set(shipped)):
        problems.append(f"{name} is linked into {', '.join(sorted(linked[name].linked_into))} but has no notice")
    for name in sorted(set(shipped) - set(linked)):
        problems.append(f"the notices name {name}, which no deliverable links any more")
    for name in sorted(set(linked) & set(shipped)):
        library, notice = linked[name], shipped[name]
        if notice["version"] != library.version:
            problems.append(f"{name}: the notice says version {notice['version']}, the build used {library.version}")
        if notice["files"] != library.files:
            problems.append(f"{name}: the notice lists {sorted(notice['files'])}, the links took {sorted(library.files)}")
        if notice["linked_into"] != library.linked_into:
            problems.append(f"{name}: the notice says it is in {sorted(notice['linked_into'])}, "
                            f"the links put it in {sorted(library.linked_into)}")
        if library.copyright.strip() not in notice["text"]:
            problems.append(f"{name}: the notice does not reproduce its copyright file")
        if library.patents and library.patents.strip() not in notice["text"]:
            problems.append(f"{name}: the notice lacks its patent grant")
    sums = os.path.join(dist, "SHA256SUMS")
    listed = open(sums).read().split() if os.path.isfile(sums) else []
    if notices.NOTICES_FILE not in listed:
        problems.append(f"SHA256SUMS does not list {notices.NOTICES_FILE}")
    return problems, linked


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True, help="dist/<arch>")
    parser.add_argument("--deps-prefix", required=True, help="the set-up's prefix of this architecture")
    parser.add_argument("--build-dir", required=True, help="the build tree")
    parser.add_argument("--link", action="append", default=[], metavar="FILE=MAP",
                        help="a deliverable's file name and its linker map")
    args = parser.parse_args()
    problems, linked = check(args.dist, args.deps_prefix, args.build_dir, args.link)
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print(f"ok: {len(linked)} third-party libraries linked, each with its notice: "
          + ", ".join(f"{name} {linked[name].version}" for name in sorted(linked)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
