#!/usr/bin/env python3
"""scripts/sign.sh on copies of dist/<arch>/ with throwaway certificates made
here (openssl), and the release check on what it signed.

Signing with a PKCS#12 file, and again with a PEM certificate and an
encrypted key through a timestamp server run here, must give a copy the
release check passes, with the signer in BUILDINFO and nothing of the key in
the output, the tools' command lines or their environment. Bad input (no
key, a wrong password, an expired certificate, a key of another certificate,
a file that is not PE, sums that do not hold, a timestamp server that does
not answer) must fail with a clear message and leave every file as it was.
Signed copies that are wrong in one way each must fail the release check.

Usage: signing_test.py --sign scripts/sign.sh --dist dist/<arch> -- <release check arguments>
"""
import argparse
import hashlib
import http.server
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
PASSWORD = "throwaway-Pa55word-q7"
WRONG_PASSWORD = "not-the-password"
SUBJECT = "CN=Throwaway Signer,O=Companions Test"


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


class Certificates:
    """Throwaway keys and certificates: the signer's (as PKCS#12 with a
    password, and as PEM with an encrypted key), another signer's, an expired
    one, and a timestamp authority's."""

    def __init__(self, work):
        self.work = work
        os.makedirs(work)
        self.cert, self.key = self.self_signed("signer", "/CN=Throwaway Signer/O=Companions Test", "codeSigning")
        self.pkcs12 = self.path("signer.p12")
        run("openssl", "pkcs12", "-export", "-in", self.cert, "-inkey", self.key, "-out", self.pkcs12,
            "-passout", "pass:" + PASSWORD)
        self.encrypted_key = self.path("signer-encrypted.key")
        run("openssl", "pkey", "-in", self.key, "-aes256", "-out", self.encrypted_key, "-passout", "pass:" + PASSWORD)
        self.other_cert, self.other_key = self.self_signed("other", "/CN=Another Signer", "codeSigning")
        self.expired_cert, self.expired_key = self.expired()
        self.tsa_cert, self.tsa_key = self.self_signed("tsa", "/CN=Throwaway Timestamps", "critical,timeStamping")
        self.fingerprint = run("openssl", "x509", "-in", self.cert, "-noout", "-fingerprint", "-sha256") \
            .strip().split("=", 1)[1]
        self.both = self.path("both-signers.pem")
        with open(self.both, "w") as f:
            f.write(open(self.cert).read() + open(self.other_cert).read())
        with open(self.key) as f:
            # A line from the middle of the private key, to look for in what the command shows.
            self.key_line = f.read().splitlines()[5]

    def path(self, name):
        return os.path.join(self.work, name)

    def self_signed(self, name, subject, usage):
        cert, key = self.path(name + ".pem"), self.path(name + ".key")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
            "-subj", subject, "-addext", "extendedKeyUsage=" + usage,
            "-addext", "keyUsage=critical,digitalSignature")
        return cert, key

    def expired(self):
        """A code-signing certificate valid for one day in 2020 (openssl ca sets the dates)."""
        ca = self.path("expired-ca")
        os.makedirs(ca)
        open(os.path.join(ca, "index.txt"), "w").close()
        with open(os.path.join(ca, "serial"), "w") as f:
            f.write("01\n")
        config = self.path("expired-ca.cnf")
        with open(config, "w") as f:
            f.write(f"[ca]\ndefault_ca = expired\n[expired]\ndatabase = {ca}/index.txt\nnew_certs_dir = {ca}\n"
                    f"serial = {ca}/serial\ndefault_md = sha256\npolicy = any\nx509_extensions = signing\n"
                    "[any]\ncommonName = supplied\n"
                    "[signing]\nkeyUsage = critical,digitalSignature\nextendedKeyUsage = codeSigning\n")
        cert, key, request = self.path("expired.pem"), self.path("expired.key"), self.path("expired.csr")
        run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
            "-subj", "/CN=Expired Signer")
        run("openssl", "ca", "-batch", "-config", config, "-selfsign", "-keyfile", key, "-in", request,
            "-out", cert, "-startdate", "20200101000000Z", "-enddate", "20200102000000Z")
        return cert, key


class TimestampServer:
    """An RFC 3161 timestamp server on a local port (openssl ts answers)."""

    def __init__(self, certificates):
        work = certificates.work
        config = os.path.join(work, "tsa.cnf")
        with open(os.path.join(work, "tsa-serial"), "w") as f:
            f.write("01\n")
        with open(config, "w") as f:
            f.write(f"[tsa]\ndefault_tsa = throwaway\n[throwaway]\nserial = {work}/tsa-serial\n"
                    f"signer_cert = {certificates.tsa_cert}\nsigner_key = {certificates.tsa_key}\n"
                    "signer_digest = sha256\ndefault_policy = 1.2.3.4.1\ndigests = sha256, sha384, sha512\n"
                    "ess_cert_id_alg = sha256\n")

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                with tempfile.TemporaryDirectory(dir=work) as folder:
                    with open(os.path.join(folder, "query"), "wb") as f:
                        f.write(query)
                    run("openssl", "ts", "-reply", "-config", config, "-queryfile", os.path.join(folder, "query"),
                        "-out", os.path.join(folder, "reply"))
                    with open(os.path.join(folder, "reply"), "rb") as f:
                        reply = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()


def closed_port_url():
    """A local URL where nothing answers."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{s.getsockname()[1]}/"


def snapshot(root):
    """Every file below root, by path, with its bytes and mode."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = (f.read(), stat.S_IMODE(os.stat(path).st_mode))
    return found


def changed(before, after):
    return sorted(name for name in set(before) | set(after) if before.get(name) != after.get(name))


def rewrite_sums(folder):
    """SHA256SUMS over the files it lists, as they are now."""
    path = os.path.join(folder, "SHA256SUMS")
    with open(path) as f:
        names = [line.split("  ", 1)[1].rstrip("\n") for line in f if line.strip()]
    with open(path, "w") as f:
        for name in names:
            with open(os.path.join(folder, name), "rb") as g:
                f.write(f"{hashlib.sha256(g.read()).hexdigest()}  {name}\n")


class Fixture:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.arch = os.path.basename(os.path.abspath(args.dist))
        self.certificates = Certificates(os.path.join(work, "keys"))
        self.timestamps = TimestampServer(self.certificates)
        self.unsigned = self.release_arguments()["--unsigned"]
        # The tools, wrapped: each call's command line, and whether the
        # password was in its environment, go to a log.
        self.tool_log = os.path.join(work, "tools.log")
        shims = os.path.join(work, "shims")
        os.makedirs(shims)
        for tool in ("osslsigncode", "openssl"):
            real = shutil.which(tool)
            if real is None:
                raise SystemExit(f"FAIL: {tool} is not installed")
            with open(os.path.join(shims, tool), "w") as f:
                f.write(f'#!/bin/sh\nprintf "%s\\n" "{tool} $*" >>"{self.tool_log}"\n'
                        f'env | grep -q "^SIGN_PASSWORD=" && echo "SIGN_PASSWORD in the environment of {tool}" '
                        f'>>"{self.tool_log}"\nexec "{real}" "$@"\n')
            os.chmod(os.path.join(shims, tool), 0o755)
        self.path = shims + os.pathsep + os.environ["PATH"]
        self.copies = 0

    def release_arguments(self):
        values, key = {}, None
        for word in self.args.release_check:
            if word.startswith("--"):
                key = word
            elif key:
                values.setdefault(key, word)
        return values

    def copy(self):
        """A fresh unsigned copy of dist/<arch>/ with BUILDINFO, as the build
        wrote them (also when dist/ itself is signed): <root>/<arch>."""
        self.copies += 1
        root = os.path.join(self.work, f"copy-{self.copies}")
        for name in snapshot(self.args.dist):
            os.makedirs(os.path.dirname(os.path.join(root, self.arch, name)), exist_ok=True)
            shutil.copy(os.path.join(self.unsigned, name), os.path.join(root, self.arch, name))
        section = None
        with open(os.path.join(self.args.dist, "..", "BUILDINFO")) as f, \
                open(os.path.join(root, "BUILDINFO"), "w") as g:
            for line in f:
                section = line.strip() if line.startswith("[") else section
                if not (section == f"[{self.arch}]" and line.startswith("signer ")):
                    g.write(line)
        return root

    def sign(self, folders, variables):
        env = {k: v for k, v in os.environ.items() if not k.startswith("SIGN_")}
        env.update(variables, PATH=self.path)
        if os.path.exists(self.tool_log):
            os.remove(self.tool_log)
        return subprocess.run(["bash", self.args.sign, *folders], capture_output=True, text=True, env=env)

    def release_check(self, folder, *extra):
        return subprocess.run([sys.executable, os.path.join(HERE, "check_release_files.py"), "--dist", folder,
                               *self.args.release_check, *extra], capture_output=True, text=True)

    def secrets_shown(self, result, root):
        """Where the password or the key shows: output, BUILDINFO, the tools' command lines."""
        with open(self.tool_log) if os.path.exists(self.tool_log) else open(os.devnull) as f:
            tools = f.read()
        places = {"the output": result.stdout + result.stderr, "the tools' command lines": tools}
        buildinfo = os.path.join(root, "BUILDINFO")
        if os.path.isfile(buildinfo):
            places["BUILDINFO"] = open(buildinfo).read()
        shown = [f"{secret} in {place}" for place, text in places.items()
                 for secret, value in (("the password", PASSWORD), ("the key", self.certificates.key_line))
                 if value in text]
        if "SIGN_PASSWORD in the environment" in tools:
            shown.append("SIGN_PASSWORD in a tool's environment")
        return shown


def signer_lines(root, arch):
    section, lines = None, []
    for line in open(os.path.join(root, "BUILDINFO")).read().splitlines():
        if line.startswith("["):
            section = line
        elif section == f"[{arch}]" and line.startswith("signer "):
            lines.append(line)
    return lines


def check_signing(fixture):
    """The two ways of giving the key; the second signs the first's output again."""
    c, failures = fixture.certificates, []
    root = fixture.copy()
    folder = os.path.join(root, fixture.arch)
    pristine = snapshot(root)
    runs = [
        ("PKCS#12, no timestamp", {"SIGN_PKCS12": c.pkcs12, "SIGN_PASSWORD": PASSWORD}, False),
        ("PEM with an encrypted key, timestamped",
         {"SIGN_CERT": c.cert, "SIGN_KEY": c.encrypted_key, "SIGN_PASSWORD": PASSWORD,
          "SIGN_TIMESTAMP_URL": fixture.timestamps.url}, True),
    ]
    for name, variables, timestamped in runs:
        fail = lambda what: failures.append(f"{name}: {what}")
        result = fixture.sign([folder], variables)
        if result.returncode:
            fail(f"sign.sh failed: {result.stdout}{result.stderr}")
            continue
        failures.extend(f"{name}: {s}" for s in fixture.secrets_shown(result, root))
        said_untimestamped = "SIGN_TIMESTAMP_URL is not set" in result.stdout + result.stderr
        if said_untimestamped == timestamped:
            fail("it says the signatures carry no timestamp" if timestamped else
                 "it does not say that the signatures carry no timestamp")
        expected = [f"signer subject: {SUBJECT}", f"signer sha256: {c.fingerprint}"]
        if signer_lines(root, fixture.arch) != expected:
            fail(f"BUILDINFO's signer lines are {signer_lines(root, fixture.arch)}, expected {expected}")
        deliverables = sorted(n for n in os.listdir(folder) if n.endswith((".scr", ".dll", ".exe")))
        rewritten = sorted(f"{fixture.arch}/{n}" for n in deliverables + ["SHA256SUMS"]) + ["BUILDINFO"]
        if changed(pristine, snapshot(root)) != sorted(rewritten):
            fail(f"it changed {changed(pristine, snapshot(root))}; expected {sorted(rewritten)}")
        trust = ["--trust", c.cert] + (["--tsa-trust", c.tsa_cert] if timestamped else [])
        check = fixture.release_check(folder, *trust)
        if check.returncode:
            fail(f"the release check turns the signed copy down:\n{check.stdout}{check.stderr}")
        # The trust given matters: without it the same copy fails.
        untrusted = fixture.release_check(folder, *trust[:-2]) if timestamped else fixture.release_check(folder)
        if untrusted.returncode == 0:
            fail("the release check passes it without trusting the " + ("timestamp server" if timestamped
                                                                          else "signer"))
    print("checked: signing" + (" (FAILED)" if failures else ""))
    return failures, root


def check_refusals(fixture):
    """Bad input: a clear message, and every file of dist/ as it was."""
    c, failures = fixture.certificates, []
    pkcs12 = {"SIGN_PKCS12": c.pkcs12, "SIGN_PASSWORD": PASSWORD}

    def not_pe(folder):
        # The last file signed, so that the others are signed in the staging folder first.
        with open(os.path.join(folder, "screensaver.scr"), "w") as f:
            f.write("MZ, but nothing of a program\n")
        rewrite_sums(folder)

    def notices_changed(folder):
        with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt"), "a") as f:
            f.write("a line after the build\n")

    # case | key and settings | what the folder gets first | the message | a good folder signed first
    cases = [
        ("no key", {"SIGN_PASSWORD": PASSWORD}, None, r"no signing key", False),
        ("a wrong password", {"SIGN_PKCS12": c.pkcs12, "SIGN_PASSWORD": WRONG_PASSWORD}, None,
         r"SIGN_PKCS12 .* does not open with SIGN_PASSWORD", False),
        ("an encrypted key with a wrong password",
         {"SIGN_CERT": c.cert, "SIGN_KEY": c.encrypted_key, "SIGN_PASSWORD": WRONG_PASSWORD}, None,
         r"SIGN_KEY .* does not open", False),
        ("an expired certificate", {"SIGN_CERT": c.expired_cert, "SIGN_KEY": c.expired_key}, None,
         r"the signer certificate \(CN=Expired Signer\) expired on Jan +2 00:00:00 2020 GMT", False),
        ("the key of another certificate", {"SIGN_CERT": c.cert, "SIGN_KEY": c.other_key}, None,
         r"SIGN_KEY .* is not the key of the certificate in SIGN_CERT", False),
        ("a file that is not PE", pkcs12, not_pe, r"screensaver\.scr is not a PE file", False),
        ("a file that is not PE, after a good folder", pkcs12, not_pe, r"screensaver\.scr is not a PE file", True),
        ("sums that do not hold", pkcs12, notices_changed, r"do not match their SHA256SUMS", False),
        ("a timestamp server that does not answer", dict(pkcs12, SIGN_TIMESTAMP_URL=closed_port_url()), None,
         r"signing failed: nothing was signed", False),
    ]
    for name, variables, prepare, message, good_first in cases:
        root = fixture.copy()
        folder = os.path.join(root, fixture.arch)
        folders = [folder]
        if good_first:
            good = os.path.join(root, "good")
            os.makedirs(good)
            shutil.copytree(folder, os.path.join(good, fixture.arch))
            shutil.copy(os.path.join(root, "BUILDINFO"), good)
            folders.insert(0, os.path.join(good, fixture.arch))
        if prepare:
            prepare(folder)
        before = snapshot(root)
        result = fixture.sign(folders, variables)
        output = result.stdout + result.stderr
        if result.returncode == 0:
            failures.append(f"{name}: sign.sh succeeded")
        elif not re.search(message, output):
            failures.append(f"{name}: the message is not /{message}/: {output.strip()}")
        if changed(before, snapshot(root)):
            failures.append(f"{name}: it changed {changed(before, snapshot(root))}")
        failures.extend(f"{name}: {s}" for s in fixture.secrets_shown(result, root))
    print("checked: refusals" + (" (FAILED)" if failures else ""))
    return failures


def check_release_check(fixture, signed_root):
    """Signed copies wrong in one way each: the release check must turn each down."""
    c, failures = fixture.certificates, []
    unsigned = fixture.unsigned

    def sign_file(source, target, cert, key, *extra):
        if os.path.exists(target):
            os.remove(target)
        run("osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256", *extra, "-in", source, "-out", target)

    def unsigned_file(folder):
        shutil.copy(os.path.join(unsigned, "framehook.dll"), os.path.join(folder, "framehook.dll"))
        rewrite_sums(folder)

    def other_signer(folder):
        sign_file(os.path.join(unsigned, "framehook.dll"), os.path.join(folder, "framehook.dll"),
                  c.other_cert, c.other_key)
        rewrite_sums(folder)

    def second_signature(folder):
        path = os.path.join(folder, "framehook.dll")
        shutil.move(path, path + ".once")
        sign_file(path + ".once", path, c.other_cert, c.other_key, "-nest")
        os.remove(path + ".once")
        rewrite_sums(folder)

    def changed_byte(folder):
        path = os.path.join(folder, "cinefeed.dll")
        with open(path, "r+b") as f:
            f.seek(0x1000)
            byte = f.read(1)
            f.seek(0x1000)
            f.write(bytes([byte[0] ^ 0xFF]))
        rewrite_sums(folder)

    def other_unsigned_bytes(folder):
        # Valid and of the right signer, but not over the bytes the build made.
        padded = os.path.join(fixture.work, "padded.scr")
        with open(os.path.join(unsigned, "screensaver.scr"), "rb") as f, open(padded, "wb") as g:
            g.write(f.read() + b"\0" * 8)
        sign_file(padded, os.path.join(folder, "screensaver.scr"), c.cert, c.key)
        rewrite_sums(folder)

    def old_sums(folder):
        shutil.copy(os.path.join(unsigned, "SHA256SUMS"), folder)

    def edit_buildinfo(pattern, replacement):
        def edit(folder):
            path = os.path.join(folder, "..", "BUILDINFO")
            text = open(path).read()
            with open(path, "w") as f:
                f.write(re.sub(pattern, replacement, text, flags=re.M))
        return edit

    # case | how the signed copy is spoiled | trusted signers | the failure expected
    cases = [
        ("one file left unsigned", unsigned_file, c.cert, r"framehook\.dll: not signed, unlike"),
        ("one file of another signer", other_signer, c.both, r"framehook\.dll: its signature does not verify"),
        ("a second signature nested", second_signature, c.both, r"framehook\.dll: carries more than one signature"),
        ("a byte changed after signing", changed_byte, c.cert, r"cinefeed\.dll: its signature does not verify"),
        ("signed over other bytes than the build's", other_unsigned_bytes, c.cert,
         r"screensaver\.scr: without its signature it differs from the unsigned file"),
        ("the sums of the unsigned files", old_sums, c.cert, r"sha256sum -c SHA256SUMS: .*FAILED"),
        ("BUILDINFO without the signer", edit_buildinfo(r"^signer .*\n", ""), c.cert, r"BUILDINFO names no signer"),
        ("BUILDINFO with another subject", edit_buildinfo(r"^signer subject: .*$", "signer subject: CN=Someone"),
         c.cert, r"its signer's subject is 'CN=Throwaway Signer,O=Companions Test'; BUILDINFO says 'CN=Someone'"),
    ]
    for name, spoil, trust, message in cases:
        root = os.path.join(fixture.work, "spoiled")
        shutil.rmtree(root, ignore_errors=True)
        shutil.copytree(signed_root, root)
        folder = os.path.join(root, fixture.arch)
        spoil(folder)
        result = fixture.release_check(folder, "--trust", trust, "--tsa-trust", c.tsa_cert)
        if result.returncode == 0 or not re.search(message, result.stdout):
            failures.append(f"{name}: expected a failure /{message}/, got status {result.returncode}:\n"
                            f"{result.stdout}{result.stderr}")

    # An unsigned folder must not claim a signer.
    root = fixture.copy()
    path = os.path.join(root, "BUILDINFO")
    text = open(path).read().replace(f"[{fixture.arch}]\n",
                                     f"[{fixture.arch}]\nsigner subject: {SUBJECT}\nsigner sha256: {c.fingerprint}\n")
    with open(path, "w") as f:
        f.write(text)
    result = fixture.release_check(os.path.join(root, fixture.arch))
    if result.returncode == 0 or "but nothing is signed" not in result.stdout:
        failures.append(f"an unsigned folder with a signer in BUILDINFO: status {result.returncode}:\n{result.stdout}")
    print("checked: the release check on spoiled signed copies" + (" (FAILED)" if failures else ""))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sign", required=True, help="scripts/sign.sh")
    parser.add_argument("--dist", required=True, help="dist/<arch>, as built or signed")
    parser.add_argument("release_check", nargs=argparse.REMAINDER, help="-- and the release check's arguments")
    args = parser.parse_args()
    args.release_check = [a for a in args.release_check if a != "--"]
    with tempfile.TemporaryDirectory(prefix="companions-signing-test.") as work:
        fixture = Fixture(args, work)
        unsigned = os.path.join(fixture.copy(), fixture.arch)
        baseline = fixture.release_check(unsigned)
        if baseline.returncode:
            print(f"FAIL: the release check turns down the unsigned copy of dist/:\n{baseline.stdout}{baseline.stderr}")
            return 1
        failures, signed_root = check_signing(fixture)
        failures += check_refusals(fixture)
        if not failures:
            failures += check_release_check(fixture, signed_root)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("PASS signing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
