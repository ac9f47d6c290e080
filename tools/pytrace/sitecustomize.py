# Records which files the Python modules of a run were loaded from, so that
# tools/check_packages.py can tell the Debian packages the tests really use.
# Active only when CORVANE_PY_TRACE_DIR names a folder.
import atexit
import os
import sys

_trace_dir = os.environ.get("CORVANE_PY_TRACE_DIR")


# Modules loaded before this file (the interpreter's start-up and whatever
# .pth files of this machine's site-packages pull in) are not the tests' own.
_at_start = set(sys.modules)


def _record():
    paths = set()
    for module_name, module in list(sys.modules.items()):
        if module_name in _at_start:
            continue
        path = getattr(module, "__file__", None)
        if path:
            paths.add(os.path.realpath(path))
    name = os.path.join(_trace_dir, "modules-%d.txt" % os.getpid())
    with open(name, "w", encoding="utf-8") as out:
        out.write("\n".join(sorted(paths)) + "\n")


if _trace_dir and os.path.isdir(_trace_dir):
    atexit.register(_record)
