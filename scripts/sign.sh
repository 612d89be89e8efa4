#!/usr/bin/env bash
# Signs every deliverable of dist/<arch>/ in place with a SHA-256 Authenticode
# signature (osslsigncode), writes SHA256SUMS again over the signed files and
# records the signer certificate's SHA-256 fingerprint and subject in the
# folder's BUILDINFO (../BUILDINFO, in the section of <arch>).
# Usage: sign.sh [dist/<arch> ...]   (default: dist/i686 dist/x86_64)
#
# The key: SIGN_PKCS12 names a PKCS#12 file and SIGN_PASSWORD holds its
# password, or SIGN_CERT and SIGN_KEY name a certificate and its key in PEM
# files (SIGN_PASSWORD for an encrypted key). SIGN_TIMESTAMP_URL names an
# RFC 3161 timestamp server; without it the signatures carry no timestamp.
#
# Each file is signed from its unsigned bytes (a signature already there is
# removed first), into a staging folder beside dist/<arch>/, and verified
# there; removing the new signature must give back the unsigned file byte for
# byte. Only when every named folder is signed do the staged files replace
# the old ones, so an error leaves dist/ as it was.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

command -v osslsigncode >/dev/null || die "osslsigncode is not installed (apt-get install osslsigncode)"
command -v openssl >/dev/null || die "openssl is not installed (apt-get install openssl)"

folders=("$@")
[ ${#folders[@]} -gt 0 ] || for arch in "${WINDOWS_ARCHS[@]}"; do folders+=("$PROJECT_ROOT/dist/$arch"); done

# The password goes to the tools through a file only this user can read,
# never on a command line (the process list shows those) nor in the
# environment of what runs from here.
password=${SIGN_PASSWORD-}
unset SIGN_PASSWORD
private=$(mktemp -d /tmp/companions-sign.XXXXXX)
stages=()
at_exit 'rm -rf "$private" ${stages[@]+"${stages[@]}"}'
(umask 077; printf '%s' "$password" >"$private/password")
# An empty password is no secret, and OpenSSL reads no empty file.
if [ -n "$password" ]; then
  openssl_password=(-passin "file:$private/password"); signing_password=(-readpass "$private/password")
else
  openssl_password=(-passin pass:); signing_password=()
fi
unset password

# Runs a tool with its messages kept in the private folder; on failure dies
# with <message> and the tool's last lines.
quietly() {
  local message=$1; shift
  if ! "$@" >"$private/tool.log" 2>&1; then
    sed -n '1,6p' "$private/tool.log" | sed 's/^/  /' >&2
    die "$message"
  fi
}

readable() { [ -f "$1" ] && [ -r "$1" ] || die "$2: no readable file '$1'"; }

# signer.pem: the signer's certificate; chain.pem: every certificate given.
if [ -n "${SIGN_PKCS12:-}" ]; then
  [ -z "${SIGN_CERT:-}${SIGN_KEY:-}" ] || die "set either SIGN_PKCS12 or SIGN_CERT with SIGN_KEY, not both"
  readable "$SIGN_PKCS12" SIGN_PKCS12
  key_args=(-pkcs12 "$SIGN_PKCS12")
  # Opening the file checks the password. Older files use ciphers that
  # OpenSSL 3 keeps in its legacy provider.
  open_pkcs12() {
    openssl pkcs12 -in "$SIGN_PKCS12" "${openssl_password[@]}" -nokeys "$@" \
      || openssl pkcs12 -legacy -in "$SIGN_PKCS12" "${openssl_password[@]}" -nokeys "$@"
  }
  quietly "SIGN_PKCS12 '$SIGN_PKCS12' does not open with SIGN_PASSWORD (a wrong password, or not a PKCS#12 file)" \
    open_pkcs12 -clcerts -out "$private/signer.pem"
  quietly "SIGN_PKCS12 '$SIGN_PKCS12': its certificates do not read" open_pkcs12 -out "$private/chain.pem"
  [ -s "$private/signer.pem" ] || die "SIGN_PKCS12 '$SIGN_PKCS12' holds no certificate for its key"
elif [ -n "${SIGN_CERT:-}${SIGN_KEY:-}" ]; then
  [ -n "${SIGN_CERT:-}" ] && [ -n "${SIGN_KEY:-}" ] || die "SIGN_CERT and SIGN_KEY go together: set both"
  readable "$SIGN_CERT" SIGN_CERT
  readable "$SIGN_KEY" SIGN_KEY
  key_args=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
  quietly "SIGN_CERT '$SIGN_CERT' holds no PEM certificate" openssl x509 -in "$SIGN_CERT" -out "$private/signer.pem"
  cp "$SIGN_CERT" "$private/chain.pem"
  quietly "SIGN_KEY '$SIGN_KEY' does not open (an encrypted key with a wrong or no SIGN_PASSWORD, or not a PEM key)" \
    openssl pkey -in "$SIGN_KEY" "${openssl_password[@]}" -pubout -out "$private/key.pub"
  openssl x509 -in "$private/signer.pem" -noout -pubkey >"$private/cert.pub"
  cmp -s "$private/key.pub" "$private/cert.pub" || die "SIGN_KEY '$SIGN_KEY' is not the key of the certificate in SIGN_CERT"
else
  die "no signing key: set SIGN_PKCS12 (with SIGN_PASSWORD), or SIGN_CERT and SIGN_KEY"
fi

subject=$(openssl x509 -in "$private/signer.pem" -noout -subject -nameopt esc_2253,esc_ctrl,utf8,sep_comma_plus,sname | sed 's/^subject=//')
fingerprint=$(openssl x509 -in "$private/signer.pem" -noout -fingerprint -sha256 | sed 's/^[^=]*=//')
# osslsigncode signs with an expired certificate without a word.
openssl x509 -in "$private/signer.pem" -noout -checkend 0 >/dev/null \
  || die "the signer certificate ($subject) expired on $(openssl x509 -in "$private/signer.pem" -noout -enddate | sed 's/^notAfter=//')"

timestamp_args=()
if [ -n "${SIGN_TIMESTAMP_URL:-}" ]; then
  timestamp_args=(-ts "$SIGN_TIMESTAMP_URL")
else
  say "SIGN_TIMESTAMP_URL is not set: the signatures carry no timestamp and stop being valid when the certificate expires"
fi

# A signature verifies against the system's certificate authorities and the
# certificates given with the key (a studio's own authority, or a
# self-signed certificate).
cat /etc/ssl/certs/ca-certificates.crt "$private/chain.pem" >"$private/trust.pem" 2>/dev/null \
  || cp "$private/chain.pem" "$private/trust.pem"
leaf_hash=sha256:${fingerprint//:/}

# Prints "signed" or "unsigned" for a PE file; fails for anything else.
signature_state() {
  python3 - "$PROJECT_ROOT/cmake" "$1" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
from pe_image import PeImage
try:
    image = PeImage(sys.argv[2])
except (ValueError, struct.error):
    sys.exit(1)
certificates = image.directories[4] if len(image.directories) > 4 else (0, 0)
print("signed" if certificates[1] else "unsigned")
PY
}

declare -A staged_buildinfo=()
declare -a stage_of=() folder_of=() signed_names=()
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || die "$folder: no such folder (build it first, or name the folders to sign)"
  folder=$(cd "$folder" && pwd)
  arch=$(basename "$folder")
  sums=$folder/SHA256SUMS
  [ -s "$sums" ] || die "$sums is missing or empty"
  # The sums are written again over the signed files: they must hold for
  # what was built first.
  (cd "$folder" && sha256sum -c --strict --quiet SHA256SUMS >/dev/null 2>&1) \
    || die "$folder: the files do not match their SHA256SUMS; build again before signing"
  buildinfo=$(dirname "$folder")/BUILDINFO
  [ -f "$buildinfo" ] && grep -qxF "[$arch]" "$buildinfo" || die "$buildinfo has no section [$arch]"

  stage=$(mktemp -d "$(dirname "$folder")/.signing-$arch.XXXXXX")
  stages+=("$stage")
  mapfile -t listed < <(sed 's/^[0-9a-f]*  //' "$sums")
  names=()
  for name in "${listed[@]}"; do
    case $name in *.scr|*.dll|*.exe) ;; *) continue ;; esac
    file=$folder/$name
    state=$(signature_state "$file") || die "$file is not a PE file: nothing was signed"
    unsigned=$stage/$name.unsigned
    if [ "$state" = signed ]; then
      quietly "$file: its signature could not be removed" osslsigncode remove-signature -in "$file" -out "$unsigned"
    else
      cp "$file" "$unsigned"
    fi
    quietly "$file: signing failed: nothing was signed" \
      osslsigncode sign "${key_args[@]}" ${signing_password[@]+"${signing_password[@]}"} -h sha256 \
        ${timestamp_args[@]+"${timestamp_args[@]}"} -in "$unsigned" -out "$stage/$name"
    quietly "$file: the new signature does not verify: nothing was signed" \
      osslsigncode verify -CAfile "$private/trust.pem" -require-leaf-hash "$leaf_hash" -in "$stage/$name"
    quietly "$file: its signature could not be removed again" \
      osslsigncode remove-signature -in "$stage/$name" -out "$stage/$name.removed"
    cmp -s "$unsigned" "$stage/$name.removed" \
      || die "$file: removing the signature would not give back the unsigned file byte for byte (built before shipped files were aligned for signing? build again): nothing was signed"
    rm "$unsigned" "$stage/$name.removed"
    chmod --reference="$file" "$stage/$name"
    names+=("$name")
  done
  [ ${#names[@]} -gt 0 ] || die "$sums lists no deliverable (.scr, .dll, .exe) to sign"
  # The sums in the order and form the build writes them.
  for name in "${listed[@]}"; do
    if [ -f "$stage/$name" ]; then (cd "$stage" && sha256sum "$name"); else (cd "$folder" && sha256sum "$name"); fi
  done >"$stage/SHA256SUMS"
  chmod --reference="$sums" "$stage/SHA256SUMS"

  # BUILDINFO's section of this architecture names its signer (in place of
  # one named before).
  if [ -z "${staged_buildinfo[$buildinfo]:-}" ]; then
    staged_buildinfo[$buildinfo]=$stage/BUILDINFO
    cp -p "$buildinfo" "$stage/BUILDINFO"
  fi
  record=${staged_buildinfo[$buildinfo]}
  SECTION="[$arch]" SUBJECT=$subject FINGERPRINT=$fingerprint awk '
    function signer() { print "signer subject: " ENVIRON["SUBJECT"]; print "signer sha256: " ENVIRON["FINGERPRINT"] }
    /^\[/ { if (inside) signer(); inside = ($0 == ENVIRON["SECTION"]) }
    inside && /^signer / { next }
    { print }
    END { if (inside) signer() }' "$record" >"$record.new"
  mv "$record.new" "$record"

  stage_of+=("$stage"); folder_of+=("$folder"); signed_names+=("${names[*]}")
done

# Everything is signed and verified: the staged files take the old ones'
# places (renames within one file system).
for i in "${!stage_of[@]}"; do
  for name in ${signed_names[$i]} SHA256SUMS; do
    mv -f "${stage_of[$i]}/$name" "${folder_of[$i]}/$name"
  done
done
for buildinfo in "${!staged_buildinfo[@]}"; do
  mv -f "${staged_buildinfo[$buildinfo]}" "$buildinfo"
done
for i in "${!folder_of[@]}"; do
  say "signed ${signed_names[$i]// /, } in ${folder_of[$i]}"
done
say "signer: $subject (SHA-256 $fingerprint)${SIGN_TIMESTAMP_URL:+, timestamped by $SIGN_TIMESTAMP_URL}"
