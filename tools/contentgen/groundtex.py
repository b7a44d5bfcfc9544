"""The generated world's ground: its tile textures as plain DDS files
(tilefmt.py), one per texture index of the map's tiles. Grass is the ground
beneath; a sandy path and a darker meadow are laid over it through soft discs,
so that where they meet the grass their edges blend. Each colour drifts a
little in brightness across a tile, so that the ground reads as ground, not
as a flat fill.
"""
import math

from tilefmt import dds, painted_levels


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


# Each texture's colour. The terrain's light brightens what it lights by up
# to about one and a half: these are the colours at a little over half their
# lit brightness, so that sunlit sand stays sand.
GRASS = rgb565(50, 94, 34)
SAND = rgb565(128, 110, 74)
MEADOW = rgb565(32, 68, 25)


def opaque(u, v):
    return 15


def soft_disc(u, v):
    """Opaque within a disc about the middle of the image, fading out toward
    its edges, so that the corner pieces cut from it blend over the ground."""
    d = math.hypot(u - 0.5, v - 0.5)
    return 15 if d < 0.3 else 0 if d > 0.45 else int(round(15 * (0.45 - d) / 0.15))


def first(u, v):
    """Every texel the block's colour: a grain of single texels would only
    shimmer at a distance and weigh down every picture of the world."""
    return 0


def drift(u, v):
    """Brightness within a few percent, repeating with each quarter of the
    image, the part a tile shows, so that neighbouring tiles meet without a seam."""
    return (1 + 0.07 * math.sin(4 * math.pi * u + 1.0) * math.cos(4 * math.pi * v) +
            0.04 * math.sin(8 * math.pi * (u - v) + 0.5))


LAYERS = [(GRASS, opaque), (SAND, soft_disc), (MEADOW, soft_disc)]


def textures():
    """The DDS files, in texture index order: grass, sand, meadow."""
    return [dds(painted_levels(None, colour, colour, alpha=alpha, drift=drift, index=first))
            for colour, alpha in LAYERS]
