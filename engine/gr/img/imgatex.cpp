// ATEX files: recognition, loading, saving and the mip-completion job.
//
// A level record is its byte count, its flags, then a bit stream of stages
// (32-bit little-endian words, most significant bit first) and the raw
// section: the alpha blocks, colour endpoints and colour indices of every
// block the stages left open, in block order.
#include "engine/gr/img/imgatex.h"

#include <cstring>

#include "base/compress/cmpio.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfileio.h"
#include "engine/gr/img/imgflip.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgscale.h"

namespace {

// Formats DXT1 .. DXTN in order.
const char FORMAT_CODES[][5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "DXTA", "DXTL", "DXTN"};
const unsigned FORMAT_CODE_COUNT = sizeof(FORMAT_CODES) / sizeof(FORMAT_CODES[0]);

const unsigned MAX_RUN = 18;
const unsigned SAVING_PER_BLOCK = 64;  // bits: the two words a stage block leaves out
// A run of 18 blocks costs at least 3 bits: no level holds more blocks than
// 6 per bit of its payload.
const unsigned MAX_BLOCKS_PER_BYTE = 6 * 8;
const unsigned TERRAIN_BORDER_BLOCKS = 960;  // of the 64 x 64 blocks, 8 columns and 8 rows

bool IsAtexFormat(EGrFormat format) { return format >= GR_FORMAT_DXT1 && format <= GR_FORMAT_DXTN; }

// Where the words of a block lie; -1 for a part the format lacks.
struct BlockLayout {
    unsigned words;
    int alphaWord;
    int colorWord;
};

BlockLayout GetLayout(EGrFormat format) {
    switch (format) {
        case GR_FORMAT_DXT1: return {2, -1, 0};
        case GR_FORMAT_DXTA: return {2, 0, -1};
        default: return {4, 0, 2};
    }
}

// The stages each format may use, in stream order.
unsigned AllowedStages(EGrFormat format) {
    switch (format) {
        case GR_FORMAT_DXT1: return ATEX_LEVEL_TRANSPARENT | ATEX_LEVEL_SOLID_COLOR;
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3: return ATEX_LEVEL_EXPLICIT_ALPHA | ATEX_LEVEL_SOLID_COLOR;
        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTL: return ATEX_LEVEL_INTERP_ALPHA | ATEX_LEVEL_SOLID_COLOR;
        case GR_FORMAT_DXTA: return ATEX_LEVEL_INTERP_ALPHA;
        case GR_FORMAT_DXTN: return ATEX_LEVEL_SOLID_COLOR;
        default: return 0;
    }
}

bool HasTerrainBorders(EGrFormat format, Coord2u dims) {
    return (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3) && dims.x == TERRAIN_LEVEL_SIZE &&
           dims.y == TERRAIN_LEVEL_SIZE;
}

Coord2u BlockCounts(Coord2u dims) {
    return Coord2u((dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX, (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY);
}

inline bool IsBorder(unsigned i) { return (1u << (i & 31)) & TERRAIN_BORDERS; }

// ---------------------------------------------------------------------------
// The blocks of one level and the two masks of blocks already known.

struct Level {
    uint8_t* bits;
    BlockLayout layout;
    unsigned cx;
    unsigned count;
    uint32_t* alphaMask;
    uint32_t* colorMask;

    uint8_t* Block(unsigned b) const { return bits + (size_t)b * layout.words * 4; }
    uint32_t Word(unsigned b, unsigned w) const {
        uint32_t v;
        memcpy(&v, Block(b) + 4 * w, 4);
        return v;
    }
    void SetWord(unsigned b, unsigned w, uint32_t v) const { memcpy(Block(b) + 4 * w, &v, 4); }
};

inline bool Marked(const uint32_t* mask, unsigned b) { return (mask[b >> 5] >> (b & 31)) & 1; }
inline void Mark(uint32_t* mask, unsigned b) { mask[b >> 5] |= 1u << (b & 31); }
inline unsigned NextOpen(const uint32_t* mask, unsigned b, unsigned count) {
    while (b < count && Marked(mask, b))
        ++b;
    return b;
}

// Both masks and the encoder's kinds, sized for level 0 once per file.
class CWorkSpace {
public:
    CWorkSpace(Coord2u dims, bool kinds) {
        const Coord2u counts = BlockCounts(dims);
        const size_t blocks = (size_t)counts.x * counts.y;
        m_maskWords = (blocks + 31) / 32;
        m_block = (uint8_t*)ALLOC(m_maskWords * 8 + (kinds ? blocks : 0));
    }
    ~CWorkSpace() { FREE(m_block); }
    CWorkSpace(const CWorkSpace&) = delete;
    CWorkSpace& operator=(const CWorkSpace&) = delete;

    // Clears both masks and points the level at them.
    void Start(Level* level) {
        memset(m_block, 0, m_maskWords * 8);
        level->alphaMask = (uint32_t*)m_block;
        level->colorMask = (uint32_t*)m_block + m_maskWords;
    }
    uint8_t* Kinds() { return m_block + m_maskWords * 8; }

private:
    uint8_t* m_block;
    size_t m_maskWords;
};

void MarkBorders(const Level& level) {
    for (unsigned b = 0; b < level.count; ++b) {
        if (IsBorder(b % level.cx) || IsBorder(b / level.cx)) {
            Mark(level.alphaMask, b);
            Mark(level.colorMask, b);
        }
    }
}

// ---------------------------------------------------------------------------
// Stages.

struct Stage {
    unsigned flag;
    unsigned headerBits;
    bool twoKinds;    // kinds 0, 10 (alpha 0), 11 (alpha A); else one bit
    bool alphaStage;  // walks and marks the alpha mask; else the colour mask
    bool marksBoth;
};

const Stage STAGES[] = {
    {ATEX_LEVEL_TRANSPARENT, 0, false, false, true},
    {ATEX_LEVEL_EXPLICIT_ALPHA, 4, true, true, false},
    {ATEX_LEVEL_INTERP_ALPHA, 8, true, true, false},
    {ATEX_LEVEL_SOLID_COLOR, 24, false, false, false},
};

inline const uint32_t* WalkMask(const Stage& s, const Level& level) {
    return s.alphaStage ? level.alphaMask : level.colorMask;
}

void MarkBlock(const Stage& s, const Level& level, unsigned b) {
    if (s.alphaStage || s.marksBoth)
        Mark(level.alphaMask, b);
    if (!s.alphaStage)
        Mark(level.colorMask, b);
}

// The block a non-zero kind stands for.
void WriteStageBlock(const Stage& s, const Level& level, EGrFormat format, unsigned b, unsigned kind,
                     unsigned header) {
    switch (s.flag) {
        case ATEX_LEVEL_TRANSPARENT:
            level.SetWord(b, level.layout.colorWord, 0xFFFFFFFE);
            level.SetWord(b, level.layout.colorWord + 1, 0xFFFFFFFF);
            break;
        case ATEX_LEVEL_EXPLICIT_ALPHA: {
            const uint32_t v = kind == 2 ? header * 0x11111111u : 0;
            level.SetWord(b, 0, v);
            level.SetWord(b, 1, v);
            break;
        }
        case ATEX_LEVEL_INTERP_ALPHA:
            level.SetWord(b, 0, kind == 2 ? header | header << 8 : 0);
            level.SetWord(b, 1, 0);
            break;
        default: {
            uint32_t block[2];
            ImgDxtEncodeSolidColor(block, 0xFF000000 | header, format == GR_FORMAT_DXT1);
            level.SetWord(b, level.layout.colorWord, block[0]);
            level.SetWord(b, level.layout.colorWord + 1, block[1]);
            break;
        }
    }
}

inline unsigned RunLengthBits(unsigned length) { return length == 1 ? 1 : length == MAX_RUN ? 2 : 6; }
inline unsigned KindBits(const Stage& s, unsigned kind) { return s.twoKinds && kind ? 2 : 1; }

// Calls f(length, kind) for each run of equal kind over the open blocks.
template <class F>
void ForEachRun(const Stage& s, const Level& level, const uint8_t kinds[], F f) {
    const uint32_t* mask = WalkMask(s, level);
    unsigned b = NextOpen(mask, 0, level.count);
    while (b < level.count) {
        const unsigned kind = kinds[b];
        unsigned length = 0;
        do {
            ++length;
            b = NextOpen(mask, b + 1, level.count);
        } while (b < level.count && length < MAX_RUN && kinds[b] == kind);
        f(length, kind);
    }
}

// Reads the stream and counts the bits it consumed; past the end of the
// data the bits are 0.
class CStreamReader {
public:
    CStreamReader(const uint8_t* data, unsigned bytes) : m_reader(data, bytes) {}
    unsigned Read(unsigned bits) {
        m_bits += bits;
        return m_reader.Read(bits);
    }
    uint64_t Bits() const { return m_bits; }

private:
    CmpBitReader m_reader;
    uint64_t m_bits = 0;
};

unsigned ReadRunLength(CStreamReader* in) {
    if (in->Read(1))
        return 1;
    if (in->Read(1))
        return MAX_RUN;
    return 17 - in->Read(4);
}

void WriteRunLength(CmpBitWriter* out, unsigned length) {
    if (length == 1)
        out->Write(1, 1);
    else if (length == MAX_RUN)
        out->Write(1, 2);
    else
        out->Write(17 - length, 6);
}

void DecodeStage(const Stage& s, CStreamReader* in, const Level& level, EGrFormat format) {
    const unsigned header = s.headerBits ? in->Read(s.headerBits) : 0;
    const uint32_t* mask = WalkMask(s, level);
    unsigned b = NextOpen(mask, 0, level.count);
    while (b < level.count) {
        unsigned length = ReadRunLength(in);
        unsigned kind = in->Read(1);
        if (s.twoKinds && kind)
            kind = 1 + in->Read(1);
        for (; length && b < level.count; --length) {
            if (kind) {
                WriteStageBlock(s, level, format, b, kind, header);
                MarkBlock(s, level, b);
            }
            b = NextOpen(mask, b + 1, level.count);
        }
    }
}

// ---------------------------------------------------------------------------
// Classification of the encoder: a kind per open block, and the header value.

unsigned InterpAlpha(unsigned a0, unsigned a1, unsigned code) {
    if (code == 0)
        return a0;
    if (code == 1)
        return a1;
    if (a0 > a1)
        return ((8 - code) * a0 + (code - 1) * a1 + 3) / 7;
    if (code >= 6)
        return code == 6 ? 0 : 255;
    return ((6 - code) * a0 + (code - 1) * a1 + 2) / 5;
}

// The uniform value of an alpha block, or -1.
int UniformAlpha(const Stage& s, const Level& level, unsigned b) {
    const uint32_t w0 = level.Word(b, 0), w1 = level.Word(b, 1);
    if (s.flag == ATEX_LEVEL_EXPLICIT_ALPHA)
        return w0 == w1 && w0 == (w0 & 15) * 0x11111111u ? (int)(w0 & 15) : -1;
    const uint64_t codes = (uint64_t)(w0 >> 16) | (uint64_t)w1 << 16;
    const unsigned code = codes & 7;
    if (codes != code * 0x249249249249ull)
        return -1;
    return (int)InterpAlpha(w0 & 0xFF, (w0 >> 8) & 0xFF, code);
}

// The colour all 16 pixels of a colour block show, or -1 when they differ or
// are transparent.
int64_t UniformColor(const Level& level, unsigned b) {
    const uint32_t indices = level.Word(b, level.layout.colorWord + 1);
    if (indices != 0 && indices != 0x55555555 && indices != 0xAAAAAAAA && indices != 0xFFFFFFFF)
        return -1;
    const uint32_t block[2] = {level.Word(b, level.layout.colorWord), indices};
    uint32_t pixels[DXT_BLOCK_PIXELS];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    return pixels[0] >> 24 == 255 ? (int64_t)(pixels[0] & 0xFFFFFF) : -1;
}

uint32_t SolidColorShown(uint32_t color, bool dxt1) {
    uint32_t block[2], pixels[DXT_BLOCK_PIXELS];
    ImgDxtEncodeSolidColor(block, 0xFF000000 | color, dxt1);
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    return pixels[0] & 0xFFFFFF;
}

// The most frequent colour, the smallest of equally frequent ones: a radix
// sort on blue, green and red, then one pass.
uint32_t MostFrequentColor(uint32_t* colors, uint32_t* scratch, unsigned n) {
    for (unsigned shift = 0; shift < 24; shift += 8) {
        unsigned start[257] = {};
        for (unsigned i = 0; i < n; ++i)
            ++start[((colors[i] >> shift) & 0xFF) + 1];
        for (unsigned k = 1; k < 257; ++k)
            start[k] += start[k - 1];
        for (unsigned i = 0; i < n; ++i)
            scratch[start[(colors[i] >> shift) & 0xFF]++] = colors[i];
        uint32_t* t = colors;
        colors = scratch;
        scratch = t;
    }
    uint32_t best = colors[0];
    unsigned bestCount = 0;
    for (unsigned i = 0; i < n;) {
        unsigned j = i;
        while (j < n && colors[j] == colors[i])
            ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = colors[i];
        }
        i = j;
    }
    return best;
}

// Fills kinds for the open blocks; returns the header value.
unsigned Classify(const Stage& s, const Level& level, EGrFormat format, uint8_t kinds[]) {
    const uint32_t* mask = WalkMask(s, level);
    switch (s.flag) {
        case ATEX_LEVEL_TRANSPARENT:
            for (unsigned b = 0; b < level.count; ++b) {
                const uint32_t ends = level.Word(b, 0);
                kinds[b] = level.Word(b, 1) == 0xFFFFFFFF && (ends & 0xFFFF) <= (ends >> 16);
            }
            return 0;
        case ATEX_LEVEL_EXPLICIT_ALPHA:
        case ATEX_LEVEL_INTERP_ALPHA: {
            // A is the first non-zero value to reach the highest count.
            unsigned counts[256] = {}, a = 0, aCount = 0;
            for (unsigned b = 0; b < level.count; ++b) {
                const int value = Marked(mask, b) ? -1 : UniformAlpha(s, level, b);
                kinds[b] = value == 0 ? 1 : 0;
                if (value > 0 && ++counts[value] > aCount) {
                    aCount = counts[value];
                    a = (unsigned)value;
                }
            }
            for (unsigned b = 0; a && b < level.count; ++b) {
                if (!kinds[b] && !Marked(mask, b) && UniformAlpha(s, level, b) == (int)a)
                    kinds[b] = 2;
            }
            return a;
        }
        default: {
            TArray<uint32_t> colors;
            for (unsigned b = 0; b < level.count; ++b) {
                const int64_t color = Marked(mask, b) ? -1 : UniformColor(level, b);
                if (color >= 0)
                    colors.Add((uint32_t)color);
            }
            const unsigned n = colors.Count();
            if (!n) {
                memset(kinds, 0, level.count);
                return 0;
            }
            colors.SetCount(2 * n);  // the sort's scratch half
            const uint32_t c = MostFrequentColor(colors.Ptr(), colors.Ptr() + n, n);
            for (unsigned b = 0; b < level.count; ++b)
                kinds[b] = !Marked(mask, b) && UniformColor(level, b) == (int64_t)c;
            // The colour a solid block reproduces exactly, near c.
            const bool dxt1 = format == GR_FORMAT_DXT1;
            uint32_t x = c;
            for (unsigned i = 0; i < 16; ++i) {
                const uint32_t shown = SolidColorShown(x, dxt1);
                if (shown == x)
                    break;
                x = shown;
            }
            return x;
        }
    }
}

// Writes the stage when its stream is shorter than the blocks it replaces.
bool EncodeStage(const Stage& s, const Level& level, EGrFormat format, uint8_t kinds[], CmpBitWriter* out) {
    const unsigned header = Classify(s, level, format, kinds);
    uint64_t cost = s.headerBits, saving = 0;
    ForEachRun(s, level, kinds, [&](unsigned length, unsigned kind) {
        cost += RunLengthBits(length) + KindBits(s, kind);
        if (kind)
            saving += (uint64_t)SAVING_PER_BLOCK * length;
    });
    if (cost >= saving)
        return false;

    if (s.headerBits)
        out->Write(header, s.headerBits);
    ForEachRun(s, level, kinds, [&](unsigned length, unsigned kind) {
        WriteRunLength(out, length);
        if (s.twoKinds && kind)
            out->Write(kind + 1, 2);  // 10 or 11
        else
            out->Write(kind, 1);
    });
    for (unsigned b = 0; b < level.count; ++b) {
        if (kinds[b] && !Marked(WalkMask(s, level), b))
            MarkBlock(s, level, b);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The raw section.

template <class F>
void ForEachRawWord(const Level& level, F f) {
    const BlockLayout& layout = level.layout;
    if (layout.alphaWord >= 0) {
        for (unsigned b = 0; b < level.count; ++b) {
            if (!Marked(level.alphaMask, b)) {
                f(b, 0);
                f(b, 1);
            }
        }
    }
    if (layout.colorWord >= 0) {
        for (unsigned w = 0; w < 2; ++w) {
            for (unsigned b = 0; b < level.count; ++b) {
                if (!Marked(level.colorMask, b))
                    f(b, layout.colorWord + w);
            }
        }
    }
}

Level MakeLevel(void* bits, EGrFormat format, Coord2u dims) {
    const Coord2u blocks = BlockCounts(dims);
    Level level;
    level.bits = (uint8_t*)bits;
    level.layout = GetLayout(format);
    level.cx = blocks.x;
    level.count = blocks.x * blocks.y;
    level.alphaMask = level.colorMask = nullptr;
    return level;
}

bool ReadHeader(const CImgFileBytes& file, EGrFormat* format, Coord2u* dims) {
    if (file.Bytes() < ATEX_HEADER_BYTES + ATEX_LEVEL_HEADER_BYTES)
        return false;
    const uint8_t* p = file.Ptr();
    if (memcmp(p, "ATEX", 4) && memcmp(p, "ATTX", 4))
        return false;
    unsigned code = 0;
    while (code < FORMAT_CODE_COUNT && memcmp(p + 4, FORMAT_CODES[code], 4))
        ++code;
    if (code == FORMAT_CODE_COUNT)
        return false;
    *format = (EGrFormat)(GR_FORMAT_DXT1 + code);
    *dims = Coord2u(file.U16(8), file.U16(10));
    return true;
}

// A level record that lies whole inside the data, with its byte count and flags.
bool ReadLevelHeader(const CImgFileBytes& file, uint64_t offset, uint32_t* bytes, uint32_t* flags) {
    if (!file.Holds(offset, ATEX_LEVEL_HEADER_BYTES))
        return false;
    *bytes = file.U32(offset);
    *flags = file.U32(offset + 4);
    return *bytes > ATEX_LEVEL_HEADER_BYTES && file.Holds(offset, *bytes) && *flags < ATEX_LEVEL_FLAGS;
}

}  // namespace

// ---------------------------------------------------------------------------
// The handler.

bool ImgAtexIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    const CImgFileBytes file(data, bytes);
    EGrFormat fileFormat;
    Coord2u fileDims;
    // A zero side has no blocks to hold; no image of ours has one.
    if (!ReadHeader(file, &fileFormat, &fileDims) || !fileDims.x || !fileDims.y)
        return false;
    // Levels are counted up to the image's full chain, which the encoder
    // writes: a size that rounds up to the next power of two (12 x 4) ends
    // in two 1 x 1 levels. Readers once stopped a level earlier, where both
    // sides shifted to 0, so what lies there in older files need not be a
    // level: it ends the count instead of refusing the file.
    const unsigned chain = ImgCalcLevelCount(fileDims);
    unsigned shifted = 0;
    while ((fileDims.x >> shifted) | (fileDims.y >> shifted))
        ++shifted;
    uint64_t offset = ATEX_HEADER_BYTES;
    unsigned n = 0;
    while (offset < file.Bytes() && n < chain) {
        uint32_t levelBytes, flags;
        bool valid = ReadLevelHeader(file, offset, &levelBytes, &flags);
        if (valid) {
            // The shortest stream covers 18 blocks with 3 bits: a level
            // shorter than that for its blocks was never written by an
            // encoder, and its header's size must not make the reader
            // allocate for it.
            const Coord2u levelDims = ImgCalcLevelDims(fileDims, n);
            const Coord2u blocks = BlockCounts(levelDims);
            uint64_t stored = (uint64_t)blocks.x * blocks.y;
            if ((flags & ATEX_LEVEL_TERRAIN_BORDERS) && HasTerrainBorders(fileFormat, levelDims))
                stored -= TERRAIN_BORDER_BLOCKS;
            valid = (uint64_t)(levelBytes - ATEX_LEVEL_HEADER_BYTES) * MAX_BLOCKS_PER_BYTE >= stored;
        }
        if (!valid) {
            if (n >= shifted)
                break;
            return false;
        }
        offset += levelBytes;
        ++n;
    }
    *format = fileFormat;
    *dims = fileDims;
    *levels = n;
    return true;
}

bool ImgAtexLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                 void* const bits[], unsigned* palette) {
    ASSERT(!palette);
    // The layout is checked again here: data that does not match what was
    // recognised is refused, never read past its end.
    const CImgFileBytes file(data, bytes);
    EGrFormat fileFormat;
    Coord2u fileDims;
    unsigned fileLevels;
    if (!ImgAtexIdentify(data, bytes, &fileFormat, &fileDims, &fileLevels) || fileFormat != format ||
        fileDims.x != dims.x || fileDims.y != dims.y || levels > fileLevels)
        return false;

    CWorkSpace space(dims, false);
    uint64_t offset = ATEX_HEADER_BYTES;
    for (unsigned n = 0; n < levels; ++n) {
        uint32_t levelBytes, flags;
        if (!ReadLevelHeader(file, offset, &levelBytes, &flags))
            return false;
        const Coord2u levelDims = ImgCalcLevelDims(dims, n);
        Level level = MakeLevel(bits[n], format, levelDims);
        space.Start(&level);
        const uint8_t* payload = file.Ptr() + offset + ATEX_LEVEL_HEADER_BYTES;
        const unsigned payloadBytes = levelBytes - ATEX_LEVEL_HEADER_BYTES;

        // The stages a format cannot have are ignored, as are borders of a
        // level that has none.
        CStreamReader in(payload, flags ? payloadBytes : 0);
        const bool borders = (flags & ATEX_LEVEL_TERRAIN_BORDERS) && HasTerrainBorders(format, levelDims);
        if (borders)
            MarkBorders(level);
        const unsigned stages = flags & AllowedStages(format);
        for (const Stage& s : STAGES) {
            if (stages & s.flag)
                DecodeStage(s, &in, level, format);
        }

        // Words missing at the end of the level read as 0.
        const uint64_t rawStart = (in.Bits() + 31) / 32 * 4;
        const uint64_t rawWords = rawStart < payloadBytes ? (payloadBytes - rawStart) / 4 : 0;
        const uint8_t* raw = payload + (rawWords ? rawStart : 0);
        uint64_t next = 0;
        ForEachRawWord(level, [&](unsigned b, unsigned w) {
            level.SetWord(b, w, next < rawWords ? LeGet32(raw + 4 * next) : 0);
            ++next;
        });
        if (borders)
            ImgAtexRestoreBorders(bits[n]);
        offset += levelBytes;
    }
    return true;
}

void ImgAtexRestoreBorders(void* level) {
    const unsigned cx = TERRAIN_LEVEL_SIZE / DXT_BLOCK_CX, cy = TERRAIN_LEVEL_SIZE / DXT_BLOCK_CY;
    const unsigned blockBytes = 16;
    uint8_t* bits = (uint8_t*)level;
    for (unsigned y = 0; y < cy; ++y) {
        const bool borderRow = IsBorder(y);
        const unsigned ySource = borderRow ? y ^ 3 : y;
        ASSERT_TEXT(!IsBorder(ySource), "!(1 << (ySource & 31) & TERRAIN_BORDERS)");
        for (unsigned x = 0; x < cx; ++x) {
            const bool borderColumn = IsBorder(x);
            if (!borderRow && !borderColumn)
                continue;
            const unsigned xSource = borderColumn ? x ^ 3 : x;
            ASSERT_TEXT(!IsBorder(xSource), "!(1 << (xSource & 31) & TERRAIN_BORDERS)");
            uint8_t* dest = bits + ((size_t)y * cx + x) * blockBytes;
            memcpy(dest, bits + ((size_t)ySource * cx + xSource) * blockBytes, blockBytes);
            ImgFlipBlock(dest, IMG_FLIP_KIND_EXPLICIT, borderColumn, borderRow);
        }
    }
}

bool ImgAtexEncode(const void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount,
                   const char magic[4], CImgFileData* fileData) {
    ASSERT(levels && magic && fileData);
    if (format >= GR_FORMATS || !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) || dims.x >= 65536 ||
        dims.y >= 65536 || !dims.x || !dims.y || !levelCount)
        return false;
    ASSERT_TEXT(IsAtexFormat(format), "No valid case for switch variable 'format'");

    // The largest possible result: every level raw.
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const Coord2u blockSize(DXT_BLOCK_CX, DXT_BLOCK_CY);
    uint64_t capacity = ATEX_HEADER_BYTES;
    for (unsigned n = 0; n < levelCount; ++n)
        capacity += ImgCalcLevelSize64(bitCount, blockSize, dims, n) + ATEX_LEVEL_HEADER_BYTES;
    if (capacity >= MAX_ALLOC)
        return false;
    fileData->SetSize((unsigned)capacity);
    uint8_t* out = fileData->Ptr();

    memcpy(out, magic, 4);
    memcpy(out + 4, FORMAT_CODES[format - GR_FORMAT_DXT1], 4);
    LePut16(out + 8, dims.x);
    LePut16(out + 10, dims.y);
    size_t offset = ATEX_HEADER_BYTES;

    const bool terrain = !memcmp(magic, "ATTX", 4);
    CWorkSpace space(dims, true);
    for (unsigned n = 0; n < levelCount; ++n) {
        ASSERT(levels[n]);
        const Coord2u levelDims = ImgCalcLevelDims(dims, n);
        Level level = MakeLevel(const_cast<void*>(levels[n]), format, levelDims);  // only read
        ASSERT_TEXT(level.count, "blockCount");
        space.Start(&level);
        unsigned flags = 0;
        if (terrain && n == 0 && HasTerrainBorders(format, levelDims)) {
            flags |= ATEX_LEVEL_TERRAIN_BORDERS;
            MarkBorders(level);
        }

        uint8_t* levelStart = out + offset;
        uint8_t* payload = levelStart + ATEX_LEVEL_HEADER_BYTES;
        CmpBitWriter writer(payload, (unsigned)(capacity - (payload - out)));
        const unsigned stages = AllowedStages(format);
        for (const Stage& s : STAGES) {
            if ((stages & s.flag) && EncodeStage(s, level, format, space.Kinds(), &writer))
                flags |= s.flag;
        }
        writer.Flush();

        uint8_t* raw = payload + writer.Bytes();
        ForEachRawWord(level, [&](unsigned b, unsigned w) {
            LePut32(raw, level.Word(b, w));
            raw += 4;
        });

        const unsigned levelBytes = (unsigned)(raw - levelStart);
        ASSERT_TEXT(levelBytes <= ATEX_LEVEL_HEADER_BYTES + ImgCalcLevelSize(bitCount, blockSize, dims, n),
                    "levelInfo->bytes <= 2 * sizeof(dword) + ImgCalcLevelSize(bitCount, "
                    "Coord2u(DXT_BLOCK_CX, DXT_BLOCK_CY), dims, level)");
        LePut32(levelStart, levelBytes);
        LePut32(levelStart + 4, flags);
        offset += levelBytes;
    }
    fileData->SetSize((unsigned)offset);
    return true;
}

bool ImgAtexSave(const void* const bits[], const unsigned*, EGrFormat format, Coord2u dims, unsigned levels,
                 CImgFileData* fileData) {
    return ImgAtexEncode(bits, format, dims, levels, "ATEX", fileData);
}

bool ImgAttxSave(const void* const bits[], const unsigned*, EGrFormat format, Coord2u dims, unsigned levels,
                 CImgFileData* fileData) {
    return ImgAtexEncode(bits, format, dims, levels, "ATTX", fileData);
}

// ---------------------------------------------------------------------------
// Completing the mip chain.

void ImgAtexJobFree(ImgAtexJob* job) {
    if (!job)
        return;
    if (job->argb && job->argb != job->image)
        FREE(job->argb);
    if (job->image)
        FREE(job->image);
    FREE(job);
}

// One step; false when the job is over (*result then holds its result).
static bool AtexDecodeStep(ImgAtexJob* job, unsigned bytes, const void* data, CImgFileData* fileData, int* result) {
    if (!job->image) {
        EGrFormat format;
        Coord2u dims;
        unsigned provided;
        // Sizes come from the file: both images must be of a size we decode.
        if (!ImgAtexIdentify(data, bytes, &format, &dims, &provided) || !ImgFileCheckSize(format, dims, false) ||
            !ImgFileCheckSize(GR_FORMAT_ARGB8888, dims, false)) {
            *result = 0;
            return false;
        }
        job->image = ImgMemAlloc(format, dims, 0, nullptr);
        job->format = format;
        job->dims = dims;
        job->levelCount = ImgCalcLevelCount(dims);
        // A file may already hold more than level 0: the chain goes on from
        // its last level.
        job->levelsProvided = provided < job->levelCount ? provided : job->levelCount;
        job->nextScale = job->nextConvert = job->levelsProvided;
        if (!ImgAtexLoad(data, bytes, format, dims, job->levelsProvided, job->image, nullptr)) {
            *result = 0;
            return false;
        }
        return true;
    }
    if (!job->argb) {
        job->argb = ImgMemAlloc(GR_FORMAT_ARGB8888, job->dims, 0, nullptr);
        for (unsigned n = 0; n < job->levelsProvided; ++n) {
            ImgBltLevels(&job->argb[n], nullptr, GR_FORMAT_ARGB8888, nullptr, &job->image[n], nullptr, job->format,
                         nullptr, ImgCalcLevelDims(job->dims, n), 1, 0, nullptr);
        }
        return true;
    }
    if (job->nextScale < job->levelCount) {
        const unsigned n = job->nextScale++;
        ImgScale((unsigned*)job->argb[n], ImgCalcLevelDims(job->dims, n), (const unsigned*)job->argb[n - 1],
                 ImgCalcLevelDims(job->dims, n - 1), 1.0f);
        return true;
    }
    if (job->nextConvert < job->levelCount) {
        const unsigned n = job->nextConvert++;
        ImgBltLevels(&job->image[n], nullptr, job->format, nullptr, &job->argb[n], nullptr, GR_FORMAT_ARGB8888,
                     nullptr, ImgCalcLevelDims(job->dims, n), 1, 0, nullptr);
        return true;
    }
    fileData->SetStep(65536);
    fileData->SetSize(0);
    *result = ImgAtexEncode(job->image, job->format, job->dims, job->levelCount, "ATEX", fileData) ? 1 : 0;
    return false;
}

int ImgAtexDecode(unsigned bytes, const void* data, CImgFileData* fileData, ImgAtexJob** jobPtr) {
    ASSERT(fileData);
    ImgAtexJob* job = jobPtr ? *jobPtr : nullptr;
    if (!job) {
        job = (ImgAtexJob*)ALLOCZERO(sizeof(ImgAtexJob));
        if (jobPtr)
            *jobPtr = job;
    }
    int result = 0;
    bool more;
    do {
        more = AtexDecodeStep(job, bytes, data, fileData, &result);
    } while (more && !jobPtr);
    if (more)
        return 1;
    ImgAtexJobFree(job);
    if (jobPtr)
        *jobPtr = nullptr;
    return result;
}
