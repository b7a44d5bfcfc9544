#!/usr/bin/env python3
"""Writes qm/download/dnart.cpp: the pictures of the native download windows
(header, logo, folder icon, strip), drawn here from shapes and stored as
DXT1 blocks, uncompressed (the compressor's raw form). Run from the tree's
root: python3 tools/dnart/dnart.py"""

import math
import os

def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))

def header(w=460, h=136):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            # Rounded corners are transparent.
            r = 14
            cx = min(max(x, r), w - 1 - r)
            cy = min(max(y, r), h - 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                row.append(None)
                continue
            c = lerp((26, 35, 64), (47, 111, 115), y / (h - 1))
            # Two ranges of moor hills.
            far = h - 44 - 10 * math.sin(x / 53.0) - 6 * math.sin(x / 17.0 + 1)
            near = h - 22 - 8 * math.sin(x / 71.0 + 2) - 4 * math.sin(x / 23.0)
            if y > near:
                c = lerp((20, 44, 34), (12, 26, 20), (y - near) / 30)
            elif y > far:
                c = lerp((38, 70, 58), (28, 52, 44), (y - far) / 30)
            # A quill sweeping up across the sky.
            t = (x - 120) / 260.0
            if 0 <= t <= 1:
                spine = 96 - 70 * t - 14 * math.sin(t * math.pi)
                width = 11 * math.sin(t * math.pi) ** 0.7
                d = y - spine
                if abs(d) < 1.2:
                    c = (240, 232, 205)
                elif abs(d) < width:
                    c = lerp((236, 226, 196), (170, 160, 140), abs(d) / max(width, 1))
            # A low moon.
            if (x - 380) ** 2 + (y - 34) ** 2 < 15 ** 2:
                c = (232, 226, 200)
            row.append(c)
        px.append(row)
    return w, h, px

def logo(w=80, h=64):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            d = math.hypot(x - 40, y - 32)
            if d > 29:
                row.append(None)
            elif d > 25:
                row.append((200, 170, 90))
            elif abs(x - 40) + abs(y - 32) < 16:
                row.append((240, 220, 150))
            else:
                row.append(lerp((60, 40, 80), (30, 20, 50), d / 25))
        px.append(row)
    return w, h, px

def folder(w=16, h=18):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            tab = 3 <= y < 6 and 1 <= x < 7
            body = 5 <= y < 16 and 0 <= x < 16
            if tab or body:
                edge = x in (0, 15) or y in (5, 15) or (tab and y == 3)
                row.append((140, 110, 30) if edge else (240, 204, 96))
            else:
                row.append(None)
        px.append(row)
    return w, h, px

def strip(w=8, h=84):
    px = []
    for y in range(h):
        t = y / (h - 1)
        c = lerp((58, 64, 78), (34, 38, 48), abs(t - 0.5) * 2)
        px.append([c] * w)
    return w, h, px

def rgb565(c):
    return ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3)

def unpack565(v):
    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))

def encode_block(pixels):
    opaque = [p for p in pixels if p is not None]
    transparent = len(opaque) < len(pixels)
    if not opaque:
        return (0).to_bytes(2, 'little') + (0xFFFF).to_bytes(2, 'little') + (0xFFFFFFFF).to_bytes(4, 'little')
    lum = lambda c: c[0] * 3 + c[1] * 6 + c[2]
    lo = min(opaque, key=lum)
    hi = max(opaque, key=lum)
    a, b = rgb565(hi), rgb565(lo)
    if transparent:
        c0, c1 = min(a, b), max(a, b)
        e0, e1 = unpack565(c0), unpack565(c1)
        pal = [e0, e1, lerp(e0, e1, 0.5)]
    else:
        if a == b:
            if a == 0:
                b = 1
                a, b = b, a
            else:
                b = a - 1
        c0, c1 = max(a, b), min(a, b)
        e0, e1 = unpack565(c0), unpack565(c1)
        pal = [e0, e1, lerp(e0, e1, 1 / 3), lerp(e0, e1, 2 / 3)]
    bits = 0
    for i, p in enumerate(pixels):
        if p is None:
            idx = 3
        else:
            idx = min(range(len(pal)), key=lambda k: sum((pal[k][j] - p[j]) ** 2 for j in range(3)))
        bits |= idx << (2 * i)
    return c0.to_bytes(2, 'little') + c1.to_bytes(2, 'little') + bits.to_bytes(4, 'little')

def encode(w, h, px):
    out = bytearray()
    for by in range(0, h, 4):
        for bx in range(0, w, 4):
            block = []
            for y in range(by, by + 4):
                for x in range(bx, bx + 4):
                    block.append(px[y][x] if y < h and x < w else None)
            out += encode_block(block)
    return bytes(out)

def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    pictures = [('s_header', header()), ('s_logo', logo()), ('s_folder', folder()), ('s_strip', strip())]
    lines = [
        '// Generated by tools/dnart/dnart.py: the pictures of the native download',
        '// windows, DXT1 blocks stored raw.',
        '#include "qm/download/dnart.h"',
        '',
        'namespace {',
        '',
    ]
    refs = []
    for name, (w, h, px) in pictures:
        data = encode(w, h, px)
        lines.append('const uint8_t %sData[] = {' % name)
        for i in range(0, len(data), 24):
            lines.append('    ' + ', '.join('0x%02x' % b for b in data[i:i + 24]) + ',')
        lines.append('};')
        lines.append('')
        refs.append('const DlgPicture %s = {%d, %d, %d, %sData, %d};' % (name, w, h, len(data), name, len(data)))
    lines += refs
    lines += ['', '}  // namespace', '',
              'const DlgPicture& DnArtHeader() {', '    return s_header;', '}', '',
              'const DlgPicture& DnArtLogo() {', '    return s_logo;', '}', '',
              'const DlgPicture& DnArtFolder() {', '    return s_folder;', '}', '',
              'const DlgPicture& DnArtStrip() {', '    return s_strip;', '}', '']
    with open(os.path.join(root, 'qm', 'download', 'dnart.cpp'), 'w') as f:
        f.write('\n'.join(lines))

main()
