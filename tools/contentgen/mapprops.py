"""The test map's props and ground cover, and what its path build must make
of them with the collision barriers (mapgen writes both).

The deck: one prop, a box 400 units square turned a quarter, whose model's
collision outlines wall its footprint off the ground with one side a portal
up to its top (plane 1, seeded in the middle) and back. The stones: a zone
of ground cover whose layers of levels 2 to 4 place two models with collision
radii, the path's obstacles. The models are written as files beside the map.
With the wall (mapgen --wall): a red box standing on the ground west of the
middle, 600 long north to south, whose one sight solid stops the camera's line.
"""
import collfmt
import propsfmt
import zonesfmt
from le import single
from modelfmt import FVF_DIFFUSE, FVF_POSITION, model_file
from models import coloured_box
from propsfmt import LAST, SEED, Prop
from zonespop import Population

DECK_MODEL = "deck.mdl"
DECK_POSITION = (2400.0, -1100.0)
DECK_HALF, DECK_TOP = 200, -150
DECK_RADIUS = 290.0
DECK_ID = 1234  # the gadget client's name for it
WALL_MODEL = "wall.mdl"
WALL_POSITION = (-1500.0, -1500.0)
WALL_HALF = (20, 300)  # x, y
WALL_TOP = -300
WALL_SIGHT_KIND = 3  # the collision container's kind of the solids flagged 4, which stop the camera


def _point(plane, flags, portal, target, x, y, z):
    return (plane, flags, portal, target, float(x), float(y), float(z))


def deck_outlines():
    """The footprint on the ground (its north side, which the quarter turn makes
    the east, a portal to plane 1) and the top (plane 1: a seed, then the same
    square from the portal's side on, the portal back to the ground)."""
    h, top = DECK_HALF, DECK_TOP
    ground = [_point(0, 0, 0, 0, -h, -h, 0), _point(0, 0, 0, 0, h, -h, 0), _point(0, 0, 1, 1, h, h, 0),
              _point(0, 0, 0, 0, -h, h, 0), _point(0, LAST, 0, 0, -h, -h, 0)]
    deck = [_point(1, SEED, 0, 0, 0, 0, top), _point(1, 0, 1, 0, -h, h, top), _point(1, 0, 0, 0, h, h, top),
            _point(1, 0, 0, 0, h, -h, top), _point(1, 0, 0, 0, -h, -h, top), _point(1, LAST, 0, 0, -h, h, top)]
    return ground + deck


def solid(boxes, collision):
    """A model of boxes (corners, a colour a face), each a geoset of vertex
    colours, with its collision data in the file."""
    geosets = []
    for corners, colours in boxes:
        vertices, indices = coloured_box(corners, colours)
        geosets.append({"lods": [indices] * 3, "fvf": FVF_POSITION | FVF_DIFFUSE, "vertices": vertices,
                        "groups": [1], "bones": [0]})
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],  # no texture: the diffuse colour
            "geosets": geosets,
        },
        "skeleton": {"bones": [((0, 0, 0), 0, ([], [], []))], "sequences": [{"id": 1, "start": 0, "end": 100000}]},
        "collision": collision,
    })


def deck_model():
    """The box stands a little inside its collision outline, where the path's walls rise."""
    s = DECK_HALF - 10
    return solid([((-s, -s, DECK_TOP, s, s, 0), [0xFFC08040, 0xFF604020, 0xFFA06030, 0xFFA06030, 0xFF805028,
                                                 0xFF805028])],
                 {"shapes": [propsfmt.shape_bytes(p) for p in deck_outlines()],
                   "cylinders": [(0, DECK_RADIUS, -DECK_TOP, 0.0)]})


def box_planes(x0, y0, z0, x1, y1, z1):
    """The six planes of a box (nx, ny, nz, d), inside where n.q + d <= 0."""
    return [(1, 0, 0, -x1), (-1, 0, 0, x0), (0, 1, 0, -y1), (0, -1, 0, y0), (0, 0, 1, -z1), (0, 0, -1, z0)]


def wall_model():
    hx, hy = WALL_HALF
    corners = (-hx, -hy, WALL_TOP, hx, hy, 0)
    return solid([(corners, [0xFFFF2020] * 6)], {"sight": [(WALL_SIGHT_KIND, box_planes(*corners))]})


# Ground-cover models: name, half size of the box, collision cylinders (kind,
# radius, height, offset).
STONES = [("stone.mdl", 12, [(0, 40.0, 30.0, 0.0), (1, 20.0, 30.0, 0.0)]),
          ("boulder.mdl", 30, [(0, 100.0, 80.0, 0.0), (1, 45.0, 80.0, 0.0)])]
# Stand anywhere: no height test, any tile (0x201).
ANYWHERE = 0x201


def stone_models():
    out = []
    for name, half, cylinders in STONES:
        height = cylinders[-1][2]
        out.append((name, solid([((-half, -half, -height, half, half, 0), [0xFF909098] * 6)],
                                {"cylinders": cylinders})))
    return out


def zone_definitions():
    """A definition whose only layer (level 1) places nothing, and the stones."""
    bare = [zonesfmt.Layer(12.0, [(1.0, 0, "bare.mdl")], density=0.0)]
    stones = [zonesfmt.Layer(30.0, [(1.0, ANYWHERE, "stone.mdl")], radius=30.0, density=0.9, scale=0.4),
              zonesfmt.Layer(60.0, [(0.5, ANYWHERE, "stone.mdl"), (1.0, ANYWHERE, "boulder.mdl")], radius=60.0,
                             density=0.9),
              zonesfmt.Layer(100.0, [(1.0, ANYWHERE, "boulder.mdl")], radius=100.0, density=0.9)]
    return [{"id": 1, "name": "bare", "layers": bare}, {"id": 2, "name": "stones", "layers": stones}]


def zones():
    """The bare zone over the middle, the stones' south of the barriers; clockwise."""
    return [zonesfmt.Zone(1, 9, 32768, [(-1500.5, 1200.25), (1300.75, 1100.5), (900.5, -1400.25),
                                        (-1200.25, -1000.5)]),
            zonesfmt.Zone(2, 131, 32768, [(1700.5, -2450.25), (2700.75, -2450.5), (2700.25, -2900.75),
                                         (1700.25, -2900.5)])]


def props(ground_height, wall=False, scenery=()):
    """The stripped and bloated props chunks, the bloated chunk's collision
    records, its pathable list (the prop of each plane) and the models' names.
    scenery: more props on the ground, (model name, radius, x, y, heading,
    scale code) each."""
    x, y = DECK_POSITION
    placed = [Prop(0, (x, y, float(ground_height(x, y))), angles=(0, 0, 64))]
    names = [DECK_MODEL]
    models = {0: (deck_outlines(), DECK_RADIUS)}
    if wall:
        x, y = WALL_POSITION
        placed.append(Prop(1, (x, y, float(ground_height(x, y)))))
        names.append(WALL_MODEL)
    for name, radius, x, y, heading, scale_code in scenery:
        if name not in names:
            names.append(name)
            models[names.index(name)] = ([], radius)
        placed.append(Prop(names.index(name), (x, y, float(ground_height(x, y))), angles=(0, 0, heading),
                           scale_code=scale_code))
    ids = [(DECK_ID, 0)]
    bloated, records, pathable, _ = propsfmt.bloat_chunk(placed, models, ids=ids)
    return propsfmt.strip_chunk(placed, ids=ids), bloated, records, pathable, names


def obstacles(map_rect, zones):
    """The ground cover's placements of levels 2 to 4 with a collision radius, as
    x, y, radius: zones are (zone, mask rectangle, mask bytes, definition)."""
    radii = {name: next(r for kind, r, _, _ in cylinders if kind == 1) for name, _, cylinders in STONES}
    population = Population(map_rect, zones, radii, {}).run()
    return [(px, py, r) for _, px, py, _, _, _, r, _, level in population.placements if level >= 2 and r]


def write_expected(f, barriers, records, pathable, obstacle_list):
    """What the path build must keep, one a line:
      wall x0 y0 x1 y1           a wall of the ground, both ways
      door x0 y0 x1 y1 left|right  a barrier stretch the search crosses from one side
                                 only: closed from the side named, seen along x0 y0 to x1 y1
      portal plane other x0 y0 x1 y1  a link of plane to plane other
      deck plane prop x0 y0 x1 y1 ...  a prop's walkable surface, its outline
      obstacle x y radius"""
    for barrier in barriers:
        for (x0, y0, flags), (x1, y1, _) in zip(barrier, barrier[1:]):
            if flags & collfmt.BLOCK_LEFT:
                f.write("door %r %r %r %r left\n" % (float(x0), float(y0), float(x1), float(y1)))
            elif flags & collfmt.BLOCK_RIGHT:
                f.write("door %r %r %r %r right\n" % (float(x0), float(y0), float(x1), float(y1)))
            else:
                f.write("wall %r %r %r %r\n" % (float(x0), float(y0), float(x1), float(y1)))
    outlines = {}
    for a, b in zip(records, records[1:]):
        if a[4] & (SEED | LAST):
            continue
        if a[4] & propsfmt.PORTAL:
            f.write("portal %d %d %r %r %r %r\n" % (a[3], a[6], a[0], a[1], b[0], b[1]))
        elif a[3] == 0:
            f.write("wall %r %r %r %r\n" % (a[0], a[1], b[0], b[1]))
        outlines.setdefault(a[3], []).append((a[0], a[1]))
    for plane, corners in sorted(outlines.items()):
        if plane:
            f.write("deck %d %d %s\n" % (plane, pathable[plane], " ".join("%r %r" % c for c in corners)))
    for x, y, r in obstacle_list:
        f.write("obstacle %r %r %r\n" % (single(x), single(y), single(r)))

