#!/usr/bin/env python3
"""Builds the stand-in setup program that the test server serves and the tests check.

  stand_in_setup.py [--variant NAME] [--size BYTES] [--exit CODE] [--digest sha256|sha1] OUT

The image is a minimal 32-bit Windows program (DOS header, PE header, one data
section; it is never run by Windows) whose section carries a POSIX shell script
between the lines "#!lumora-setup-script" and "#!lumora-setup-end";
setup-runner.sh runs that script. It is signed with osslsigncode, and its
certificate table is padded with zeros so the file is exactly --size bytes
(the table is left out of the signed digest, so the padding keeps the signature
valid).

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
# may contain spaces). Exit code: $LUMORA_TEST_SETUP_EXIT, else the baked default.
folder=
while [ $# -gt 0 ]; do
  case "$1" in
    /D=*) folder="${1#/D=}"; shift; [ $# -gt 0 ] && folder="$folder $*"; break ;;
  esac
  shift
done
code="${LUMORA_TEST_SETUP_EXIT:-%d}"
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
CERT_DIRECTORY = PE_OFFSET + 4 + 20 + 96 + 4 * 8  # data directory 4: the certificate table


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
    data = bytearray(osslsigncode(pe_image(unsigned_size, exit_code), signer, digest))
    offset, length = struct.unpack_from("<II", data, CERT_DIRECTORY)
    if offset + length != len(data) or len(data) > size:
        raise RuntimeError("osslsigncode wrote an unexpected certificate table")
    struct.pack_into("<I", data, CERT_DIRECTORY + 4, length + size - len(data))
    return bytes(data + bytes(size - len(data)))


def make_setup(size, exit_code, variant="signed", digest="sha256"):
    if variant == "unsigned":
        return pe_image(size // 8 * 8, exit_code) + bytes(size % 8)
    signer = "signed" if variant in ("tampered", "sigcut") else variant
    data = bytearray(signed_image(size, exit_code, signer, digest))
    if variant == "tampered":
        data[HEADERS_SIZE + 1] ^= 0x01  # a letter of the text before the script
    elif variant == "sigcut":
        offset, length = struct.unpack_from("<II", data, CERT_DIRECTORY)
        del data[offset + length // 2:]
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--variant", choices=VARIANTS, default="signed")
    parser.add_argument("--size", type=int, default=11 * 1024 * 1024)
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("--digest", choices=("sha256", "sha1"), default="sha256")
    parser.add_argument("out")
    args = parser.parse_args()
    try:
        data = make_setup(args.size, args.exit, args.variant, args.digest)
    except (ValueError, RuntimeError) as e:
        sys.exit(f"stand_in_setup: {e}")
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
