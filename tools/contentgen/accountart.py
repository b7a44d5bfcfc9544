"""The account pages' background art: a blue band that fades out downward
(191398), and the same under a banner strip along its top (191400). The
pages recolour them (their hue turned, they go olive, yellow or green).
32-bit TGA images, 512 x 512, stretched over the band."""
import math

from tgafmt import tga

SIZE = 512
PLAIN, BANNER = 191398, 191400
BANNER_HEIGHT = 88


def band(with_banner):
    # Dim enough that no channel passes 160 however the pages turn the hue:
    # the account screens' texts are the brightest things on them.
    def pixel(x, y):
        fade = max(0.0, 1 - y / SIZE) ** 1.3
        # A faint weave over the blue, deeper to the top.
        weave = 0.5 + 0.5 * math.sin((x + y) * 0.09) * math.sin((x - y) * 0.05)
        r, g, b = 20 + 14 * weave, 40 + 20 * weave, 70 + 40 * fade
        alpha = 60 + 170 * fade
        if with_banner and y < BANNER_HEIGHT:
            edge = min(y, BANNER_HEIGHT - 1 - y)
            if edge < 4:
                return (70, 85, 110, 255)
            stripe = (x // 24 + y // 24) % 2
            r, g, b = (30, 50, 105) if stripe else (22, 38, 85)
            alpha = 240
        return (int(r), int(g), int(b), int(alpha))
    return pixel


def archive_files():
    """{file id: bytes}: the two backgrounds."""
    return {PLAIN: tga(SIZE, SIZE, band(False)), BANNER: tga(SIZE, SIZE, band(True))}
