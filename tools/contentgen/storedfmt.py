"""Model files in their stored form (archive stream 0), from the same
descriptions as modelfmt.py, and the bloated form the client is to make of
them, worked out here on our own: the key-list codes, packed unit vectors,
run-coded texture coordinates, the sequence lists of a lineage and the sound
events bound to them.

Stored chunks: 3000 geometry, 3001 skeleton, 3002 collision shapes, 3003
texture paths, 3004 sound paths, 3005 lineage list, 3006 (kept whole), 3007
sight planes, 3008 material file names, 3009 event model names, and for
container type 5 the UI images 4003 and 4010. Every number little-endian.

Geoset descriptions are modelfmt's; the stored form packs each normal into
two u16 words (a = x, b = y and the sign of z in bit 15) and codes texture
coordinates as runs of integer parts and 16-bit fractions, so the bloated
vertices hold the decoded values (in single precision), not the described ones.

Written from the documented formats only; it shares nothing with the client's
code, which it exists to test.
"""
import math
import struct

import modelfmt
from le import single
from modelfmt import FVF_GROUP, FVF_NORMAL, FVF_POSITION, FVF_TEX0, container, f32, i32, string_list, u8, u16, u32

STORED_GEOMETRY, STORED_SKELETON, STORED_SHAPES, STORED_TEXTURES = 3000, 3001, 3002, 3003
STORED_SOUNDS, STORED_LINEAGE, STORED_3006, STORED_SIGHT = 3004, 3005, 3006, 3007
STORED_MATERIALS, STORED_SKELETON_NAMES = 3008, 3009
CHUNK_4009, UI_IMAGE, UI_IMAGE2 = 4009, 4003, 4010
SOUND_WITHOUT_SEQUENCE = 0xD3BDF2C9

# Geometry build flags of the stored header.
G_GROUP_INDEX, G_LIGHTS, G_PARTICLES, G_GEOSETS, G_COLLISION = 0x1, 0x2, 0x4, 0x8, 0x10
G_CLOTHS, G_LIGHT_ANIMS, G_LIGHTNING, G_VIS_LISTS, G_STREAKS, G_MESHES = 0x20, 0x40, 0x80, 0x100, 0x200, 0x400
# Skeleton build flags.
S_ATTACH, S_BONES, S_TEX_ANIMS, S_COLOR, S_VIS, S_ACTIONS, S_SOUNDS = 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200
S_SCALE, S_FLOAT, S_VEC4, S_BYTE, S_DEFORMERS, S_EVENTS = 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000


# Codes.

def signed_delta(diff):
    """A 16-bit difference (wrapping) as one to three bytes: bit 6 of the first byte subtracts."""
    diff &= 0xFFFF
    sign, mag = (0, diff) if diff < 0x8000 else (0x40, 0x10000 - diff)
    if mag < 0x40:
        return bytes([sign | mag])
    if mag < 0x2000:
        return bytes([0x80 | sign | (mag & 0x3F), mag >> 6])
    return bytes([0x80 | sign | (mag & 0x3F), 0x80 | ((mag >> 6) & 0x7F), mag >> 13])


def delta_delta(times):
    """Non-decreasing u32 times, each the difference from 2 * last - the one before; bit 6 adds."""
    out = bytearray()
    last1 = last2 = 0
    for t in times:
        d = (t - (2 * last1 - last2)) & 0xFFFFFFFF
        sign, mag = (0x40, d) if d < 0x80000000 else (0, 0x100000000 - d)
        groups = [mag & 0x3F, (mag >> 6) & 0x7F, (mag >> 13) & 0x7F, (mag >> 20) & 0x7F, mag >> 27]
        used = 1
        for k in range(4, 0, -1):
            if groups[k]:
                used = k + 1
                break
        data = [groups[0] | sign] + groups[1:used]
        for k in range(used - 1):
            data[k] |= 0x80
        out += bytes(data)
        last2, last1 = last1, t
    return bytes(out)


def euler_keys(keys):
    """Rotation keys [(time, (a0, a1, a2))], angles as 16-bit words: the times, then the angle differences."""
    out = bytearray(delta_delta([t for t, _ in keys]))
    previous = (0, 0, 0)
    for _, angles in keys:
        for a, p in zip(angles, previous):
            out += signed_delta(a - p)
        previous = angles
    return bytes(out)


def euler_quaternion(angles):
    """The unit quaternion (x, y, z, w) of three angle words, on the w >= 0 side (a check in double)."""
    c, s = [], []
    for a in angles:
        r = a * (2 * math.pi / 65535) - math.pi
        c.append(math.cos(r))
        s.append(math.sin(r))
    x = [[1, 0, 0], [0, c[0], s[0]], [0, -s[0], c[0]]]
    y = [[c[1], 0, -s[1]], [0, 1, 0], [s[1], 0, c[1]]]
    z = [[c[2], s[2], 0], [-s[2], c[2], 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    m = mul(mul(x, y), z)
    w = math.sqrt(max(0.0, 1 + m[0][0] + m[1][1] + m[2][2])) / 2
    if w > 1e-3:
        q = ((m[1][2] - m[2][1]) / (4 * w), (m[2][0] - m[0][2]) / (4 * w), (m[0][1] - m[1][0]) / (4 * w), w)
    else:
        raise ValueError("pick angles away from a half turn")
    return q


def pack_unit(n):
    x, y, z = n
    a = round((x + 1) * 65535 / 2)
    b = round((y + 1) * 32767 / 2) | (0x8000 if z < 0 else 0)
    return a, b


def unpack_unit(a, b):
    """As the client decodes it, in single precision."""
    x = single(single(a * single(2 / 65535)) - 1)
    y = single(single((b & 0x7FFF) * single(2 / 32767)) - 1)
    q = min(single(single(x * x) + single(y * y)), 1.0)
    z = single(math.sqrt(single(1 - q)))
    return x, y, -z if b & 0x8000 else z


def split_coord(v):
    whole = math.floor(v)
    frac = round((v - whole) * 65535)
    if frac == 65535:
        whole, frac = whole, 65535
    return whole, frac


def coord_value(whole, frac):
    return single(whole + frac * single(1 / 65535))


def runs(values):
    """Run lengths and integer parts of a sequence of integer parts."""
    lengths, parts = [], []
    for v in values:
        if parts and parts[-1] == v and lengths[-1] < 0xFFFF:
            lengths[-1] += 1
        else:
            parts.append(v)
            lengths.append(1)
    return lengths, parts


# Geometry.

def _tex_sets(fvf):
    return bin(fvf & 0xFF0).count("1")


def stored_geoset(g, flags=0):
    """The stored form of a modelfmt geoset; flags: 0x2 / 0x4 no level 1 / 2, 0x20 kept in the head."""
    vertices, indices = g["vertices"], g["lods"][0]
    sets = _tex_sets(g["fvf"])
    group_counts = [0] * len(g["groups"])
    for v in vertices:
        group_counts[v.get("group", 0)] += 1
    items = g.get("items", [])
    head = [flags | g.get("stored_flags", 0), g.get("mtl", 0), len(indices), len(vertices), sets, len(g["groups"]),
            len(g["bones"]), len(items)]
    out = bytearray(b"".join(u32(w) for w in head))
    out += b"".join(u16(i) for i in indices)
    out += b"".join(f32(*v["pos"]) for v in vertices)
    out += b"".join(u16(a) + u16(b) for a, b in (pack_unit(v.get("normal", (0, 0, -1))) for v in vertices))
    pairs = [split_coord(c) for s in range(sets) for v in vertices for c in v["uv"][s]]
    u_runs, u_parts = runs([p[0] for p in pairs[0::2]])
    v_runs, v_parts = runs([p[0] for p in pairs[1::2]])
    out += u16(len(u_runs)) + u16(len(v_runs))
    out += b"".join(u16(n) for n in u_runs + v_runs)
    out += b"".join(struct.pack("<h", n) for n in u_parts + v_parts)
    out += b"".join(u16(f) for _, f in pairs)
    out += b"".join(u16(n) for n in group_counts)
    out += b"".join(u8(n) for n in g["groups"]) + b"".join(u8(b) for b in g["bones"])
    out += b"".join(items)
    return bytes(out)


def bloated_geoset(g, group_index=False):
    """The geoset the client makes of stored_geoset(g) without reduced levels: a normal always, the decoded
    normals and texture coordinates, a group index with header bit 0x1 or more than one group."""
    sets = _tex_sets(g["fvf"])
    fvf = FVF_POSITION | FVF_NORMAL | (g["fvf"] & 0xFF0)
    if group_index or len(g["groups"]) > 1:
        fvf |= FVF_GROUP
    vertices = []
    for v in g["vertices"]:
        uv = [tuple(coord_value(*split_coord(c)) for c in v["uv"][s]) for s in range(sets)]
        vertices.append({"pos": v["pos"], "group": v.get("group", 0),
                         "normal": unpack_unit(*pack_unit(v.get("normal", (0, 0, -1)))), "uv": uv})
    full = g["lods"][0]
    return dict(g, fvf=fvf, vertices=vertices, lods=[full, full, full],
                flags=1 if g.get("stored_flags", 0) & 0x20 else 0)


def _counted(records):
    return u32(len(records)) + b"".join(records)


def geometry_build_flags(d):
    """The stored header's section bits, over the description's own build flags."""
    build = d.get("build_flags", 0)
    for key, bit in [("lights", G_LIGHTS), ("light_anims", G_LIGHT_ANIMS), ("stored_cloths", G_CLOTHS),
                     ("lightning", G_LIGHTNING), ("geosets", G_GEOSETS), ("collision", G_COLLISION),
                     ("meshes", G_MESHES), ("streaks", G_STREAKS), ("vis_lists", G_VIS_LISTS),
                     ("clouds", G_PARTICLES)]:
        if d.get(key):
            build |= bit
    return build


def stored_geometry(d):
    """d: a modelfmt geometry description; 'meshes' are the records of the 0x400 section; 'light_anims' raw
    records; 'lod_errors' the two reduction errors. Cloths are given stored ('stored_cloths': (count, bytes))."""
    parts = modelfmt.geometry_parts(d)
    lights, lightning = d.get("lights", []), d.get("lightning", [])
    streaks, systems = d.get("streaks", []), d.get("streak_systems", [])
    clouds, emitters, extras = d.get("clouds", []), d.get("emitters", []), d.get("extras", [])
    geosets, layers, vis_lists = d.get("geosets", []), d.get("collision", []), d.get("vis_lists", [])
    meshes, light_anims = d.get("meshes", []), d.get("light_anims", [])
    cloths = d.get("stored_cloths")
    build = geometry_build_flags(d)
    header = (u32(modelfmt.VERSION) + u32(0) + u32(build) + u32(d.get("skel_signature", 0)) +
              u32(d.get("vis_signature", 0)) + u32(0) + u8(len(d.get("layered", []))) + u8(len(d.get("binary", []))) +
              u16(parts["consts"]) + u8(parts["layered_layers"]) + u8(parts["binary_layers"]) +
              u16(parts["transforms"]) + u32(d.get("tex_source_flag", 0)) + u32(d.get("class_flags", 0)) +
              f32(*d.get("lod_errors", (0, 0))))
    assert len(header) == 48
    out = bytearray(header)
    if lights:
        out += u32(len(lights)) + parts["lights"]
    if light_anims:
        out += _counted(light_anims)
    out += parts["layered"] + parts["binary"]
    if cloths:
        count, data = cloths
        out += u32(len(data)) + u32(count) + data
    if lightning:
        sources = sum(len(s["sources"]) for s in lightning)
        targets = sum(len(s["targets"]) for s in lightning)
        out += u32(len(lightning)) + u32(sources) + u32(targets) + parts["lightning"]
    if geosets:
        out += u32(len(geosets)) + b"".join(stored_geoset(g) for g in geosets)
    if layers:
        out += u32(len(layers)) + parts["collision"]
    if meshes:
        out += u32(len(meshes)) + modelfmt.mesh_records(meshes)
    if streaks:
        out += u32(len(streaks)) + u32(len(systems)) + parts["streaks"]
    if vis_lists:
        out += u32(len(vis_lists)) + parts["vis_lists"]
    if clouds:
        out += u32(len(parts["particles"])) + u32(len(clouds)) + u32(len(emitters)) + u32(len(extras))
        out += parts["particles"]
    return bytes(out)


def bloated_geometry(d):
    """The modelfmt description of what the client makes of stored_geometry(d) (no cloths, no reduction)."""
    group_index = bool(d.get("build_flags", 0) & G_GROUP_INDEX)
    return dict(d, geosets=[bloated_geoset(g, group_index) for g in d.get("geosets", [])],
                build_flags=geometry_build_flags(d))


def stored_cloth(c):
    """The stored record of a modelfmt cloth description (plus 'bend' and 'soft_locks': [(vertex, byte)])."""
    soft = c.get("soft_locks", [])
    out = bytearray(u32(len(c["groups"])) + u32(len(c["bones"])) + u32(c["mtl"]) + u8(c["flags"]) +
                    f32(c.get("weight", 1.0)) + u8(c.get("rigidness", 4)) + u8(c.get("bend", 0)) + u8(c["sets"]) + u16(len(c["vertices"])) + u32(len(c["indices"])) +
                    u16(c["locked"]) + u8(len(c["attachments"])) + u16(len(soft)))
    assert len(out) == 0x1F
    out += modelfmt.cloth_arrays(c)
    out += b"".join(u16(v) + u8(w) for v, w in soft)
    return bytes(out)


# Skeleton.

def _stored_track(keys):
    """Translation or scale keys [(time, (x, y, z))]: coded times, then the values."""
    return delta_delta([t for t, _ in keys]) + b"".join(f32(*v) for _, v in keys)


def skeleton_build_flags(d):
    """The stored header's section bits, over the description's own build flags."""
    build = d.get("build_flags", 0)
    for key, bit in [("attach_points", S_ATTACH), ("bones", S_BONES), ("actions", S_ACTIONS),
                     ("deformers", S_DEFORMERS), ("sounds", S_SOUNDS), ("sound_map", S_SOUNDS),
                     ("color_tracks", S_COLOR), ("tex_anims", S_TEX_ANIMS), ("float_tracks", S_FLOAT),
                     ("byte_tracks", S_BYTE), ("vec4_tracks", S_VEC4), ("events", S_EVENTS), ("vis_tracks", S_VIS),
                     ("scale_tracks", S_SCALE)]:
        if d.get(key):
            build |= bit
    return build


def stored_skeleton(d):
    """d: a modelfmt skeleton description whose rotation keys are [(time, (a0, a1, a2))] angle words;
    'sounds' are stored sound records (time, sequence id, offset, path index, volume, (x, y, z)); 'wide_sounds'
    stores them at 21 bytes; 'pop_count' the levels left after the bones."""
    parts = modelfmt.skeleton_parts(d)
    bones, sequences = d["bones"], d["sequences"]
    points, actions, deformers = d.get("attach_points", []), d.get("actions", []), d.get("deformers", [])
    sounds, sound_map = d.get("sounds", []), d.get("sound_map", [])
    colour, tex_anims = d.get("color_tracks", []), d.get("tex_anims", [])
    floats, bytes_, vec4s = d.get("float_tracks", []), d.get("byte_tracks", []), d.get("vec4_tracks", [])
    events, vis, scales = d.get("events", []), d.get("vis_tracks", []), d.get("scale_tracks", [])
    build = skeleton_build_flags(d)
    header = (u32(modelfmt.VERSION) + u32(0) + u32(build) + u32(d.get("model_signature", 0)) +
              u32(d.get("vis_signature", 0)) + u32(len(d.get("bounds", []))) + u32(len(sequences)) +
              u32(d.get("class_flags", 0)) + f32(d.get("impostor_distance", 0)) + u32(d.get("link_key", 0)) +
              f32(d.get("scale_factor", 0)))
    assert len(header) == 44
    out = bytearray(header)
    out += parts["bounds"]
    if points:
        out += u32(len(points)) + parts["attach_points"]
    if bones:
        out += u32(len(bones)) + i32(d.get("pop_count", modelfmt._levels_left(bones)))
        for (rest, flags, (translations, rotations, scale_keys)) in bones:
            out += f32(*rest) + u32(flags) + u16(len(translations)) + u16(len(rotations)) + u16(len(scale_keys))
            out += _stored_track(translations) + euler_keys(rotations) + _stored_track(scale_keys)
    if actions:
        out += u32(len(actions)) + b"".join(i32(t) for t, _ in actions) + b"".join(u8(i) for _, i in actions)
    for s in sequences:
        out += (u32(s["id"]) + u32(s["start"]) + u32(s["end"]) + u8(s.get("first", 0)) + u8(s.get("end_action", 0)) +
                f32(s.get("value", 1)) + u32(s.get("loop", 0)))
    if deformers:
        out += u32(len(deformers)) + parts["deformers"]
    if sounds or sound_map:
        wide = d.get("wide_sounds", False)
        out += u32(len(sounds) | (0x10000 if wide else 0)) + u32(len(sound_map))
        for time, seq, offset, path, volume, pos in sounds:
            out += i32(time) + u32(seq) + (u16(offset) if wide else u8(offset)) + u8(path) + f32(volume)
            out += struct.pack("<hhh", *pos)
        out += parts["sound_map"]
    if colour:
        out += u32(len(colour)) + parts["color_tracks"]
    if tex_anims:
        out += u32(len(tex_anims)) + u32(d.get("tex_anim_word", 0))
        for offset, flags, anim_hash, (translations, scale_keys) in tex_anims:
            out += f32(*offset) + u32(flags) + u32(anim_hash) + u16(len(translations)) + u16(len(scale_keys))
            out += _stored_track(translations) + _stored_track(scale_keys)
    for items, name in [(floats, "float_tracks"), (bytes_, "byte_tracks"), (vec4s, "vec4_tracks")]:
        if items:
            out += u32(len(items)) + parts[name]
    if events:
        out += u32(len(events)) + b"".join(u32(t) for t, _, _ in events)
        out += b"".join(u8(k) for _, k, _ in events) + b"".join(u8(i) for _, _, i in events)
    if vis:
        out += u32(len(vis)) + parts["vis_tracks"]
    if scales:
        out += u32(len(scales)) + parts["scale_tracks"]
    return bytes(out)


def bind_sounds(sounds, sequence_ids):
    """The bloated sound events of stored sound records against sequence ids in order: (index, time, path,
    volume, pos), sorted by index then time; records of no sequence are left out."""
    events = []
    for time, seq, offset, path, volume, pos in sounds:
        first = next((i for i, s in enumerate(sequence_ids) if s >= seq), len(sequence_ids))
        index = first + offset
        if index < len(sequence_ids) and sequence_ids[index] == seq:
            events.append((index, time, path, volume, pos))
        elif seq == SOUND_WITHOUT_SEQUENCE:
            events.append((0x10000, 0, path, volume, pos))
    return sorted(events, key=lambda e: (e[0], e[1]))


def bloated_skeleton(d):
    """The modelfmt description of what the client makes of stored_skeleton(d) without a lineage."""
    out = dict(d)
    bones = []
    for rest, flags, (translations, rotations, scale_keys) in d["bones"]:
        quats = [(t, euler_quaternion(a)) for t, a in rotations]
        bones.append((rest, flags, (translations, quats, scale_keys)))
    out["bones"] = bones
    out["sound_defs"] = bind_sounds(d.get("sounds", []), [s["id"] for s in d["sequences"]])
    out["build_flags"] = skeleton_build_flags(d)
    return out


def merge_lineage(files):
    """files: the lineage's skeleton descriptions in lineage order (the model's own first), each with its
    'actions' and 'sequences'. The merged sequences (with 'lineage' set) and actions: by id, the earliest
    file's sequences win, their actions renumbered into one list."""
    infos = []
    for position, f in enumerate(files):
        for s in f["sequences"]:
            if not s.get("lineage", 0):
                infos.append((s["id"], position, s))
    infos.sort(key=lambda i: (i[0], i[1]))
    kept = []
    for seq_id, position, s in infos:
        winner = next(p for i, p, _ in infos if i == seq_id)
        if position == winner:
            kept.append((position, s))
    sequences, times, ids = [], [], []
    total = 0
    for position, s in kept:
        first, end = s.get("first", 0), s.get("end_action", 0)
        sequences.append(dict(s, lineage=position, first=total, end_action=total + end - first))
        total += end - first
        times += [t for t, _ in files[position]["actions"][first:end]]
        ids += [i for _, i in files[position]["actions"][first:end]]
    return sequences, list(zip(times, ids))


# Files.

def stored_file(d, kind=modelfmt.CONTAINER_TYPE):
    """d: {geometry, skeleton, textures, sounds, materials, skeleton_names, lineage (names), chunk_3006 (bytes
    after the version word), shapes, sight, ui_images}."""
    def listed(key, chunk_id):
        return (chunk_id, u32(1) + string_list(d[key]) if d.get(key) else b"")
    chunks = [(STORED_GEOMETRY, stored_geometry(d["geometry"]) if "geometry" in d else b""),
              (STORED_SKELETON, stored_skeleton(d["skeleton"]) if "skeleton" in d else b""),
              listed("textures", STORED_TEXTURES), listed("sounds", STORED_SOUNDS),
              listed("materials", STORED_MATERIALS), listed("skeleton_names", STORED_SKELETON_NAMES),
              listed("lineage", STORED_LINEAGE),
              (STORED_3006, u32(1) + d["chunk_3006"] if "chunk_3006" in d else b""),
              (STORED_SHAPES, u32(2) + u32(len(d["shapes"])) + b"".join(d["shapes"]) if d.get("shapes") else b""),
              (STORED_SIGHT, u32(1) + u32(len(d["sight"])) +
               b"".join(u32(kind_) + u32(len(planes)) + b"".join(f32(*p) for p in planes)
                        for kind_, planes in d["sight"]) if d.get("sight") else b"")]
    for chunk_id, data in d.get("ui_images", []):
        chunks.append((chunk_id, data))
    return container(chunks, kind)


def bloated_file(d, kind=modelfmt.CONTAINER_TYPE, lineage_names=()):
    """The bloated stream of stored_file(d), chunks in the order the client writes them."""
    chunks = []
    if "geometry" in d:
        chunks.append((modelfmt.GEOMETRY, modelfmt.geometry_chunk(bloated_geometry(d["geometry"]))))
    for key, chunk_id in [("textures", modelfmt.TEXTURES), ("sounds", modelfmt.SOUNDS),
                          ("materials", modelfmt.MATERIAL_NAMES), ("skeleton_names", modelfmt.SKELETON_NAMES)]:
        chunks.append((chunk_id, string_list(d[key]) if d.get(key) else b""))
    chunks.append((CHUNK_4009, u32(1) + d["chunk_3006"] if "chunk_3006" in d else b""))
    if "skeleton" in d:
        chunks.append((modelfmt.SKELETON, modelfmt.skeleton_chunk(bloated_skeleton(d["skeleton"]))))
    if lineage_names:
        chunks.append((modelfmt.LINEAGE, string_list(list(lineage_names))))
    return container(chunks, kind)


def bloated_collision(d):
    """The collision container the client makes of stored_file(d)."""
    geometry, skeleton = d.get("geometry", {}), d.get("skeleton", {})
    return modelfmt.collision_file({
        "geometry_flags": geometry.get("class_flags", 0), "skeleton_flags": skeleton.get("class_flags", 0),
        "shapes": d.get("shapes", []), "cylinders": skeleton.get("bounds", []), "sight": d.get("sight", [])})
