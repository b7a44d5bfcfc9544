"""The test map's environment, placed lights and collision barriers, and what
the client must make of them (mapgen writes both)."""
import envfmt as e
from collfmt import collision_chunk
from lightfmt import light_values, lights_chunk

N = e.NO_NAME
NAMES = ["sky/ramp.tga", "sky/second.tga", "sky/third.tga", "sky/sun.tga", "sky/clouds.tga", "water/pattern.tga",
         "water/perturb.tga", "extra.txt"]
# Where the tests put the camera's target and compare the blend: outside
# every region, two regions at full weight, partial weights, a polygon with
# and without its fade, overlapping partial weights.
POINTS = [(2500, -2500), (1000, 1000), (1000, 2000), (-1000, -1000), (-500, -500), (0, 0), (-1500, 1500),
          (-1950, 1500), (-1990, 1990)]
LIGHTS = [(100, 200, -300, 50, 500, (10, 20, 30), 200),
          (-1000, 0, -50, 0, 0x80000000, (255, 255, 255), 128),
          (0, 0, 0, 10, 20, (1, 2, 3), 0)]
# South-east of the middle: a wall from south to north, a stretch the search
# crosses only from the east (flag 1, closed to its left, seen from south to
# north) and a level wall. A vertex of flag 1 or 2 opens a pair of portal
# points that the next vertex closes, even the first of the next barrier; the
# pair opened at the very last vertex stays open.
BARRIERS = [[(1000, -2600, 0), (1000, -1400, 2)], [(1500, -2600, 1), (1500, -1800, 0)],
            [(2000, -2300, 0), (2600, -2300, 2)]]


def environment():
    env = e.Env()
    env.names = NAMES
    env.clouds = [(255, 0, 1600, 51, 128, N), (200, 64, 2000, 128, 64, 4)]
    env.post = [(0, 255, 0, (255, 255, 255)), (128, 64, 32, (10, 20, 30))]
    env.fog = [((128, 128, 96), 5000, 15000, -1000, -1000), ((200, 100, 50), 1000, 9000, -500, -2500)]
    env.light = [((255, 200, 200), 179, (128, 255, 255), 204), ((20, 40, 60), 64, (60, 80, 100), 230)]
    env.name = [(N,), (7,)]
    env.sky = [(255, (0, N, N, N), 0, 32768, 32768, 0, 0), (128, (0, 1, 2, 3), 77, 49152, 16384, 51, 100)]
    env.water = [(1, 7, [0, 1, 1, 1, 1, 1, 1, 0.5, 0, 0.5], 0xC080B0D0, 0x60808080, N, N),
                 (2, 0x0D, [120.5, 2.5, 0.25, 0.75, 1.5, 3.0, 0.125, 0.7, 0.9, 0.2], 0x40102030, 0x80506070, 5, 6)]
    env.wind = [(0, 0, 0, 0), (64, 192, 0, 128)]
    env.global_indices = (0,) * 8
    env.sun_angle = 32
    env.regions = [((1,) * 8, 1000, 1000, 500, 1500),
                   ((0, 0, 1, 0, 0, 0, 0, 0), -1000, -1000, 0, 2000),
                   ((0, 0, 0, 1, 0, 0, 0, 0), 0, 0, 200, 0),
                   ((0, 0, 1, 0, 0, 0, 0, 0), 0, 0, 3000, 3000),
                   ((0,) * 8, 1000, 1000, 800, 900)]
    env.tags = [(5, 0, 0), (7, 3, 1), (9, e.GLOBAL, 0)]
    env.polygons = [(2, [(-2000, 1000), (-1000, 1000)]), (2, [(-1000, 2000), (-2000, 2000)])]
    return env


def chunks():
    """The environment chunk, its names, the lights and the collision chunk."""
    return environment().chunk(), NAMES, lights_chunk(LIGHTS), collision_chunk(BARRIERS)


def write_expected(out_dir):
    import os
    with open(os.path.join(out_dir, "env-blend.txt"), "w") as f:
        e.write_blend(f, environment(), POINTS)
    with open(os.path.join(out_dir, "lights.txt"), "w") as f:
        for light in LIGHTS:
            f.write(" ".join(repr(v) if isinstance(v, float) else str(v) for v in light_values(light)) + "\n")
