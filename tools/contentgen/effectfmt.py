"""Effect files ('AMET', version 1), from a description. The file is one
little-endian block; every reference in it is a self-relative 32-bit offset
(the referenced item lies at the address of the offset field plus the signed
value stored there).

Header (19 words): magic, version (1), the file's size less one (any value
below the size), flags (bit 0: texture and material references are archive
file ids, else paths relative to the art root), effect count, effect keys,
the effect count again (unread), effect records, material key count, material
keys, material tables, the material key count again (unread), constant names,
texture count, textures, colour count, colours, the colour count again
(unread), vectors.

Effect record (7 words): flags (bit 0 tint, bit 1 effect texture transform),
layer count, then references to the layers' texture ops, source kinds (0 a
colour, 1 a texture, 2 none), source indices, layer flags and texture-coordinate
sources. Material entry (8 words): material (file id, or a reference to a
path; 0 for none), texture count, references to the texture kinds and indices,
binding count, references to the binding names (indices into the constant
names), kinds (3 a vector of the file, 4 a constant of the model) and indices.
Constant names: references to 8-bit zero-terminated names; vectors: four
floats each.

Written from the documented format only; it shares nothing with the client's
reader, which it exists to test.
"""
import struct


def _u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


class _Block:
    """Bytes with references patched in once their targets are placed."""

    def __init__(self):
        self.data = bytearray()
        self.fixups = []  # (position of the field, position of the target)

    def put(self, raw):
        at = len(self.data)
        self.data += raw
        return at

    def words(self, values):
        return self.put(b"".join(_u32(v) for v in values))

    def text(self, s):
        return self.put((s + "\0").encode("utf-16-le"))

    def ref(self, field, target):
        self.fixups.append((field, target))

    def finish(self):
        for field, target in self.fixups:
            self.data[field:field + 4] = struct.pack("<i", target - field)
        return bytes(self.data)


def effect_file(d):
    """d = {file_ids: bool, effects: [(key, flags, [(op, kind, index, layer_flags, coords)])] in key order,
    textures: [path or id], colors: [0xAARRGGBB], material_keys: [path or id] in key order,
    materials: {effect key: [(material path or id or None, [(kind, index)][, [(name, kind, index)]])] one per
    material key}, constant_names: [8-bit names the bindings' names index], vectors: [(x, y, z, w)]}."""
    b = _Block()
    header = b.words([0] * 19)
    ids = d.get("file_ids", False)
    effects, textures, colors = d["effects"], d.get("textures", []), d.get("colors", [])
    keys = d.get("material_keys", [])

    def reference_or_id(field_value_at, value):
        if ids:
            b.data[field_value_at:field_value_at + 4] = _u32(value or 0)
        elif value is not None:
            b.ref(field_value_at, b.text(value))

    b.data[0:4] = b"AMET"
    b.data[4:8] = _u32(1)
    b.data[12:16] = _u32(1 if ids else 0)
    b.data[16:20] = _u32(len(effects))
    b.data[24:28] = _u32(len(effects))
    b.ref(header + 0x14, b.words([key for key, _, _ in effects]))
    records = b.words([0] * len(effects))
    b.ref(header + 0x1C, records)
    for i, (_, flags, layers) in enumerate(effects):
        rec = b.words([flags, len(layers), 0, 0, 0, 0, 0])
        b.ref(records + 4 * i, rec)
        for column in range(5):
            b.ref(rec + 8 + 4 * column, b.put(b"".join(struct.pack("<i", layer[column]) for layer in layers)))
    b.data[0x20:0x24] = _u32(len(keys))
    b.data[0x2C:0x30] = _u32(len(keys))
    key_words = b.words([0] * len(keys))
    b.ref(header + 0x24, key_words)
    for i, key in enumerate(keys):
        reference_or_id(key_words + 4 * i, key)
    tables = b.words([0] * len(effects))
    b.ref(header + 0x28, tables)
    for i, (key, _, _) in enumerate(effects):
        column = b.words([0])
        b.ref(tables + 4 * i, column)
        entries = b.words([0] * (8 * len(keys)))
        b.ref(column, entries)
        for k, entry in enumerate(d.get("materials", {}).get(key, [(None, [])] * len(keys))):
            material, texs = entry[:2]
            bindings = entry[2] if len(entry) > 2 else []
            at = entries + 32 * k
            reference_or_id(at, material)
            b.data[at + 4:at + 8] = _u32(len(texs))
            b.ref(at + 8, b.words([kind for kind, _ in texs]))
            b.ref(at + 12, b.words([index for _, index in texs]))
            b.data[at + 16:at + 20] = _u32(len(bindings))
            b.ref(at + 20, b.words([name for name, _, _ in bindings]))
            b.ref(at + 24, b.words([kind for _, kind, _ in bindings]))
            b.ref(at + 28, b.words([index for _, _, index in bindings]))
    names = d.get("constant_names", [])
    name_words = b.words([0] * len(names))
    b.ref(header + 0x30, name_words)
    for i, name in enumerate(names):
        b.ref(name_words + 4 * i, b.put(name.encode("ascii") + b"\0"))
    b.data[0x34:0x38] = _u32(len(textures))
    tex_words = b.words([0] * len(textures))
    b.ref(header + 0x38, tex_words)
    for i, t in enumerate(textures):
        reference_or_id(tex_words + 4 * i, t)
    b.data[0x3C:0x40] = _u32(len(colors))
    b.data[0x44:0x48] = _u32(len(colors))
    b.ref(header + 0x40, b.words(colors))
    b.ref(header + 0x48, b.put(b"".join(struct.pack("<4f", *v) for v in d.get("vectors", []))))
    out = b.finish()
    return out[:8] + _u32(len(out) - 1) + out[12:]
