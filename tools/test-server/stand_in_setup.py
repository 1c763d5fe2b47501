#!/usr/bin/env python3
"""Builds the stand-in setup program that the test server serves and the tests check.

  stand_in_setup.py [--variant NAME] [--size BYTES] [--exit CODE] [--digest sha256|sha1]
                    [--program FILE] OUT

The image is a minimal 32-bit Windows program (DOS header, PE header, one data
section; it is never run by Windows) whose section carries a POSIX shell script
between the lines "#!lumora-setup-script" and "#!lumora-setup-end";
setup-runner.sh runs that script. With --program the image is instead a real
Windows program (tools/stand-in-setup, for the tests under wine) whose exit code
slot "#!lumora-setup-exit=" is set to --exit. It is signed with osslsigncode, and its
certificate table is padded with zeros so the file is exactly --size bytes
(the table is left out of the signed digest, so the padding keeps the signature
valid).

Both stand-ins behave alike: with $LUMORA_TEST_SETUP_LOG they append one line
"[argument]" each for the program path, "/S" and "/D=FOLDER"; run n (counted by
the "[/S]" lines already logged) exits with item n of the comma list
$LUMORA_TEST_SETUP_EXIT (the last item repeats), else with --exit; on 0 they
create FOLDER/lumora.exe, which appends "lumora started ARGS" to
$LUMORA_TEST_PRODUCT_LOG when started.

Variants (what the installer must make of them):
  signed     signed with the test publisher's key (test-publisher-*.pem): accepted
  issued     signed by a certificate the test publisher issued: accepted
  unsigned   no certificate table: rejected
  foreignkey signed with another publisher's key: rejected
  tampered   signed, then one byte of the script area changed: rejected
  sigcut     signed, then the file cut in the middle of its signature: rejected
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT_MARKER = b"#!lumora-setup-script\n"
SCRIPT_END = b"#!lumora-setup-end\n"
VARIANTS = ("signed", "issued", "unsigned", "foreignkey", "tampered", "sigcut")

SETUP_SCRIPT = """\
# Installs the stand-in product. Switches: /S (silent, ignored), /D=FOLDER (last,
# may contain spaces). setup-runner.sh names the program in $LUMORA_SETUP_PROGRAM.
log=${LUMORA_TEST_SETUP_LOG:-}
run=0
if [ -n "$log" ]; then
  [ -f "$log" ] && run=$(grep -c '^\\[/S\\]$' "$log")
  { printf '[%%s]\\n' "${LUMORA_SETUP_PROGRAM:-}"; for a in "$@"; do printf '[%%s]\\n' "$a"; done; } >> "$log"
fi
folder=
while [ $# -gt 0 ]; do
  case "$1" in
    /D=*) folder="${1#/D=}"; shift; [ $# -gt 0 ] && folder="$folder $*"; break ;;
  esac
  shift
done
codes="${LUMORA_TEST_SETUP_EXIT:-%d}"
code=$(printf '%%s\\n' "$codes" | tr ',' '\\n' | sed -n "$((run + 1))p")
[ -n "$code" ] || code=$(printf '%%s\\n' "$codes" | tr ',' '\\n' | tail -n 1)
[ "$code" = 0 ] || exit "$code"
[ -n "$folder" ] || exit 3
mkdir -p "$folder" || exit 4
cat > "$folder/lumora.exe" <<'EOF'
#!/bin/sh
# Stand-in product: records that it was started.
echo "lumora started $*" >> "${LUMORA_TEST_PRODUCT_LOG:-/dev/null}"
EOF
chmod +x "$folder/lumora.exe"
exit 0
"""

# Certificate and key files beside this script, per signing variant.
SIGNERS = {
    "signed": ("test-publisher-cert.pem", "test-publisher-key.pem", ()),
    "issued": ("test-signer-cert.pem", "test-signer-key.pem", ("test-publisher-cert.pem",)),
    "foreignkey": ("test-other-publisher-cert.pem", "test-other-publisher-key.pem", ()),
}

FILE_ALIGNMENT = 0x200
HEADERS_SIZE = 0x200
PE_OFFSET = 0x40
OPTIONAL_HEADER_SIZE = 224  # PE32 with 16 data directories


def script_bytes(exit_code):
    return b"\n" + SCRIPT_MARKER + (SETUP_SCRIPT % exit_code).encode() + SCRIPT_END


def pe_image(size, exit_code):
    """An unsigned image of exactly `size` bytes (a multiple of 8)."""
    payload = b"Lumora stand-in setup; the shell script follows the marker line.\n"
    payload += script_bytes(exit_code)
    raw_size = (size - HEADERS_SIZE) // FILE_ALIGNMENT * FILE_ALIGNMENT
    if raw_size < len(payload) or size % 8:
        raise ValueError("setup size too small for its script")
    virtual_size = raw_size
    image_size = 0x1000 + (virtual_size + 0xFFF) // 0x1000 * 0x1000
    dos = bytearray(PE_OFFSET)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, PE_OFFSET)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, OPTIONAL_HEADER_SIZE, 0x0102)
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 0, 0, 0, raw_size, 0, 0x1000, 0x1000, 0x1000, 0x400000, 0x1000, FILE_ALIGNMENT,
        4, 0, 0, 0, 4, 0, 0, image_size, HEADERS_SIZE, 0, 2, 0,
        0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".data", virtual_size, 0x1000, raw_size, HEADERS_SIZE,
                          0, 0, 0, 0, 0x40000040)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section
    assert len(optional) == OPTIONAL_HEADER_SIZE and len(headers) <= HEADERS_SIZE
    image = headers + bytes(HEADERS_SIZE - len(headers)) + payload
    return image + bytes(size - len(image))


def osslsigncode(image, signer, digest):
    cert, key, chain = SIGNERS[signer]
    with tempfile.TemporaryDirectory(prefix="lumora-sign-") as folder:
        unsigned = os.path.join(folder, "in.exe")
        signed = os.path.join(folder, "out.exe")
        certs = os.path.join(folder, "certs.pem")
        with open(certs, "wb") as out:
            for name in (cert,) + chain:
                with open(os.path.join(HERE, name), "rb") as f:
                    out.write(f.read())
        with open(unsigned, "wb") as f:
            f.write(image)
        tool = shutil.which("osslsigncode")
        if tool is None:
            raise RuntimeError("osslsigncode is not installed (Debian package osslsigncode)")
        result = subprocess.run(
            [tool, "sign", "-certs", certs, "-key", os.path.join(HERE, key), "-h", digest,
             "-in", unsigned, "-out", signed], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise RuntimeError("osslsigncode failed: " + result.stderr.decode(errors="replace"))
        with open(signed, "rb") as f:
            return f.read()


def signed_image(size, exit_code, signer, digest):
    """Signed, with the certificate table padded so the file is `size` bytes."""
    table_size = len(osslsigncode(pe_image(4096, exit_code), signer, digest)) - 4096
    unsigned_size = (size - table_size) // 8 * 8
    return pad_certificate_table(bytearray(osslsigncode(pe_image(unsigned_size, exit_code), signer, digest)), size)


EXIT_SLOT = b"#!lumora-setup-exit="


def cert_directory_of(data):
    """Offset of the certificate table's data directory entry (PE32 or PE32+)."""
    optional = struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20
    pe32_plus = struct.unpack_from("<H", data, optional)[0] == 0x20B
    return optional + (112 if pe32_plus else 96) + 4 * 8


def program_image(program, exit_code):
    """The real stand-in program with its exit code slot set."""
    with open(program, "rb") as f:
        data = bytearray(f.read())
    at = data.find(EXIT_SLOT)
    if at < 0 or data[:2] != b"MZ":
        raise ValueError(f"{program} is not the stand-in setup program (no exit code slot)")
    at += len(EXIT_SLOT)
    data[at:at + 10] = b"%010d" % (exit_code & 0xFFFFFFFF)
    return bytes(data)


def pad_certificate_table(data, size):
    """The signed file with its certificate table padded with zeros to `size` bytes."""
    directory = cert_directory_of(data)
    offset, length = struct.unpack_from("<II", data, directory)
    if offset + length != len(data) or len(data) > size:
        raise RuntimeError("osslsigncode wrote an unexpected certificate table, or the file is too large")
    struct.pack_into("<I", data, directory + 4, length + size - len(data))
    return bytes(data + bytes(size - len(data)))


def make_setup(size, exit_code, variant="signed", digest="sha256", program=None):
    """`program`: the real stand-in program to serve instead of the synthetic image."""
    if program is not None:
        image = program_image(program, exit_code)
        if variant == "unsigned":
            return image + bytes(size - len(image))
        signer = "signed" if variant in ("tampered", "sigcut") else variant
        # Zeros after the program (signed with it) bring it near the size; the
        # certificate table's padding makes up the last few bytes.
        image += bytes(-len(image) % 8)
        table_size = len(osslsigncode(image, signer, digest)) - len(image)
        image += bytes((size - table_size) // 8 * 8 - len(image))
        data = bytearray(pad_certificate_table(bytearray(osslsigncode(image, signer, digest)), size))
        tamper_at = data.find(EXIT_SLOT) + 1
    elif variant == "unsigned":
        return pe_image(size // 8 * 8, exit_code) + bytes(size % 8)
    else:
        signer = "signed" if variant in ("tampered", "sigcut") else variant
        data = bytearray(signed_image(size, exit_code, signer, digest))
        tamper_at = HEADERS_SIZE + 1  # a letter of the text before the script
    if variant == "tampered":
        data[tamper_at] ^= 0x01
    elif variant == "sigcut":
        offset, length = struct.unpack_from("<II", data, cert_directory_of(data))
        del data[offset + length // 2:]
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--variant", choices=VARIANTS, default="signed")
    parser.add_argument("--size", type=int, default=11 * 1024 * 1024)
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("--digest", choices=("sha256", "sha1"), default="sha256")
    parser.add_argument("--program")
    parser.add_argument("out")
    args = parser.parse_args()
    try:
        data = make_setup(args.size, args.exit, args.variant, args.digest, args.program)
    except (ValueError, RuntimeError) as e:
        sys.exit(f"stand_in_setup: {e}")
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
