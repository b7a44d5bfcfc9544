"""Model files in their bloated form, from a description: a chunk container
('ffwk', type 2) with the geometry (4000), skeleton (4001), texture paths (4005),
sound paths (4006), lineage (4008), material file names (4013) and event model
names (4014) chunks; and the collision container (type 2) with class flags
(4012), collision shapes (4004), bounding cylinders (4007) and sight planes (4011).
All numbers little-endian, nothing padded.

Layout choices where the format leaves one open:
- Attach point (24 bytes): u32 key, u32 bone index, f32 x, y, z (the point's
  offset from the bone), u32 visibility track (1-based, 0 none: a combined
  model lists the point among the objects the track switches).
- Cloth attachment (36 bytes): u32 bone index, u32 collider type (0 cylinder,
  1 plane, 2 sphere), f32 point x, y, z, f32 vector x, y, z, f32 radius.
- Cloth block head: f32 weight at 13 (the wind is divided by it, gravity
  multiplied), byte rigidness at 17 (the constraint passes of a step, 1..31).
- Streak system (84 bytes): u32 flags (low 3 bits the emitter kind, 0x8 the
  colour track on the sequence's time), u32 streak, u32 attach points of edge
  A and edge B, f32 x, y, z directions of A and of B (the edges' velocities,
  turned with A's attach point), 28 bytes 0, f32 lifetime, drop period and
  texture scale, u32 colour-track hash.
- Particle emitter (80 bytes): f32 x, y, z and u32 bone at 0 (the emitter's
  place, which a combined model gives an attach point of its own), the u32
  attach point at 16 (its low byte the sort key), u32 kind at 20.

Written from the documented formats only; it shares nothing with the client's
loader, which it exists to test.
"""
import struct

from le import u8, u16, u32, i32, f32

CONTAINER_TYPE = 2
VERSION = 38

GEOMETRY, SKELETON = 4000, 4001
SHAPES, TEXTURES, SOUNDS, CYLINDERS, LINEAGE = 4004, 4005, 4006, 4007, 4008
SIGHT_PLANES, CLASS_FLAGS, MATERIAL_NAMES, SKELETON_NAMES = 4011, 4012, 4013, 4014

# Model vertex formats: position 0x1, group 0x2, normal 0x4, diffuse 0x8, texture set i 0x10 << i.
FVF_POSITION, FVF_GROUP, FVF_NORMAL, FVF_DIFFUSE, FVF_TEX0 = 0x1, 0x2, 0x4, 0x8, 0x10


def container(chunks, kind=CONTAINER_TYPE):
    """chunks: [(id, bytes)] in order; empty chunks are left out."""
    out = bytearray(b"ffwk" + u8(kind))
    for chunk_id, data in chunks:
        if data:
            out += u32(chunk_id) + u32(len(data)) + data
    return bytes(out)


def string_list(strings):
    out = bytearray(u32(len(strings)))
    for s in strings:
        out += (s + "\0").encode("utf-16-le")
    return bytes(out)


def vertex_size(fvf):
    size = 12 if fvf & FVF_POSITION else 0
    size += 4 if fvf & FVF_GROUP else 0
    size += 12 if fvf & FVF_NORMAL else 0
    size += 4 if fvf & FVF_DIFFUSE else 0
    size += 8 * bin(fvf & 0xFF0).count("1")
    return size


def vertex_bytes(fvf, v):
    """v: dict with pos, group, normal, diffuse, uv (list of (u, v))."""
    out = bytearray(f32(*v["pos"]))
    if fvf & FVF_GROUP:
        out += u32(v.get("group", 0))
    if fvf & FVF_NORMAL:
        out += f32(*v.get("normal", (0, 0, -1)))
    if fvf & FVF_DIFFUSE:
        out += u32(v.get("diffuse", 0xFFFFFFFF))
    for u, w in v.get("uv", [])[:bin(fvf & 0xFF0).count("1")]:
        out += f32(u, w)
    return bytes(out)


# Geometry chunk.

def _layered_materials(mtls, tex_source_flag):
    """mtls: [{flags, sort, anim_hash, shader, layers: [{flags, coord, hash, op, path, source}]}]."""
    layers = [layer for m in mtls for layer in m["layers"]]
    out = bytearray()
    for m in mtls:
        out += (u8(m.get("flags", 0)) + u8(m.get("sort", 0)) + u32(m.get("anim_hash", 0)) +
                u8(m.get("shader", 0)) + u8(len(m["layers"])))
    out += b"".join(u16(layer.get("flags", 0)) for layer in layers)
    out += b"".join(struct.pack("<b", layer.get("coord", 0)) for layer in layers)
    out += b"".join(u32(layer.get("hash", 0)) for layer in layers)
    out += b"".join(u8(layer.get("op", 0)) for layer in layers)
    out += b"".join(u8(layer.get("path", 0)) for layer in layers)
    if tex_source_flag:
        out += b"".join(u8(layer.get("source", 0)) for layer in layers)
    return bytes(out), len(layers)


def _binary_materials(mtls, tex_source_flag):
    """mtls: [{flags, name, anim_hash, layers: [{flags, path, source}], consts: [(flags, hash, name)],
    transforms: [(flags, hash)]}]."""
    layers = [layer for m in mtls for layer in m["layers"]]
    consts = [c for m in mtls for c in m["consts"]]
    transforms = [t for m in mtls for t in m["transforms"]]
    out = bytearray()
    for m in mtls:
        out += (u8(m.get("flags", 0)) + u8(m.get("name", 0)) + u32(m.get("anim_hash", 0)) + u8(len(m["layers"])) +
                u8(len(m["consts"])) + u8(len(m["transforms"])))
    out += b"".join(u16(layer.get("flags", 0)) for layer in layers)
    out += b"".join(u8(layer.get("path", 0)) for layer in layers)
    if tex_source_flag:
        out += b"".join(u8(layer.get("source", 0)) for layer in layers)
    out += b"".join(u32(c[0]) for c in consts) + b"".join(u32(c[1]) for c in consts)
    out += b"".join(c[2].encode("ascii") + b"\0" for c in consts)
    out += b"".join(u32(t[0]) for t in transforms) + b"".join(u32(t[1]) for t in transforms)
    return bytes(out), len(layers), len(consts), len(transforms)


def _geoset(g):
    """g: {mtl, flags, lods: [i0 list, i1 list, i2 list], fvf, vertices, groups, bones, items}."""
    lods = g["lods"]
    counts = [len(lod) for lod in lods]
    out = bytearray(u32(g.get("mtl", 0) | g.get("flags", 0) << 16))
    out += u32(counts[0]) + u32(counts[1]) + u32(counts[2])
    out += u32(len(g["vertices"])) + u32(g["fvf"]) + u32(len(g["groups"])) + u32(len(g["bones"]))
    out += u32(len(g.get("items", [])))
    out += b"".join(u16(i) for i in lods[0])
    if counts[1] != counts[0]:
        out += b"".join(u16(i) for i in lods[1])
    if counts[2] != counts[1]:
        out += b"".join(u16(i) for i in lods[2])
    out += b"".join(vertex_bytes(g["fvf"], v) for v in g["vertices"])
    out += b"".join(u32(n) for n in g["groups"]) + b"".join(u32(b) for b in g["bones"])
    out += b"".join(item for item in g.get("items", []))
    return bytes(out)


def cloth_arrays(c):
    """The arrays a cloth block carries in both its forms, after its head."""
    out = bytearray(b"".join(u32(n) for n in c["groups"]) + b"".join(u32(b) for b in c["bones"]))
    out += b"".join(u32(n) for n in c["values"])
    for pos, uvs in c["vertices"]:
        out += f32(*pos) + b"".join(f32(*uv) for uv in uvs)
    out += b"".join(u16(i) for i in c["indices"])
    for bone, kind, point, vector, radius in c["attachments"]:
        out += u32(bone) + u32(kind) + f32(*point) + f32(*vector) + f32(radius)
    return bytes(out)


def _cloth(c):
    """A full cloth block: c = {groups, bones, mtl, flags, sets, vertices: [(pos, uvs)], indices, locked,
    values, attachments: [(bone, type, point, vector, radius)], render_edges: [(a, b, rest)]}; static only."""
    v = len(c["vertices"])
    head = (u32(len(c["groups"])) + u32(len(c["bones"])) + u32(c["mtl"]) + u8(c["flags"] | 0x02) +
            f32(c.get("weight", 1.0)) + u8(c.get("rigidness", 4)) + u8(0) + u8(c["sets"]) + u16(v) + u32(len(c["indices"])) + u32(c["locked"]) +
            u32(len(c["attachments"])) + u16(0) + u16(len(c["render_edges"])) + u16(0) + u16(0) + u32(0))
    assert len(head) == 46
    out = bytearray(head)
    out += cloth_arrays(c)
    out += b"".join(u16(a) + u16(b) for a, b, _ in c["render_edges"])
    out += b"".join(f32(rest) for _, _, rest in c["render_edges"])
    return bytes(out)


def _light_anim(a):
    """a = {light (1-based), colors: [(seconds, (r, g, b))], intensity, near, far: [(seconds, value)]}; key
    times in seconds."""
    colors = a.get("colors", [])
    floats = [a.get(name, []) for name in ("intensity", "near", "far")]
    out = bytearray(u32(a["light"]) + u32(0) + u32(len(colors)) + b"".join(u32(len(k)) for k in floats))
    out += b"".join(f32(t) for t, _ in colors) + b"".join(bytes(rgb) for _, rgb in colors)
    for keys in floats:
        out += b"".join(f32(t) for t, _ in keys) + b"".join(f32(v) for _, v in keys)
    return bytes(out)


def geometry_parts(d):
    """The geometry chunk's sections by name (without the header), and the counts its header takes."""
    tsf = d.get("tex_source_flag", 0)
    layered, layered_layers = _layered_materials(d.get("layered", []), tsf)
    binary, binary_layers, consts, transforms = _binary_materials(d.get("binary", []), tsf)
    lights, light_anims = d.get("lights", []), d.get("light_anims", [])
    clouds, emitters, extras = d.get("clouds", []), d.get("emitters", []), d.get("extras", [])
    cloths, lightning = d.get("cloths", []), d.get("lightning", [])
    streaks, systems = d.get("streaks", []), d.get("streak_systems", [])
    layers, vis_lists = d.get("collision", []), d.get("vis_lists", [])
    parts = {"layered_layers": layered_layers, "binary_layers": binary_layers, "consts": consts,
             "transforms": transforms, "layered": layered, "binary": binary}
    parts["lights"] = b"".join(u8(kind) + bytes(rgb) + f32(intensity, near, far) + bytes(12)
                               for kind, rgb, intensity, near, far in lights)
    parts["lights"] += b"".join(_light_anim(a) for a in light_anims)
    parts["cloths"] = b"".join(_cloth(c) for c in cloths)
    out = bytearray()
    for system in lightning:
        out += (u32(system["flags"]) + u32(system["mtl"]) + f32(*system["lifetime"], system["flicker"]) +
                u32(system["segments"]) + f32(*system["params"]) + u32(len(system["sources"])) +
                u32(len(system["targets"])))
    for system in lightning:
        for kind, period, radius, mask in system["sources"]:
            out += u32(0) + u32(kind) + f32(period, radius) + u32(0) + u32(mask)
    for system in lightning:
        for kind, radius in system["targets"]:
            out += u32(0) + u32(kind) + f32(radius) + u32(0)
    parts["lightning"] = bytes(out)
    parts["geosets"] = b"".join(_geoset(g) for g in d.get("geosets", []))
    out = bytearray()
    for layer in layers:
        out += u32(len(layer["indices"])) + u32(len(layer["positions"]))
        out += b"".join(u16(i) for i in layer["indices"])
        out += b"".join(f32(*p) for p in layer["positions"])
    parts["collision"] = bytes(out)
    out = bytearray()
    for mtl, bone in streaks:
        out += u32(0) + u32(mtl) + i32(bone) + u32(0)
    for system in systems:
        kind, streak, life, period, scale, anim_hash = system[:6]
        (point_a, point_b), (dir_a, dir_b) = system[6:8] if len(system) > 6 else ((0, 0), ((0, 0, 0), (0, 0, 0)))
        out += (u32(kind) + u32(streak) + u32(point_a) + u32(point_b) + f32(*dir_a) + f32(*dir_b) + bytes(28) +
                f32(life, period, scale) + u32(anim_hash))
    parts["streaks"] = bytes(out)
    parts["vis_lists"] = b"".join(u32(len(pairs)) + b"".join(u32(k) + u32(i) for k, i in pairs)
                                  for pairs in vis_lists)
    out = bytearray()
    for c in clouds:
        across, down, first, frames, fps = c.get("flipbook", (0, 0, 0, 0, 0.0))
        rec = (u32(c.get("flags", 0)) + i32(c["bone"]) + u32(c["mtl"]) + u32(c.get("scale_hash", 0)) +
               f32(c.get("scale", 1), 0, c.get("drag", 0)) + f32(*c.get("force", (0, 0, 0))) +
               f32(*c.get("accel", (0, 0, 0))) + f32(*c.get("lifetime", (1, 2))) +
               u32(across) + u32(down) + u32(first) + u32(frames) + f32(fps) +
               u32(c["emitters"]) + u32(c.get("extras", 0)))
        assert len(rec) == 88
        out += rec
    for e in emitters:
        rec = (f32(*e.get("place", (0, 0, 0))) + u32(e.get("bone", 0)) + u32(e.get("point", e.get("sort", 0))) +
               u32(e.get("kind", 0)) + f32(e.get("period", 0.1)) +
               f32(*e.get("radius", (1, 2))) + f32(*e.get("velocity", (0, 0, -10))) +
               f32(*e.get("inherit", (0, 0))) + f32(*e.get("outward", (0, 0))) + f32(*e.get("speed", (0, 1))) +
               f32(*e.get("mass", (1, 1))))
        assert len(rec) == 80
        out += rec
    out += b"".join(item16 for item16, _, _ in extras)
    out += b"".join(item4 for _, item4, _ in extras)
    out += b"".join(u32(kind) for _, _, kind in extras)
    parts["particles"] = bytes(out)
    return parts


def geometry_chunk(d):
    parts = geometry_parts(d)
    lights = d.get("lights", [])
    clouds, emitters, extras = d.get("clouds", []), d.get("emitters", []), d.get("extras", [])
    cloths, lightning = d.get("cloths", []), d.get("lightning", [])
    streaks, systems = d.get("streaks", []), d.get("streak_systems", [])
    geosets, layers, vis_lists = d.get("geosets", []), d.get("collision", []), d.get("vis_lists", [])
    build_flags = d.get("build_flags", 0) | (0x20 if cloths else 0) | (0x80 if lightning else 0)

    header = (u32(VERSION) + u32(0) + u32(build_flags) + u32(d.get("skel_signature", 0)) +
              u32(d.get("vis_signature", 0)) + u32(0) + u8(len(d.get("layered", []))) +
              u8(len(d.get("binary", []))) + u16(parts["consts"]) + u8(parts["layered_layers"]) +
              u8(parts["binary_layers"]) + u16(parts["transforms"]) +
              u32(d.get("tex_source_flag", 0)) + u32(d.get("class_flags", 0)) + f32(*d.get("lod_errors", (0, 0))) +
              u8(len(lights)) + u8(len(streaks)) + u8(len(systems)) + u8(0) + u32(len(parts["particles"])) +
              u32(len(clouds)) + u32(len(emitters)) + u32(len(extras)) + u32(len(geosets)) + u32(len(vis_lists)) +
              u16(len(layers)) + u16(len(d.get("meshes", []))) + u16(len(d.get("light_anims", []))) +
              u16(len(lightning)))
    assert len(header) == 84
    out = bytearray(header)
    out += parts["lights"] + parts["layered"] + parts["binary"]
    if cloths:
        out += u32(len(parts["cloths"])) + u32(len(cloths)) + parts["cloths"]
    out += parts["lightning"] + parts["geosets"] + parts["collision"]
    out += mesh_records(d.get("meshes", []))
    out += parts["streaks"] + parts["vis_lists"] + parts["particles"]
    return bytes(out)


def mesh_records(meshes):
    """The records counted at header offset 78, after the collision layers: {u32 word, u32 index count,
    u32 vertex count, the u16 indices, the positions}."""
    return b"".join(u32(m.get("word", 0)) + u32(len(m["indices"])) + u32(len(m["positions"])) +
                    b"".join(u16(i) for i in m["indices"]) + b"".join(f32(*p) for p in m["positions"])
                    for m in meshes)


# Skeleton chunk.

def _track(keys):
    """A key track: the key times (i32 ticks), then the values (f32 each), each array contiguous."""
    return b"".join(i32(t) for t, _ in keys) + b"".join(f32(*v) for _, v in keys)


def _levels_left(bones):
    """The transform levels a walk of the bones leaves pushed: each bone pops the low byte of its
    flags, then pushes one."""
    return sum(1 - (flags & 0xFF) for _, flags, _ in bones)


def skeleton_parts(d):
    """The skeleton chunk's sections that the stored form keeps as they are, by name."""
    bones = d["bones"]
    parts = {}
    parts["bounds"] = b"".join(u32(index) + f32(x, y, z) for index, x, y, z in d.get("bounds", []))
    parts["attach_points"] = b"".join(u32(p[0]) + u32(p[1]) + f32(*p[2]) + u32(p[3] if len(p) > 3 else 0)
                                      for p in d.get("attach_points", []))
    # Bone flags: bits 0-7 levels to pop, 8-12 the attach-point count (at most 30), 13-15 clear.
    assert all(not flags & 0xE000 and (flags >> 8) & 0x1F <= 30 for _, flags, _ in bones)
    parts["bone_heads"] = b"".join(f32(*rest) + u32(flags) for rest, flags, _ in bones)
    vis_tracks = d.get("vis_tracks", [])
    groups = d.get("vis_groups", [0] * len(vis_tracks))
    rests = d.get("vis_rests", [0] * len(vis_tracks))
    parts["vis_tracks"] = b"".join(u32(group) + u32(len(words)) + u32(rest) + b"".join(u32(w) for w in words)
                                   for group, rest, words in zip(groups, rests, vis_tracks))
    parts["deformers"] = b"".join(u32(0) + u32(seq_id) + u32(sub) + u32(len(numbers)) +
                                  b"".join(u32(n) for n in numbers)
                                  for seq_id, sub, numbers in d.get("deformers", []))
    parts["sound_map"] = b"".join(u32(path) + u32(word) + u32(event)
                                  for path, word, event in sorted(d.get("sound_map", []), key=lambda m: m[2]))
    parts["tex_anim_heads"] = b"".join(f32(*offset) + u32(flags) + u32(anim_hash)
                                       for offset, flags, anim_hash, _ in d.get("tex_anims", []))
    parts["color_tracks"] = b"".join(u32(anim_hash) + u32(len(keys)) + b"".join(i32(t) for t, _ in keys) +
                                     b"".join(u32(c) for _, c in keys) for anim_hash, keys in d.get("color_tracks", []))
    parts["scale_tracks"] = b"".join(u32(anim_hash) + u32(len(keys)) + b"".join(f32(t) for t, _ in keys) +
                                     b"".join(f32(v) for _, v in keys) for anim_hash, keys in d.get("scale_tracks", []))
    parts["float_tracks"] = b"".join(u32(anim_hash) + u32(len(keys)) + b"".join(i32(t) for t, _ in keys) +
                                     b"".join(f32(v) for _, v in keys) for anim_hash, keys in d.get("float_tracks", []))
    parts["byte_tracks"] = b"".join(u32(anim_hash) + u32(len(keys)) + b"".join(i32(t) for t, _ in keys) +
                                    b"".join(u8(v) for _, v in keys) for anim_hash, keys in d.get("byte_tracks", []))
    parts["vec4_tracks"] = b"".join(u32(anim_hash) + u32(len(keys)) + b"".join(i32(t) for t, _ in keys) +
                                    b"".join(f32(*v) for _, v in keys) for anim_hash, keys in d.get("vec4_tracks", []))
    return parts


def skeleton_chunk(d):
    parts = skeleton_parts(d)
    bounds, points, bones = d.get("bounds", []), d.get("attach_points", []), d["bones"]
    vis_tracks, actions, sequences = d.get("vis_tracks", []), d.get("actions", []), d["sequences"]
    deformers, sound_defs, sound_map = d.get("deformers", []), d.get("sound_defs", []), d.get("sound_map", [])
    tex_anims, color_tracks = d.get("tex_anims", []), d.get("color_tracks", [])
    scale_tracks, events = d.get("scale_tracks", []), d.get("events", [])
    float_tracks, byte_tracks, vec4_tracks = d.get("float_tracks", []), d.get("byte_tracks", []), d.get("vec4_tracks", [])
    header = (u32(VERSION) + u32(0) + u32(d.get("build_flags", 0)) + u32(d.get("model_signature", 0)) +
              u32(d.get("vis_signature", 0)) + u32(len(bounds)) + u32(len(sequences)) +
              u32(d.get("class_flags", 0)) + f32(d.get("impostor_distance", 0)) + u32(d.get("link_key", 0)) +
              f32(d.get("scale_factor", 0)) + u32(len(bones)) + i32(d.get("pop_count", _levels_left(bones))) +
              u32(len(points)) +
              u32(len(vis_tracks)) + u16(len(actions)) + u16(len(events)) + u32(len(sound_defs)) +
              u32(len(sound_map)) + u32(len(tex_anims)) + u32(d.get("tex_anim_word", 0)) + u16(len(color_tracks)) +
              u16(len(deformers)) +
              u8(len(scale_tracks)) + u8(len(float_tracks)) + u8(len(byte_tracks)) + u8(len(vec4_tracks)))
    assert len(header) == 88
    out = bytearray(header)
    out += parts["bounds"] + parts["attach_points"] + parts["bone_heads"]
    for _, _, keys in bones:
        translations, rotations, scales = keys
        out += u16(len(translations)) + u16(len(rotations)) + u16(len(scales))
        out += _track(translations) + _track(rotations) + _track(scales)
    out += parts["vis_tracks"]
    out += b"".join(i32(t) for t, _ in actions) + b"".join(u8(i) for _, i in actions)
    for s in sequences:
        out += (u8(s.get("lineage", 0)) + u32(s["id"]) + u32(s["start"]) + u32(s["end"]) + u8(s.get("first", 0)) +
                u8(s.get("end_action", 0)) + u32(s.get("loop", 0)) + f32(s.get("value", 1)))
    out += parts["deformers"]
    out += b"".join(u32(seq) for seq, *_ in sound_defs)
    for _, time, path, value, pos in sound_defs:
        out += i32(time) + u32(path) + f32(value) + struct.pack("<hhh", *pos)
    out += parts["sound_map"] + parts["tex_anim_heads"]
    for _, _, _, (translations, scales) in tex_anims:
        out += u16(len(translations)) + u16(len(scales))
        out += _track(translations) + _track(scales)
    out += parts["color_tracks"] + parts["scale_tracks"] + parts["float_tracks"] + parts["byte_tracks"]
    out += parts["vec4_tracks"]
    out += b"".join(u32(t) for t, _, _ in events) + b"".join(u32(k) + u32(i) for _, k, i in events)
    return bytes(out)


def model_file(d):
    """The bloated form of a model file: d = {geometry, skeleton, textures, sounds, lineage, materials,
    skeleton_names, collision}; 'collision' (as collision_file takes it) puts the collision chunks into
    the file itself, as a model file on disk holds them."""
    chunks = [(TEXTURES, string_list(d["textures"]) if d.get("textures") else b""),
              (MATERIAL_NAMES, string_list(d["materials"]) if d.get("materials") else b""),
              (SOUNDS, string_list(d["sounds"]) if d.get("sounds") else b""),
              (LINEAGE, string_list(d["lineage"]) if d.get("lineage") else b""),
              (SKELETON_NAMES, string_list(d["skeleton_names"]) if d.get("skeleton_names") else b"")]
    if "geometry" in d:
        chunks.append((GEOMETRY, geometry_chunk(d["geometry"])))
    if "skeleton" in d:
        chunks.append((SKELETON, skeleton_chunk(d["skeleton"])))
    if "collision" in d:
        chunks += collision_chunks(d["collision"])
    return container(chunks)


def collision_file(d):
    """The collision container: d = {geometry_flags, skeleton_flags, shapes: [16 bytes], cylinders:
    [(index, x, y, z)], sight: [(kind, [(a, b, c, d)])]}."""
    return container(collision_chunks(d))


def path_entry(flags, kind, pos):
    """A collision shape as a path list holds it: flags at byte 1 (0x01 a lone point, 0x02 the end of a
    segment), the kind at byte 2, the position from byte 4."""
    return u8(0) + u8(flags) + u8(kind) + u8(0) + f32(*pos)


def collision_chunks(d):
    chunks = [(CLASS_FLAGS, u32(1) + u32(d.get("geometry_flags", 0)) + u32(d.get("skeleton_flags", 0)))]
    if d.get("shapes"):
        chunks.append((SHAPES, u32(2) + u32(len(d["shapes"])) + b"".join(d["shapes"])))
    if d.get("cylinders"):
        chunks.append((CYLINDERS, u32(1) + u32(len(d["cylinders"])) +
                       b"".join(u32(i) + f32(x, y, z) for i, x, y, z in d["cylinders"])))
    if d.get("sight"):
        chunks.append((SIGHT_PLANES, u32(1) + u32(len(d["sight"])) +
                       b"".join(u32(kind) + u32(len(planes)) + b"".join(f32(*p) for p in planes)
                                for kind, planes in d["sight"])))
    return chunks
