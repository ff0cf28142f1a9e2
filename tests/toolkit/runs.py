"""What the tests that run the real binary share: a fresh working
directory, the files under it, and the first line where two outputs differ."""
import contextlib
import os
import shutil
import tempfile


def read_bytes(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


@contextlib.contextmanager
def work_dir(prefix="folioset-"):
    """A fresh directory under the system's temporary one, removed after."""
    path = tempfile.mkdtemp(prefix=prefix)
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)


def snapshot(root):
    """Every file under `root` by its relative name, with its bytes. A link
    to a directory, or one that leads nowhere, is listed with None."""
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in filenames + [d for d in dirnames if os.path.islink(os.path.join(dirpath, d))]:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            files[rel] = read_bytes(full) if os.path.isfile(full) else None
    return files


def first_difference(want, got, indent="  "):
    w = want.decode("latin-1").split("\n")
    g = got.decode("latin-1").split("\n")
    for i in range(max(len(w), len(g))):
        a = w[i] if i < len(w) else "<none>"
        b = g[i] if i < len(g) else "<none>"
        if a != b:
            return "%sline %d\n%s  expected %r\n%s  got      %r" % (indent, i + 1, indent, a, indent, b)
    return "%s(lengths differ)" % indent
