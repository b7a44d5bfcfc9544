"""The map's environment chunk, written from the documented format, and the
blend of its records at a point by a second implementation of the rules, for
the tests' known answers. Nothing here is shared with the client.

An environment is eight value tables (clouds, post, fog, light, name, sky,
water, wind), a global record, region records, tags and region polygons.
Entries are given in their stored form (bytes and integers, file-name indices);
decode() gives the values the client must read from them.
"""
import math
import struct

from le import single, u8, u16, u32, i32, f32

MAGIC = 0x92991030
VERSION = 16
NO_NAME = 0xFFFF
GLOBAL = 0xFFFF
TWO_PI = single(6.2831855)
HALF_PI = single(1.5707964)

GROUPS = ("clouds", "post", "fog", "light", "name", "sky", "water", "wind")
GROUP_BITS = {"clouds": 0x1, "post": 0x2, "fog": 0x4, "light": 0x8, "name": 0x20, "sky": 0x40,
              "water": 0x80, "wind": 0x100}
# The groups the blend weighs, and the fields of each it weighs by position.
BLENDED = {
    "post": ("bloom", "saturation", "tintAmount", "tintColor"),
    "fog": ("color", "fogStart", "fogEnd", "hazeStart", "hazeEnd"),
    "light": ("ambientColor", "ambientIntensity", "sunColor", "sunIntensity"),
    "sky": ("domeScale", "hazeOffset", "hazeHeight", "scroll1", "scroll2", "sunSize"),
    "water": ("amplitude", "noiseScale", "secondScale", "noiseSpeed", "patternScale", "patternSpeed", "fresnel",
              "specularIntensity", "specularSpread", "absorption", "color"),
    "wind": ("azimuth", "elevation", "gust", "speed"),
}
COLOR3 = {"tintColor", "color", "ambientColor", "sunColor"}  # but the water's colours have four bytes
WATER_FLOATS = ("level", "amplitude", "noiseScale", "secondScale", "noiseSpeed", "patternScale", "patternSpeed",
                "fresnel", "specularIntensity", "specularSpread")


def frac(v):
    return single(v / 256)


def angle(v):
    return single(single(v * TWO_PI) / 256)


def bgr(color):
    """A stored colour (blue, green, red bytes) as three floats."""
    return [float(c) for c in color]


def bgra(word):
    return [float(word >> (8 * i) & 0xFF) for i in range(4)]


class Env:
    def __init__(self):
        # Stored entries, one list per table.
        self.clouds = []    # (opacity, fade band, height, tiling, scroll, name)
        self.post = []      # (bloom, saturation, tint amount, (b, g, r))
        self.fog = []       # ((b, g, r), fog start, fog end, haze start, haze end)
        self.light = []     # ((b, g, r) ambient, ambient intensity, (b, g, r) sun, sun intensity)
        self.name = []      # (name,)
        self.sky = []       # (dome scale, (ramp, second, third, sun) names, haze height, scroll 1, scroll 2,
                            #  sun size, haze offset)
        self.water = []     # (kind, flags, ten floats, absorption, colour, pattern, perturbation)
        self.wind = []      # (azimuth, elevation, gust, speed)
        self.global_indices = (0,) * 8
        self.sun_angle = 32
        self.regions = []   # (eight indices, x, y, inner, outer)
        self.tags = []      # (tag, record index or GLOBAL, flags)
        self.polygons = []  # (region index, [(x, y)])
        self.names = []     # the part's file names

    # -- writing ---------------------------------------------------------------

    def entry(self, table, e, minor):
        if table == "clouds":
            return bytes([e[0], e[1]]) + u32(e[2]) + bytes([e[3], e[4]]) + u16(e[5])
        if table == "post":
            return bytes([e[0], e[1], e[2]]) + bytes(e[3])
        if table == "fog":
            return bytes(e[0]) + u32(e[1]) + u32(e[2]) + i32(e[3]) + i32(e[4])
        if table == "light":
            return bytes(e[0]) + u8(e[1]) + bytes(e[2]) + u8(e[3])
        if table == "name":
            return u16(e[0])
        if table == "sky":
            ramp, second, third, sun = e[1]
            out = u8(e[0]) + u16(ramp) + u16(second) + u16(third) + u16(sun) + u8(e[2]) + u16(e[3]) + u16(e[4])
            out += u8(e[5])
            if minor >= 1:
                out += u8(e[6])
            return out
        if table == "water":
            return u8(e[0]) + u32(e[1]) + f32(*e[2]) + u32(e[3]) + u32(e[4]) + u16(e[5]) + u16(e[6])
        return bytes(e)  # wind

    def chunk(self, minor=1, polygons=True, end=True):
        out = bytearray(u32(MAGIC) + u32(VERSION | minor << 16))
        for tag, table in enumerate(GROUPS):
            entries = getattr(self, table)
            out += u8(tag) + u16(len(entries))
            for e in entries:
                out += self.entry(table, e, minor)
        out += u8(8) + b"".join(u16(i) for i in self.global_indices) + u8(self.sun_angle)
        out += u8(9) + u16(len(self.regions))
        for indices, x, y, inner, outer in self.regions:
            out += b"".join(u16(i) for i in indices) + i32(x) + i32(y) + u32(inner) + u32(outer)
        out += u8(11) + u16(len(self.tags))
        for tag, index, flags in self.tags:
            out += u16(tag) + u16(index) + u8(flags)
        if polygons and self.polygons:
            out += u8(12) + u16(len(self.polygons))
            for index, points in self.polygons:
                out += u8(len(points)) + u16(index)
                for x, y in points:
                    out += f32(x, y)
        if end:
            out += u8(255)
        return bytes(out)

    # -- the values the client reads ------------------------------------------

    def file_name(self, index):
        return None if index == NO_NAME else self.names[index]

    def decode(self, indices, sun_angle, minor=1):
        """A record's values from its eight indices."""
        c, p, f, l, n, s, w, wi = (getattr(self, g)[i] for g, i in zip(GROUPS, indices))
        v = {}
        v["clouds"] = {"opacity": frac(c[0]), "fadeBand": frac(c[1]), "height": single(float(c[2])),
                       "tiling": single(1 + single(c[3] * 15) / 256), "scrollSpeed": frac(c[4]),
                       "texture": self.file_name(c[5])}
        v["post"] = {"bloom": frac(p[0]), "saturation": frac(p[1]), "tintAmount": frac(p[2]), "tintColor": bgr(p[3])}
        v["fog"] = {"color": bgr(f[0]), "fogStart": single(float(f[1])), "fogEnd": single(float(f[2])),
                    "hazeStart": single(float(f[3])), "hazeEnd": single(float(f[4]))}
        v["light"] = {"ambientColor": bgr(l[0]), "ambientIntensity": frac(l[1]), "sunColor": bgr(l[2]),
                      "sunIntensity": frac(l[3]), "sunAngle": angle(sun_angle)}
        v["name"] = self.file_name(n[0])
        ramp, second, third, sun = s[1]
        v["sky"] = {"domeScale": frac(s[0]), "hazeOffset": frac(s[6]) if minor >= 1 else 0.0,
                    "hazeHeight": frac(s[2]), "layers": [self.file_name(i) for i in (ramp, second, third)],
                    "scroll1": single(single(s[3] / 32768) - 1), "scroll2": single(single(s[4] / 32768) - 1),
                    "sunSize": frac(s[5]), "sunTexture": self.file_name(sun)}
        water = {"kind": w[0], "flags": w[1] & 7}
        for name, value in zip(WATER_FLOATS, w[2]):
            water[name] = single(value)
        water.update({"absorption": bgra(w[3]), "color": bgra(w[4]), "pattern": self.file_name(w[5]),
                      "perturbation": self.file_name(w[6])})
        v["water"] = water
        elevation = angle(wi[1])
        if elevation > HALF_PI:
            elevation = single(elevation - TWO_PI)
        v["wind"] = {"azimuth": angle(wi[0]), "elevation": elevation, "gust": frac(wi[2]),
                     "speed": single(single(wi[3] * 1000) / 256)}
        v["groups"] = sum(GROUP_BITS[g] for g, i in zip(GROUPS, indices) if i)
        return v

    def records(self):
        """The global record's values and each region's: values, centre,
        squared radii, polygon and tag flags."""
        glob = self.decode(self.global_indices, self.sun_angle)
        glob["groups"] = 0xFFFFFFFF
        regions = []
        for i, (indices, x, y, inner, outer) in enumerate(self.regions):
            r = {"values": self.decode(indices, self.sun_angle), "centre": (float(x), float(y)),
                 "inner2": single(single(inner) * single(inner)), "outer2": single(single(outer) * single(outer)),
                 "polygon": [], "flags": 0}
            regions.append(r)
        for index, points in self.polygons:
            regions[index]["polygon"] += [(single(px), single(py)) for px, py in points]
        for r in regions:
            if r["polygon"]:
                pts = r["polygon"]
                cx = sum(p[0] for p in pts) / len(pts)
                cy = sum(p[1] for p in pts) / len(pts)
                r["centre"] = (cx, cy)
                r["outer2"] = max((px - cx) ** 2 + (py - cy) ** 2 for px, py in pts)
        for tag, index, flags in self.tags:
            if index != GLOBAL:
                regions[index]["flags"] = flags & 1
        return glob, regions


# -- the blend ---------------------------------------------------------------

def inside(p, polygon):
    """Non-zero winding count, the polygon closed by its first point."""
    winding = 0
    for i, a in enumerate(polygon):
        b = polygon[(i + 1) % len(polygon)]
        cross = (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1])
        if a[1] <= p[1] < b[1] and cross > 0:
            winding += 1
        elif b[1] <= p[1] < a[1] and cross < 0:
            winding -= 1
    return winding != 0


def dist2_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    ex, ey = p[0] - a[0] - t * dx, p[1] - a[1] - t * dy
    return ex * ex + ey * ey


def weight(region, x, y):
    """None where the region does not apply."""
    if not region["polygon"]:
        cx, cy = region["centre"]
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if d2 > region["outer2"]:
            return None
        if d2 <= region["inner2"]:
            return 1.0
        return (region["outer2"] - d2) / (region["outer2"] - region["inner2"])
    pts = region["polygon"]
    if not inside((x, y), pts):
        return None
    if region["inner2"] == 0:
        return 1.0
    nearest = min(dist2_segment((x, y), pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts)))
    return min(1.0, nearest / region["inner2"])


def blend(env, x, y):
    """The values the update hands on at (x, y), and the cloud and sky
    selections as {record index (-1 the global record): weight}."""
    glob, regions = env.records()
    result = {g: dict(glob[g]) if isinstance(glob[g], dict) else glob[g] for g in glob}
    sums = {g: {f: None for f in fields} for g, fields in BLENDED.items()}
    group_weight = {g: 0.0 for g in BLENDED}
    picks = {"clouds": (-1.0, glob), "sky": (-1.0, glob), "water": (-1.0, glob)}
    clouds, sky = {}, {}
    total = 0.0
    for i, r in enumerate(regions):
        w = weight(r, x, y)
        if w is None or r["flags"]:
            continue
        v = r["values"]
        for g in picks:
            if w > picks[g][0] and v["groups"] & GROUP_BITS[g]:
                picks[g] = (w, v)
        key = i if v["groups"] & GROUP_BITS["clouds"] else -1
        clouds[key] = clouds.get(key, 0.0) + w
        key = i if v["groups"] & GROUP_BITS["sky"] else -1
        sky[key] = sky.get(key, 0.0) + w
        total += w
        for g, fields in BLENDED.items():
            source = v if v["groups"] & GROUP_BITS[g] else glob
            for f in fields:
                value = source[g][f]
                add = [w * c for c in value] if isinstance(value, list) else w * value
                prev = sums[g][f]
                sums[g][f] = add if prev is None else ([a + b for a, b in zip(prev, add)] if isinstance(add, list)
                                                      else prev + add)
            group_weight[g] += w
    if total < 1:
        clouds[-1] = clouds.get(-1, 0.0) + 1 - total
        sky[-1] = sky.get(-1, 0.0) + 1 - total
    else:
        clouds = {k: v / total for k, v in clouds.items()}
        sky = {k: v / total for k, v in sky.items()}
    for g, fields in BLENDED.items():
        a = group_weight[g]
        for f in fields:
            value = glob[g][f]
            s = sums[g][f]
            if s is None:
                s = [0.0] * len(value) if isinstance(value, list) else 0.0
            if a < 1:
                s = [c + (1 - a) * gv for c, gv in zip(s, value)] if isinstance(value, list) else s + (1 - a) * value
            div = 1.0 if a < 1 else a
            result[g][f] = [c / div for c in s] if isinstance(s, list) else s / div
    result["clouds"] = dict(picks["clouds"][1]["clouds"])
    result["sky"]["sunTexture"] = picks["sky"][1]["sky"]["sunTexture"]
    water = picks["water"][1]["water"]
    for f in ("kind", "flags", "level"):
        result["water"][f] = water[f]
    result["water"]["pattern"] = water["pattern"] or glob["water"]["pattern"]
    result["water"]["perturbation"] = water["perturbation"] or glob["water"]["perturbation"]
    return result, clouds, sky


def write_blend(out, env, points):
    """The blend at each point as text: 'at x y', then 'group.field value...'
    and 'name group.field text' lines, 'select clouds|sky index weight' lines
    and 'end'. Colours are floats before rounding (blue, green, red[, alpha])."""
    for x, y in points:
        result, clouds, sky = blend(env, x, y)
        out.write("at %r %r\n" % (float(x), float(y)))
        for g in ("clouds", "post", "fog", "light", "sky", "water", "wind"):
            for f, value in result[g].items():
                if f in ("texture", "layers", "sunTexture", "pattern", "perturbation"):
                    names = value if f == "layers" else [value]
                    for k, n in enumerate(names):
                        label = "%s.%s%s" % (g, f, k if f == "layers" else "")
                        out.write("name %s %s\n" % (label, n if n else "-"))
                    continue
                values = value if isinstance(value, list) else [value]
                out.write("%s.%s %s\n" % (g, f, " ".join(repr(float(c)) for c in values)))
        for label, selection in (("clouds", clouds), ("sky", sky)):
            for index, w in sorted(selection.items()):
                out.write("select %s %d %r\n" % (label, index, w))
        out.write("end\n")
