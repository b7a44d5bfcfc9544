"""The map the stand-in servers put a player on: the generated test map (mapgen)
in its stored form as stream 0 of an archive file, named under that file's
pseudo path, its ground's tile textures as archive files (stream 0) that the
terrain names by their pseudo paths, and the models its props (the deck and the
scenery about it) and ground cover name by their file names alone, which the
client finds beside itself."""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile

import groundtex
import texts

PSEUDO_BASE, PSEUDO_RANGE = 256, 65280
GROUND_FILE_ID = 0x00FD0101  # and up, one per tile texture


def pseudo_path(file_id):
    """The two characters an archive file id is named by."""
    n = file_id - 1
    return chr(n % PSEUDO_RANGE + PSEUDO_BASE) + chr(n // PSEUDO_RANGE + PSEUDO_BASE)


def _mapgen():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mapgen")
    loader = importlib.machinery.SourceFileLoader("mapgen", path)
    spec = importlib.util.spec_from_loader("mapgen", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def generate():
    """({file id: {stream: bytes}}, {model file name: bytes})."""
    mapgen = _mapgen()
    with tempfile.TemporaryDirectory() as out:
        argv = sys.argv
        ground = {GROUND_FILE_ID + i: {0: data} for i, data in enumerate(groundtex.textures())}
        sys.argv = ["mapgen", "--out", out, "--name", pseudo_path(texts.MISSION_DEFAULT_MAP_FILE_ID),
                    "--scenery"]
        for file_id in ground:
            sys.argv += ["--texture", pseudo_path(file_id)]
        try:
            mapgen.main()
        finally:
            sys.argv = argv
        with open(os.path.join(out, "strip.map"), "rb") as f:
            files = {texts.MISSION_DEFAULT_MAP_FILE_ID: {0: f.read()}, **ground}
        models = {}
        for name in sorted(os.listdir(out)):
            if name.endswith(".mdl"):
                with open(os.path.join(out, name), "rb") as f:
                    models[name] = f.read()
    return files, models
