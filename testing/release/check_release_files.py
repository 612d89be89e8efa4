#!/usr/bin/env python3
"""Checks the release files of one Windows build against the build tree's copies.

dist/<arch>/ must hold the deliverables, a debug file for each, the
third-party notices and SHA256SUMS, and nothing else; SHA256SUMS must list
every shipped file with its right sum (`sha256sum -c`). Each deliverable must
be stripped, name its debug file in .gnu_debuglink (with the right CRC), run
exactly as the unstripped copy in the build tree does (same sections,
exports, imports, header flags), import no network DLL, carry no link time
and no folder of the build machine, carry version information (the
company and product of the saver's identity, its own file name, the version
dist/BUILDINFO records), the screen saver also its name and a manifest that
declares it aware of each monitor's DPI, and an address in
it must resolve back to function and source line from
dist/<arch>/debug/<file>.debug with the mingw binutils.

A signed dist/<arch>/ (scripts/sign.sh) must be signed through: every
deliverable carries one valid SHA-256 Authenticode signature
(`osslsigncode verify`) of the signer dist/BUILDINFO names, and removing it
(`osslsigncode remove-signature`) gives back, byte for byte, the unsigned
file the build made. An unsigned one must not claim a signer.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from pe_image import PeImage  # noqa: E402

# Where the build puts the tree's sources in debug information and __FILE__,
# wherever the clone is.
SOURCE_ROOT = "/companions/"

# Importing any of these would load networking into a program that never
# uses it (and invites antivirus heuristics).
NETWORK_DLLS = {"WS2_32.DLL", "WSOCK32.DLL", "MSWSOCK.DLL", "WININET.DLL", "WINHTTP.DLL",
                "IPHLPAPI.DLL", "DNSAPI.DLL", "NETAPI32.DLL", "URLMON.DLL", "MPR.DLL"}

# A program's manifest is resource 1 of type 24: Windows reads no other one
# for the process.
RT_MANIFEST = 24
PROGRAM_MANIFEST = 1
MANIFEST_ROOT = "{urn:schemas-microsoft-com:asm.v1}assembly"
WINDOWS_SETTINGS = "{urn:schemas-microsoft-com:asm.v3}application/{urn:schemas-microsoft-com:asm.v3}windowsSettings"
# Without these Windows draws the saver in a 96-DPI space stretched over a
# scaled display. Windows 10 1703 and later read dpiAwareness, a list of
# choices taken in turn, and then ignore dpiAware; earlier versions read only
# dpiAware. The spaces around each choice do not count.
DPI_DECLARATIONS = [
    ("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness", ["PerMonitorV2", "PerMonitor"]),
    ("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware", ["true/pm"]),
]

# The files besides the deliverables and their debug files.
LISTS = ("SHA256SUMS", "THIRD-PARTY-NOTICES.txt")
DELIVERABLE_SUFFIXES = (".scr", ".dll", ".exe")

# file, function whose address is resolved, the source file that defines it:
# every deliverable needs one. DLL addresses come from the shipped file's
# export table, as a crash report's module offset would; program addresses
# from the build tree's symbol table.
CASES = [
    ("framehook.dll", "win32_proc_intercept_init", "framehook/window_interceptor.cpp"),
    ("cinefeed.dll", "MediaPluginCreateVideo", "cinefeed/media/plugin_exports.cpp"),
    ("screensaver.scr", "ScreenSaverProc", "screensaver/shell/screen_saver_procedure.cpp"),
    ("cinepack.exe", "wmain", "tools/cinepack/main.cpp"),
]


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


def dist_contents(dist):
    """(the deliverables dist/<arch>/ holds, what is wrong with what it holds)."""
    names = sorted(os.listdir(dist)) if os.path.isdir(dist) else []
    deliverables = [name for name in names if name.endswith(DELIVERABLE_SUFFIXES)]
    problems = [] if deliverables else [f"{dist} holds no deliverables"]
    problems += [f"{name} is missing" for name in LISTS if name not in names]
    for name in names:
        if name not in deliverables and name not in LISTS and name != "debug":
            problems.append(f"{name}: not a file dist/ holds")
    debug_folder = os.path.join(dist, "debug")
    for name in sorted(os.listdir(debug_folder)) if os.path.isdir(debug_folder) else []:
        if not name.endswith(".debug") or name[:-len(".debug")] not in deliverables:
            problems.append(f"debug/{name}: the debug file of no deliverable")
    return deliverables, problems


def checksum_problems(dist):
    """SHA256SUMS must list exactly the shipped files, each with its sum."""
    sums = os.path.join(dist, "SHA256SUMS")
    if not os.path.isfile(sums):
        return []
    with open(sums) as f:
        listed = sorted(line.split(None, 1)[1].strip().lstrip("*") for line in f if line.strip())
    if not listed:
        return ["SHA256SUMS lists nothing"]
    shipped = sorted(name for name in os.listdir(dist)
                     if os.path.isfile(os.path.join(dist, name)) and name != "SHA256SUMS")
    problems = [] if listed == shipped else [f"SHA256SUMS lists {listed}; dist/ ships {shipped}"]
    result = subprocess.run(["sha256sum", "-c", "--strict", "--quiet", "SHA256SUMS"], cwd=dist,
                            capture_output=True, text=True)
    if result.returncode:
        problems.append("sha256sum -c SHA256SUMS: " + " ".join((result.stdout + result.stderr).split()))
    return problems


# How sign.sh writes the signer's subject into BUILDINFO.
SUBJECT_FORMAT = "esc_2253,esc_ctrl,utf8,sep_comma_plus,sname"


def buildinfo_section(buildinfo, arch):
    """The "key: value" lines of one architecture's section of dist/BUILDINFO."""
    section, values = None, {}
    if not os.path.isfile(buildinfo):
        return values
    with open(buildinfo) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                section = line.strip("[]")
            elif section == arch and ": " in line:
                key, value = line.split(": ", 1)
                values.setdefault(key, value)
    return values


def certificates_in_signature(path, work):
    """{SHA-256 fingerprint: subject} of the certificates a file's signature carries."""
    signature = os.path.join(work, os.path.basename(path) + ".signature.pem")
    run("osslsigncode", "extract-signature", "-pem", "-in", path, "-out", signature)
    bundle = run("openssl", "pkcs7", "-in", signature, "-print_certs")
    os.remove(signature)
    found = {}
    for pem in re.findall(r"-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----", bundle, re.S):
        def field(*option):
            return subprocess.run(["openssl", "x509", "-noout", *option], input=pem, check=True,
                                  capture_output=True, text=True).stdout.strip().split("=", 1)[1]
        found[field("-fingerprint", "-sha256")] = field("-subject", "-nameopt", SUBJECT_FORMAT)
    return found


def is_signed(image):
    """Whether the image's certificate table (data directory 4) holds anything."""
    return len(image.directories) > 4 and image.directories[4][1] != 0


def signature_problems(dist, deliverables, unsigned, trust, tsa_trust, signer):
    """Signed through by the signer BUILDINFO names, each signature removable
    to the build's unsigned bytes; or signed not at all."""
    signed = [name for name in deliverables if is_signed(PeImage(os.path.join(dist, name)))]
    subject, fingerprint = signer.get("signer subject"), signer.get("signer sha256")
    if not signed:
        return [f"BUILDINFO names the signer {subject} ({fingerprint}), but nothing is signed"] \
            if subject or fingerprint else []
    problems = [f"{name}: not signed, unlike {', '.join(signed)}" for name in deliverables if name not in signed]
    if not subject or not fingerprint:
        return problems + ["the deliverables are signed, but BUILDINFO names no signer (subject and sha256)"]
    if unsigned is None:
        return problems + ["signed deliverables, but no folder of the unsigned files to compare (--unsigned)"]
    verify = ["osslsigncode", "verify", "-require-leaf-hash", "sha256:" + fingerprint.replace(":", "")]
    if trust:
        verify += ["-CAfile", trust]
    if tsa_trust:
        verify += ["-TSA-CAfile", tsa_trust]
    with tempfile.TemporaryDirectory() as work:
        for name in signed:
            path = os.path.join(dist, name)
            fail = lambda what: problems.append(f"{name}: {what}")
            result = subprocess.run(verify + ["-in", path], capture_output=True, text=True)
            report = result.stdout + result.stderr
            if result.returncode:
                lines = [l.strip() for l in report.splitlines() if re.search(r"fail|error|mismatch|not ", l, re.I)]
                fail(f"its signature does not verify as one of {subject} ({fingerprint}): {'; '.join(lines[:4])}")
                continue
            if "Number of verified signatures: 1\n" not in report:
                fail("carries more than one signature")
            if not re.search(r"^Message digest algorithm\s*: SHA256$", report, re.M):
                fail("is not signed with SHA-256")
            # A timestamp that does not verify leaves the signature valid only
            # until the certificate expires; osslsigncode says so and passes.
            timestamp = re.search(r"^Timestamp Server Signature verification: (.*)$", report, re.M)
            if timestamp and timestamp.group(1).strip() != "ok":
                fail(f"its timestamp does not verify ({timestamp.group(1).strip()})")
            subjects = certificates_in_signature(path, work)
            if subjects.get(fingerprint) != subject:
                fail(f"its signer's subject is {subjects.get(fingerprint)!r}; BUILDINFO says {subject!r}")
            removed = os.path.join(work, name)
            run("osslsigncode", "remove-signature", "-in", path, "-out", removed)
            reference = os.path.join(unsigned, name)
            if not os.path.isfile(reference):
                fail(f"{reference}, the unsigned file, is missing")
                continue
            with open(removed, "rb") as a, open(reference, "rb") as b:
                if a.read() != b.read():
                    fail(f"without its signature it differs from the unsigned file the build made ({reference})")
            os.remove(removed)
    return problems


def read_identity(path):
    """The SAVER_* macros of the saver's identity header."""
    with open(path) as f:
        return dict(re.findall(r'^#define SAVER_(\w+) "([^"]*)"', f.read(), re.M))


def source_version(buildinfo, arch):
    """What dist/BUILDINFO says this architecture was built from, or None."""
    section = None
    with open(buildinfo) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]")
            elif section == arch and line.startswith("source: "):
                return line[len("source: "):]
    return None


def version_problems(file_name, image, identity, version, described):
    """What is wrong with a deliverable's version information (and the screen saver's name)."""
    info = image.version_info()
    if info is None:
        return ["no version information"]
    fixed, strings = info
    text = f"{version} ({described})"
    expected = {"CompanyName": identity["COMPANY"], "ProductName": identity["PRODUCT"],
                "OriginalFilename": file_name, "FileVersion": text, "ProductVersion": text}
    problems = [f"version information: {key} {strings.get(key)!r}, expected {value!r}"
                for key, value in expected.items() if strings.get(key) != value]
    problems += [f"version information: no {key}" for key in ("FileDescription", "LegalCopyright")
                 if not strings.get(key)]
    numbers = tuple(int(n) for n in version.split(".")) + (0,)
    if fixed != numbers:
        problems.append(f"version information: file version {fixed}, expected {numbers}")
    if file_name.endswith(".scr") and image.string(1) != identity["DISPLAY_NAME"]:
        problems.append(f"its name (string 1) is {image.string(1)!r}, expected {identity['DISPLAY_NAME']!r}")
    return problems


def dpi_problems(manifest):
    """What keeps a program's manifest (its bytes, or None) from declaring
    per-monitor DPI awareness where Windows reads it."""
    if manifest is None:
        return [f"no manifest (resource {PROGRAM_MANIFEST} of type {RT_MANIFEST})"]
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        return [f"its manifest is no XML: {error}"]
    if root.tag != MANIFEST_ROOT:
        return [f"its manifest's root is {root.tag}, expected {MANIFEST_ROOT}"]
    problems = []
    for element, choices in DPI_DECLARATIONS:
        found = [[choice.strip() for choice in (e.text or "").split(",")]
                 for settings in root.findall(WINDOWS_SETTINGS) for e in settings.findall(element)]
        if found != [choices]:
            name = element.rpartition("}")[2]
            problems.append(f"its manifest's windowsSettings declare {name} {found}, expected once {choices}")
    return problems


def check(dist, built, triple, forbidden_paths, identity, version, described, unsigned=None, trust=None,
          tsa_trust=None, signer=None):
    deliverables, problems = dist_contents(dist)
    problems += checksum_problems(dist)
    problems += signature_problems(dist, deliverables, unsigned, trust, tsa_trust, signer or {})
    if described is None:
        problems.append("dist/BUILDINFO names no source for this build")
    for name in LISTS:
        path = os.path.join(dist, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                data = f.read()
            problems += [f"{name} contains the folder {folder}" for folder in forbidden_paths
                         if folder.encode() in data]
    if not any(name.endswith(".scr") for name in deliverables):
        problems.append(f"{dist} holds no screen saver whose DPI declaration could be read")
    cases = {case[0]: case[1:] for case in CASES}
    for file_name in deliverables:
        if file_name not in cases:
            problems.append(f"{file_name}: no function to resolve an address of (CASES)")
            continue
        function, source = cases[file_name]
        shipped_path = os.path.join(dist, file_name)
        built_path = os.path.join(built, file_name)
        debug_path = os.path.join(dist, "debug", file_name + ".debug")
        missing = [path for path in (built_path, debug_path) if not os.path.isfile(path)]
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
        if described is not None:
            for problem in version_problems(file_name, shipped, identity, version, described):
                fail(problem)
        if file_name.endswith(".scr"):
            for problem in dpi_problems(shipped.resource(RT_MANIFEST, PROGRAM_MANIFEST)):
                fail(problem)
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
    parser.add_argument("--identity", required=True, help="the saver's identity header (saver_identity.h)")
    parser.add_argument("--version", required=True, help="the project's version, as major.minor.patch")
    parser.add_argument("--arch", required=True, help="the architecture, as dist/BUILDINFO names it")
    parser.add_argument("--unsigned", help="the build's unsigned shipped files, for a signed dist/<arch>/")
    parser.add_argument("--trust", help="certificate authorities a signature may chain to "
                                        "(default: osslsigncode's, the system's)")
    parser.add_argument("--tsa-trust", help="certificate authorities a timestamp may chain to (default: the system's)")
    args = parser.parse_args()
    buildinfo = os.path.join(args.dist, "..", "BUILDINFO")
    described = source_version(buildinfo, args.arch) if os.path.isfile(buildinfo) else None
    problems = check(args.dist, args.built, args.triple, args.forbid, read_identity(args.identity),
                     args.version, described, args.unsigned, args.trust, args.tsa_trust,
                     buildinfo_section(buildinfo, args.arch))
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        signer = buildinfo_section(buildinfo, args.arch).get("signer subject")
        print(f"ok: {len(dist_contents(args.dist)[0])} deliverables in {args.dist}, all listed in SHA256SUMS "
              f"with their sums; each with version information ({args.version} ({described})), the saver "
              f"declaring per-monitor DPI awareness; none imports a network DLL or names {', '.join(args.forbid)}; "
              + (f"all signed by {signer}, each without its signature the build's file" if signer else "unsigned"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
