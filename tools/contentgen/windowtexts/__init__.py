"""The texts of the in-game windows, one module a window (or a family of
windows), each with its own ROWS of (string id, text) as in texttable.py. A
window's texts are added by adding its module here; rows() gathers them all in
the order of the modules' names, so the archive does not depend on the file
system's order.
"""
import importlib
import os


def rows():
    """Every module's rows, module by module in name order."""
    here = os.path.dirname(os.path.abspath(__file__))
    names = sorted(name[:-3] for name in os.listdir(here) if name.endswith(".py") and not name.startswith("_"))
    gathered = []
    for name in names:
        gathered += importlib.import_module("windowtexts." + name).ROWS
    return gathered
