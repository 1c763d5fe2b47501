"""Rewrites a fixed-size slot that cmake/LumoraResources.cmake links into a program.

A slot is a unique marker, a 32-bit little-endian length and a fixed number of
bytes. The program is replaced as a whole (new file, same mode, renamed over
the old one), so a running copy is not disturbed. Used by set-channel and
set-publisher.
"""
import os
import sys
import tempfile


def fail(tool, message, code=1):
    print(f"{tool}: {message}", file=sys.stderr)
    sys.exit(code)


def rewrite_slot(tool, what, path, marker, slot_size, content):
    """Writes `content` into the slot of `path` found after `marker`; exits on failure."""
    path = os.path.realpath(path)
    if len(content) > slot_size:
        fail(tool, f"the {what} is {len(content)} bytes; the slot holds at most {slot_size}", 2)
    try:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        mode = os.stat(path).st_mode & 0o7777
    except OSError as e:
        fail(tool, f"cannot read {path}: {e.strerror}")
    at = data.find(marker)
    if at < 0:
        fail(tool, f"{path} carries no {what} slot")
    if data.find(marker, at + 1) >= 0:
        fail(tool, f"{path} carries more than one {what} slot")
    start = at + len(marker)
    if start + 4 + slot_size > len(data):
        fail(tool, f"{path} ends inside its {what} slot")
    data[start:start + 4] = len(content).to_bytes(4, "little")
    data[start + 4:start + 4 + slot_size] = content + bytes(slot_size - len(content))
    folder = os.path.dirname(os.path.abspath(path))
    try:
        fd, temp = tempfile.mkstemp(dir=folder, prefix=f".{tool}-")
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.chmod(temp, mode)
            os.replace(temp, path)
        except BaseException:
            os.unlink(temp)
            raise
    except OSError as e:
        fail(tool, f"cannot write {path}: {e.strerror}")
