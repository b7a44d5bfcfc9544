"""A second implementation of the ground-cover population, written from the
documented procedure for the tests' judge: the instances of every cell of
every level of a map on flat ground (the client's default terrain: heights
-100, tile type 0, no light map), in single precision where the client
decides by it. Zones here are convex, so the outline test with a margin is
"inside and no closer than the margin to any edge's line".
"""
import math

from le import single as f

LEVELS = 5
SLOTS = [(f(0.6), f(0.8)), (f(0.8), f(0.2)), (f(0.4), f(0.4)), (f(0.0), f(0.6)), (f(0.2), f(0.0))]
# The noise table's first row: tests place noise patterns only where the
# lattice rows sampled are row 0 with no weight on the next.
NOISE_ROW0 = [f(v) for v in (0.061, 0.504, 0.029, 0.645, 0.937, 0.645, 0.623, 0.255, 0.415, 0.02, 0.283, 0.015,
                              0.83, 0.497, 0.9, 0.386)]
BASE_RANGE = (1920, 4416, 7296, 12288, 15360)
FADE_LENGTHS = (500, 1000, 2000)
GROUND = -100.0
TWO_PI = f(6.2831855)

NO_HEIGHT_TEST, NO_EXPORT, ORIENT_NORMAL, STEEP_ONLY, GENTLE_ONLY, ORIENT_PARTLY = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20
AT_SURFACE, BELOW_SURFACE, DEEP, ANY_TILE, MARKED_TILE, SCALE_DOWN = 0x40, 0x80, 0x100, 0x200, 0x400, 0x800


class Stream:
    """The minimal standard generator with its seed-0 default and its 2^31 correction."""

    def __init__(self, seed):
        self.state = seed or 0x075BD924

    def next(self):
        s = self.state
        t = (48271 * s - (s // 44488) * 0x7FFFFFFF) & 0xFFFFFFFF
        if t & 0x80000000:
            t = (t + 0x80000000) & 0xFFFFFFFF
        self.state = t or 0x075BD924
        return self.state

    def float(self):
        return f(f(self.next()) * (1.0 / 2147483648.0))


def level_of(spacing):
    for level in range(LEVELS):
        if spacing < f(f(96 << level) * f(0.1)):
            return level
    return LEVELS - 1


def noise_row0(x, factor):
    fx = f(x * factor)
    i = math.floor(fx)
    t = f(fx - i)
    a, b = NOISE_ROW0[i & 15], NOISE_ROW0[(i + 1) & 15]
    return f(a + f(f(b - a) * t))


def pattern_factor(pattern, stream, x, y):
    if pattern == 0:
        return stream.float()
    if pattern == 4:
        return 1.0
    assert y == 0, "the noise rows past the first are the client's own"
    n = noise_row0(x, f(0.5))
    if pattern == 1:
        return f(n + noise_row0(x, f(0.125)))
    return f((2.0 if pattern == 2 else f(2.5)) * n)


def mask_value(rect, data, mx, my):
    x0, y0, x1, y1 = rect
    cell = (my - y0) * (x1 - x0) + (mx - x0)
    return (data[cell // 4] >> (6 - 2 * (cell % 4))) & 3


def coverage(rect, data, level, x, y):
    if level:
        n = 1 << (level - 1)
        cx0, cy0, cx1, cy1 = x * n, y * n, (x + 1) * n, (y + 1) * n
    else:
        cx0, cy0 = x >> 1, y >> 1
        cx1, cy1 = cx0 + 1, cy0 + 1
    a, b, c, d = max(cx0, rect[0]), max(cy0, rect[1]), min(cx1, rect[2]), min(cy1, rect[3])
    if a >= c or b >= d:
        return 0
    seen3 = False
    for my in range(b, d):
        for mx in range(a, c):
            v = mask_value(rect, data, mx, my)
            if v == 1:
                return 1
            seen3 = seen3 or v == 3
    if not seen3:
        return 0
    return 1 if (a, b, c, d) != (cx0, cy0, cx1, cy1) else 3


def inside_with_margin(outline, p, g):
    n = len(outline)
    for i in range(n):
        (ax, ay), (bx, by) = outline[i], outline[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        side = (p[0] - ax) * dy - (p[1] - ay) * dx  # the inside is > 0
        if side <= 0 or side * side < g * g * (dx * dx + dy * dy):
            return False
    return True


def terrain_accepts(p, map_rect, surface, flags):
    if not (map_rect[0] <= p[0] < map_rect[2] and map_rect[1] <= p[1] < map_rect[3]):
        return False
    if flags & MARKED_TILE:
        return False
    if not flags & NO_HEIGHT_TEST:
        if flags & DEEP:
            if GROUND < surface + 120:
                return False
        elif flags & (AT_SURFACE | BELOW_SURFACE):
            if GROUND < surface:
                return False
        elif GROUND > surface - 16:
            return False
    # Flat ground: nothing is steeper than about 30 degrees.
    return not flags & STEEP_ONLY


class Prop:
    def __init__(self, layer, model, flags, x, y, z, forward, up, scale):
        self.layer, self.model, self.flags = layer, model, flags
        self.x, self.y, self.z, self.forward, self.up, self.scale = x, y, z, forward, up, scale


def orient(flags, angle):
    c, s = math.cos(angle), math.sin(angle)
    if flags & (ORIENT_NORMAL | ORIENT_PARTLY):
        # Normal (0, 0, -1): the side n x d is (sin a, -cos a, 0), c = side x n.
        return (s, -c, 0.0), (0.0, 0.0, -1.0)
    return (c, s, 0.0), (0.0, 0.0, -1.0)


class Population:
    """zones: [(zonesfmt.Zone, mask rect, mask bytes, definition or None)];
    radii: {model name: collision radius}; textures: {model name: number}."""

    def __init__(self, map_rect, zones, radii, textures, detail=1):
        self.map_rect, self.zones, self.radii, self.textures, self.detail = map_rect, zones, radii, textures, detail
        self.bounds = [tuple(round(e / (96 << level)) for e in map_rect) for level in range(LEVELS)]
        self.cells = {}  # (level, x, y) -> [(slot, Prop)] in slot order
        self.placements = []

    def fade_start(self, level, fade):
        rng = self.detail * (3840 if level == 0 and self.detail >= 2 else BASE_RANGE[level])
        faded = rng - (FADE_LENGTHS[fade] if fade < 3 else 1000)
        return max(faded, rng / 2)

    def run(self):
        for level in range(LEVELS - 1, -1, -1):
            cs = 96 << level
            b = self.bounds[level]
            cells = set()
            for z, rect, data, d in self.zones:
                if d is None:
                    continue
                x0 = max(b[0], math.floor(min(x for x, _ in z.vertices) / cs))
                x1 = min(b[2], math.floor(max(x for x, _ in z.vertices) / cs) + 1)
                y0 = max(b[1], math.floor(min(y for _, y in z.vertices) / cs))
                y1 = min(b[3], math.floor(max(y for _, y in z.vertices) / cs) + 1)
                cells.update((x, y) for x in range(x0, x1) for y in range(y0, y1))
            for x, y in sorted(cells):
                self.cell(level, x, y)
        return self

    def too_near(self, prop, p, g):
        reach = f(g + prop.layer.radius)
        dx, dy = f(p[0] - prop.x), f(p[1] - prop.y)
        return f(reach * reach) > f(f(dx * dx) + f(dy * dy))

    def slot_prop(self, level, x, y, slot):
        for k, prop in self.cells.get((level, x, y), []):
            if k == slot:
                return prop
        return None

    def overlaps(self, p, g, level, x, y):
        for m in range(level + 1, LEVELS):
            quadrant = (x & 1) + 2 * (y & 1)
            x, y = x >> 1, y >> 1
            for _, prop in self.cells.get((m, x, y), []):
                if self.too_near(prop, p, g):
                    return True
            b = self.bounds[m]
            neighbour = None
            if quadrant == 1 and y > b[1]:
                neighbour = self.slot_prop(m, x, y - 1, 0)
            elif quadrant == 0 and x > b[0]:
                neighbour = self.slot_prop(m, x - 1, y, 1)
            if neighbour and self.too_near(neighbour, p, g):
                return True
        return False

    def cell(self, level, x, y):
        entries = []
        for z, rect, data, d in self.zones:
            if d is None or rect is None:
                continue
            kind = coverage(rect, data, level, x, y)
            if kind:
                entries += [(z, layer, kind) for layer in d["layers"]
                            if level_of(layer.spacing) == level and layer.models]
        cs = f(96 << level)
        made = {}
        for z, layer, kind in entries:
            seed = (((((x << 4) ^ y) << 8 ^ level) << 12) ^ z.seed) & 0xFFFFFFFF
            stream = Stream(seed)
            g = f(layer.spacing)
            jitter = f(f(f(0.4) * cs) - f(2 * g))
            for k in range(5):
                if k in made:
                    continue
                u = pattern_factor(layer.pattern, stream, x ^ z.seed, y ^ z.seed)
                if layer.pattern != 4 and u > 1:
                    continue
                if stream.float() > f(f(layer.density) * u):
                    continue
                if layer.pattern == 4:
                    jx = jy = jitter
                else:
                    jx = f(stream.float() * jitter)
                    jy = f(stream.float() * jitter)
                px = f(f(f(f(cs * x) + f(cs * SLOTS[k][0])) + g) + jx)
                py = f(f(f(f(cs * y) + f(cs * SLOTS[k][1])) + g) + jy)
                if kind != 3 and not inside_with_margin(z.vertices, (px, py), g):
                    continue
                if level < LEVELS - 1 and self.overlaps((px, py), g, level, x, y):
                    continue
                r = stream.float()
                model = next((i for i, (w, _, _) in enumerate(layer.models) if r <= f(w)), len(layer.models) - 1)
                _, flags, name = layer.models[model]
                surface = float(round(z.height()))
                if not terrain_accepts((px, py), self.map_rect, surface, flags):
                    continue
                height = surface if flags & AT_SURFACE else GROUND
                forward, up = orient(flags, f(stream.float() * TWO_PI))
                scale = 1.0
                if level and layer.scale:
                    r = stream.float()
                    spread = f(r - 1) if flags & SCALE_DOWN else f(f(2 * r) - 1)
                    scale = f(round(f(f(f(f(layer.scale) * spread) + 1) * 250)) * f(0.004))
                made[k] = Prop(layer, name, flags, px, py, height, forward, up, scale)
                if not flags & NO_EXPORT:
                    self.placements.append((name, px, py, height, forward, up, f(scale * self.radii.get(name, 0.0)),
                                            scale, level))
        if made:
            self.cells[(level, x, y)] = sorted(made.items())
