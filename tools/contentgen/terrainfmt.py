"""Terrain data of a map in its two stages, written from the documented format:
the stored (stripped) stage with its height code (integer Haar blocks under a
canonical Huffman code per chunk) and run-length shadow images, and the loaded
(bloated) stage. Nothing here is shared with the client's decoder.
"""
import heapq
import math
import struct
from fractions import Fraction

from le import single

MAGIC = 0x87821134
VERSION = 17
CHUNK = 32                 # tiles per chunk side
TILE = 96                  # world units per tile
SHADOW_ROW_BITS = 272
SHADOW_STRIDE = 34
SHADOW_BYTES = SHADOW_STRIDE * SHADOW_ROW_BITS
MASK_BYTES = 128
SHINE_BYTES = 17
ESCAPE = 1023
MAX_CODE_LENGTH = 18


class BitWriter:
    """Fields most significant bit first."""

    def __init__(self):
        self.bytes = bytearray()
        self.acc = 0
        self.bits = 0

    def write(self, count, value):
        assert 0 <= value < (1 << count), (count, value)
        self.acc = self.acc << count | value
        self.bits += count
        while self.bits >= 8:
            self.bits -= 8
            self.bytes.append(self.acc >> self.bits & 0xFF)
        self.acc &= (1 << self.bits) - 1

    def align(self):
        if self.bits:
            self.write(8 - self.bits, 0)

    def data(self):
        self.align()
        return bytes(self.bytes)


# ---------------------------------------------------------------------------
# Height code

def _forward(x0, x1, x2, x3):
    """The inverse step is (a - b - c, a - b + c, a + b - d, a + b + d)."""
    return ((x0 + x1 + x2 + x3) / 4, (x2 + x3 - x0 - x1) / 4, (x1 - x0) / 2, (x3 - x2) / 2)


def _inverse(a, b, c, d):
    return (a - b - c, a - b + c, a + b - d, a + b + d)


def block_coefficients(block):
    """16 integer coefficients (row-major 4 x 4) of a 4 x 4 block of heights,
    rounded where the heights lie off the transform's lattice."""
    rows = [_forward(*[Fraction(v) for v in block[r]]) for r in range(4)]
    coeffs = [[0] * 4 for _ in range(4)]
    for v in range(4):
        column = _forward(rows[0][v], rows[1][v], rows[2][v], rows[3][v])
        for u in range(4):
            coeffs[u][v] = round(column[u])
    return [coeffs[u][v] for u in range(4) for v in range(4)]


def block_heights(c):
    """What the coefficients give back: columns first, then rows."""
    t = [[0] * 4 for _ in range(4)]
    for v in range(4):
        column = _inverse(c[v], c[4 + v], c[8 + v], c[12 + v])
        for u in range(4):
            t[u][v] = column[u]
    return [list(_inverse(*t[r])) for r in range(4)]


def code_lengths(frequencies):
    """Huffman code lengths (at most 18) of the symbols with a frequency."""
    symbols = sorted(frequencies)
    if len(symbols) == 1:
        return {symbols[0]: 1}
    freq = dict(frequencies)
    while True:
        heap = [(freq[s], i, [s]) for i, s in enumerate(symbols)]
        heapq.heapify(heap)
        depth = {s: 0 for s in symbols}
        order = len(heap)
        while len(heap) > 1:
            fa, _, a = heapq.heappop(heap)
            fb, _, b = heapq.heappop(heap)
            for s in a + b:
                depth[s] += 1
            heapq.heappush(heap, (fa + fb, order, a + b))
            order += 1
        if max(depth.values()) <= MAX_CODE_LENGTH:
            return depth
        freq = {s: (f + 1) // 2 for s, f in freq.items()}


def canonical_codes(lengths):
    """Symbols in code order and their codes, shortest codes first."""
    order = sorted(lengths, key=lambda s: (lengths[s], s))
    codes = {}
    code = 0
    for length in range(1, MAX_CODE_LENGTH + 1):
        for s in order:
            if lengths[s] == length:
                codes[s] = code
                code += 1
        code <<= 1
    return order, codes


def _width(span):
    return max(1, span.bit_length())


def encode_chunk(heights):
    """The code of one chunk (32 rows of 32 integer heights) and the heights
    it decodes to."""
    blocks = []
    for br in range(8):
        for bc in range(8):
            block = [[heights[br * 4 + r][bc * 4 + k] for k in range(4)] for r in range(4)]
            blocks.append(block_coefficients(block))
    dcs = [c[0] for c in blocks]
    dc_base = min(dcs)
    dc_bits = _width(max(dcs) - dc_base)
    symbols = []
    escaped = []
    for c in blocks:
        row = []
        for value in c[1:]:
            if -512 <= value <= 510:
                row.append(value + 512)
            else:
                row.append(ESCAPE)
                escaped.append(value)
        symbols.append(row)
    esc_base = min(escaped) if escaped else 0
    esc_bits = _width(max(escaped) - esc_base) if escaped else 1
    if dc_bits > 16 or esc_bits > 16 or not -32768 <= dc_base < 32768 or not -32768 <= esc_base < 32768:
        raise ValueError("heights span too wide for the height code")
    frequencies = {}
    for row in symbols:
        for s in row:
            frequencies[s] = frequencies.get(s, 0) + 1
    lengths = code_lengths(frequencies)
    order, codes = canonical_codes(lengths)
    counts = [sum(1 for s in order if lengths[s] == length) for length in range(1, MAX_CODE_LENGTH + 1)]
    count_bits = max(counts).bit_length()

    out = BitWriter()
    out.write(16, dc_base & 0xFFFF)
    out.write(4, dc_bits - 1)
    out.write(16, esc_base & 0xFFFF)
    out.write(4, esc_bits - 1)
    out.align()
    out.write(8, count_bits - 1)
    for count in counts:
        out.write(count_bits, count)
    for s in order:
        out.write(10, s)
    esc = iter(escaped)
    for c, row in zip(blocks, symbols):
        out.write(dc_bits, c[0] - dc_base)
        for s in row:
            out.write(lengths[s], codes[s])
            if s == ESCAPE:
                out.write(esc_bits, next(esc) - esc_base)
    decoded = [[0] * CHUNK for _ in range(CHUNK)]
    for index, c in enumerate(blocks):
        br, bc = divmod(index, 8)
        for r, values in enumerate(block_heights(c)):
            for k, value in enumerate(values):
                decoded[br * 4 + r][bc * 4 + k] = value
    return out.data(), decoded


# ---------------------------------------------------------------------------
# Shadow images

def _put_run(out, length):
    while length > 254:
        out.append(255)
        length -= 254
    out.append(length)


def shadow_code(image):
    """The run-length code of a 272 x 272-bit image (rows of 34 bytes)."""
    out = bytearray()
    for row in range(SHADOW_ROW_BITS):
        bits = [image[row * SHADOW_STRIDE + i // 8] >> (7 - i % 8) & 1 for i in range(SHADOW_ROW_BITS)]
        if bits[0]:
            out.append(0)
        value, run = bits[0], 0
        for bit in bits:
            if bit == value:
                run += 1
            else:
                _put_run(out, run)
                value, run = bit, 1
        _put_run(out, run)
    return bytes(out)


# ---------------------------------------------------------------------------
# Light intensity, with exact square roots

def vertex_intensity(h, hl, hr, hu, hd, elevation):
    light = (math.cos(elevation), 0.0, math.sin(elevation))
    c, a, b, d, e = (0, 0, h), (0, -TILE, hu), (-TILE, 0, hl), (TILE, 0, hr), (0, TILE, hd)

    def normal(p, q, r):
        u = [r[i] - q[i] for i in range(3)]
        v = [p[i] - q[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        size = math.sqrt(sum(x * x for x in n))
        return [x / size for x in n]

    total = [0.0, 0.0, 0.0]
    for tri in ((a, c, b), (a, d, c), (b, c, e), (c, d, e)):
        total = [t + n for t, n in zip(total, normal(*tri))]
    size = math.sqrt(sum(x * x for x in total))
    lit = min(1.0, max(0.0, (total[0] * light[0] + total[2] * light[2]) / size))
    return round(255 * (1 - (1 - lit) ** 4))


# ---------------------------------------------------------------------------
# The terrain

class Terrain:
    """Everything one terrain chunk of a map holds, in plain lists."""

    def __init__(self, dims_x, dims_y):
        self.dims = (dims_x, dims_y)
        self.radius = 5                 # build radius in chunks
        self.elevation_code = 100
        self.shade = 0x1234
        self.ambient_code = 70
        self.diffuse_code = 90
        self.heights = [[0] * dims_x for _ in range(dims_y)]   # integers, row-major
        self.tiles = [[0] * dims_x for _ in range(dims_y)]
        self.tile_types = [0]
        self.tile_type_table = [0]
        self.variation = [[0] * dims_x for _ in range(dims_y)]  # 0..3 per tile
        self.shadows = None             # per chunk (image, mask), or None
        self.shine = None               # 17 bytes, or None

    def chunks(self):
        for cy in range(self.dims[1] // CHUNK):
            for cx in range(self.dims[0] // CHUNK):
                yield cx, cy

    def chunk_bytes(self, grid):
        out = bytearray()
        for cx, cy in self.chunks():
            for row in range(CHUNK):
                out += bytes(grid[cy * CHUNK + row][cx * CHUNK:(cx + 1) * CHUNK])
        return bytes(out)

    def variation_bytes(self):
        out = bytearray()
        for cx, cy in self.chunks():
            for row in range(CHUNK):
                values = self.variation[cy * CHUNK + row][cx * CHUNK:(cx + 1) * CHUNK]
                for i in range(0, CHUNK, 4):
                    out.append(values[i] | values[i + 1] << 2 | values[i + 2] << 4 | values[i + 3] << 6)
        return bytes(out)

    def shadow_records(self):
        out = bytearray()
        for image, mask in self.shadows:
            code = shadow_code(image)
            out += struct.pack("<I", len(code)) + code + mask
        return bytes(out)

    def height_code(self):
        """The codes of all chunks and the heights they decode to."""
        code = bytearray()
        decoded = [[0] * self.dims[0] for _ in range(self.dims[1])]
        for cx, cy in self.chunks():
            rows = [self.heights[cy * CHUNK + r][cx * CHUNK:(cx + 1) * CHUNK] for r in range(CHUNK)]
            data, values = encode_chunk(rows)
            code += data
            for r in range(CHUNK):
                decoded[cy * CHUNK + r][cx * CHUNK:(cx + 1) * CHUNK] = values[r]
        return bytes(code), decoded

    def elevation(self):
        return single(single(self.elevation_code * 282.74334716796875) / 45720)


def _packed_list(values):
    out = BitWriter()
    out.write(8, len(values))
    if values:
        width = max(1, max(values).bit_length())
        assert width <= 7
        out.write(3, width)
        for v in values:
            out.write(width, v)
    return out.data()


def _strip(terrain, height_code, shadow_records):
    """The stored stage: section headers are the tag byte alone."""
    dims_x, dims_y = terrain.dims
    word = terrain.radius | 2 << 6 | TILE << 8 | (dims_y // CHUNK - 1) << 16 | (dims_x // CHUNK - 1) << 24
    out = bytearray(struct.pack("<II", MAGIC, VERSION))
    out += bytes([0]) + struct.pack("<IBHBB", word, terrain.elevation_code, terrain.shade, terrain.ambient_code,
                                    terrain.diffuse_code)
    out += bytes([1]) + height_code
    out += bytes([2]) + terrain.chunk_bytes(terrain.tiles)
    out += bytes([4]) + _packed_list(terrain.tile_types)
    out += bytes([5]) + _packed_list(terrain.tile_type_table)
    out += bytes([3]) + terrain.variation_bytes()
    if terrain.shadows is not None:
        out += bytes([7]) + shadow_records
    if terrain.shine is not None:
        out += bytes([3]) + terrain.shine
    out += bytes([255])
    return bytes(out)


def _section(tag, content):
    return bytes([tag]) + struct.pack("<I", len(content)) + content


def _bloat(terrain, decoded, shadow_records):
    """The loaded stage the stored one expands to: section headers carry a
    u32 length; intensities come from exact square roots here."""
    dims_x, dims_y = terrain.dims
    elevation = terrain.elevation()
    header = struct.pack("<IIffHff", dims_x, dims_y, float(terrain.radius * CHUNK * TILE), elevation, terrain.shade,
                         single(single(terrain.ambient_code * 2) / 255), single(single(terrain.diffuse_code * 2) / 255))
    heights = bytearray()
    for cx, cy in terrain.chunks():
        for row in range(CHUNK):
            values = decoded[cy * CHUNK + row][cx * CHUNK:(cx + 1) * CHUNK]
            heights += struct.pack("<32f", *values)
    intensity = [[0] * dims_x for _ in range(dims_y)]
    for y in range(dims_y):
        for x in range(dims_x):
            h = decoded[y][x]
            intensity[y][x] = vertex_intensity(
                h, decoded[y][x - 1] if x else h, decoded[y][x + 1] if x + 1 < dims_x else h,
                decoded[y - 1][x] if y else h, decoded[y + 1][x] if y + 1 < dims_y else h, elevation)
    chunks = (dims_x // CHUNK) * (dims_y // CHUNK)
    shadows = shadow_records if terrain.shadows is not None else bytes(chunks * (4 + MASK_BYTES))
    out = bytearray(struct.pack("<II", MAGIC, VERSION))
    out += _section(0, header)
    out += _section(1, bytes(heights))
    out += _section(2, terrain.chunk_bytes(terrain.tiles))
    out += _section(4, bytes([len(terrain.tile_types)] + terrain.tile_types))
    out += _section(5, bytes([len(terrain.tile_type_table)] + terrain.tile_type_table))
    out += _section(3, terrain.variation_bytes())
    out += _section(9, terrain.chunk_bytes(intensity))
    out += _section(7, shadows)
    if terrain.shine is not None:
        out += _section(3, terrain.shine)
    out += _section(255, b"")
    return bytes(out)


def stages(terrain):
    """The stored and the loaded stage and the heights the code decodes to;
    the height code and the shadow records are computed once for both."""
    code, decoded = terrain.height_code()
    shadow_records = terrain.shadow_records() if terrain.shadows is not None else None
    return _strip(terrain, code, shadow_records), _bloat(terrain, decoded, shadow_records), decoded
