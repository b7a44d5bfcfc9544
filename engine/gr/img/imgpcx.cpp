// PCX files (8 bits per plane: paletted, greyscale, three-plane colour) and
// DCX files, whose PCX pages hold the mip levels.
#include <cstring>

#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgfileio.h"

static const unsigned PCX_HEADER = 128;
static const unsigned PCX_FOOTER = 769;  // signature byte, 256 RGB triples
static const unsigned PCX_SIGNATURE2 = 12;
// The count sits in the low six bits of a run code, so 63 is the longest run, and 192 + 63 = 255
// still fits the code byte.
static const unsigned PCX_MAX_RUN = 63;
static const uint32_t DCX_MAGIC = 0x3ADE68B1;
static const unsigned DCX_MAX_PAGES = 1024;

// Checks the header and that the data could hold the picture at its tightest packing, before the
// pixels are decoded. On failure format may already be written; dims is written only on success.
static bool PcxParse(const CImgFileBytes& in, EGrFormat* format, Coord2u* dims) {
    const unsigned bytes = in.Bytes();
    if (bytes < PCX_HEADER)
        return false;
    if (in.U8(0) != 10 || in.U8(1) < 5 || in.U8(2) != 1 || in.U8(3) != 8 || in.U8(64))
        return false;
    // The corners are inclusive: 0 and 639 give a width of 640, and equal corners give one pixel.
    const unsigned x0 = in.U16(4), y0 = in.U16(6), x1 = in.U16(8), y1 = in.U16(10);
    if (x1 < x0 || y1 < y0)
        return false;
    const unsigned planes = in.U8(65);
    const unsigned paletteInfo = in.U16(68);
    // Bytes per line must equal the width, so plane lines carry no padding and the loader can
    // decode exactly dims.x values for each.
    if ((planes != 1 && planes != 3) || in.U16(66) != x1 - x0 + 1 || (paletteInfo != 1 && paletteInfo != 2))
        return false;
    // Runs stop at the end of each plane line; a code takes one byte for a
    // pixel or two for a run of up to 63, so a line of w pixels takes at
    // least 2 w / 63 bytes, rounded up.
    const uint64_t lineBytes = (2 * (uint64_t)(x1 - x0 + 1) + PCX_MAX_RUN - 1) / PCX_MAX_RUN;
    // For example, 64 pixels need (128 + 62) / 63 = 3 bytes: a two-byte run of 63 and one single
    // byte. The product is taken in 64 bits because both sides can reach 65536.
    uint64_t needed = PCX_HEADER + (uint64_t)planes * (y1 - y0 + 1) * lineBytes;
    if (planes == 3) {
        *format = GR_FORMAT_RGB888;
    } else if (paletteInfo == 2) {
        *format = GR_FORMAT_L8;
    } else {
        // The size test comes first, since bytes - PCX_FOOTER would wrap round on shorter data.
        if (bytes < PCX_HEADER + PCX_FOOTER || in.U8(bytes - PCX_FOOTER) != PCX_SIGNATURE2)
            return false;
        *format = GR_FORMAT_P8;
        needed += PCX_FOOTER;
    }
    if (bytes < needed)
        return false;
    *dims = Coord2u(x1 - x0 + 1, y1 - y0 + 1);
    return true;
}

bool ImgPcxIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    if (!PcxParse(CImgFileBytes(data, bytes), format, dims))
        return false;
    *levels = 1;
    return true;
}

// Parses the header again and compares it with the caller's format and size, because the level
// buffer was laid out from those. Rows are written tightly packed, with the planes interleaved
// into pixels.
bool ImgPcxLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    ASSERT(levels == 1);
    const CImgFileBytes file(data, bytes);
    EGrFormat fileFormat;
    Coord2u fileDims;
    if (!PcxParse(file, &fileFormat, &fileDims) || fileFormat != format || fileDims.x != dims.x ||
        fileDims.y != dims.y)
        return false;

    const bool paletted = format == GR_FORMAT_P8;
    // For a paletted file this is the position of the signature byte, where the pixel data must
    // stop.
    const unsigned end = paletted ? bytes - PCX_FOOTER : bytes;
    if (palette) {
        // The palette follows the footer's signature byte.
        const unsigned p = end + 1;
        // Entries come out opaque, as the file stores no alpha. The other formats fill the palette
        // with opaque black.
        for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
            palette[i] = paletted ? 0xFF000000 | file.U8(p + 3 * i) << 16 | file.U8(p + 3 * i + 1) << 8 |
                                        file.U8(p + 3 * i + 2)
                                  : 0xFF000000;
        }
    }

    // A second view that ends before the footer, so damaged runs cannot take palette bytes for
    // pixels.
    const CImgFileBytes in(data, end);
    const unsigned planes = format == GR_FORMAT_RGB888 ? 3 : 1;
    uint8_t* level = (uint8_t*)bits[0];
    uint64_t offset = PCX_HEADER;
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned plane = 0; plane < planes; ++plane) {
            // Red is plane 0 and the highest byte of a pixel.
            uint8_t* dest = level + (uint64_t)y * dims.x * planes + (planes - 1 - plane);
            unsigned x = 0;
            while (x < dims.x) {
                unsigned value = in.U8(offset++);
                unsigned count = 1;
                // The top two bits mark a run: 197 then 16 writes five pixels of 16. A code of 192
                // has count 0, so it uses up two bytes and writes nothing.
                if (value >= 192) {
                    count = value & 63;
                    value = in.U8(offset++);
                }
                // Runs do not carry over into the next plane line.
                for (; count && x < dims.x; --count, ++x)
                    dest[(uint64_t)x * planes] = (uint8_t)value;
            }
        }
    }
    return true;
}

// Encodes one plane line, reading every stride-th byte so that a single channel is picked out of
// interleaved pixels. Runs never cross into another line, as the loader requires. Seventy equal
// bytes of 9 become 255, 9, 199, 9: a run of 63 and one of 7.
static void PcxEncodeLine(CImgFileWriter* out, const uint8_t* source, unsigned stride, unsigned count) {
    unsigned x = 0;
    while (x < count) {
        const uint8_t value = source[(uint64_t)x * stride];
        unsigned run = 1;
        while (x + run < count && run < PCX_MAX_RUN && source[(uint64_t)(x + run) * stride] == value)
            ++run;
        // A lone value of 192 or more would read back as a run code, so it is written as a run of
        // one: 200 becomes 193, 200.
        if (run > 1 || value >= 192)
            out->U8(192 + run);
        out->U8(value);
        x += run;
    }
}

// Appends to fileData. Every refusal comes before the first append, so a false return leaves the
// existing contents as they were.
bool ImgPcxSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    if (levels != 1 || (format != GR_FORMAT_RGB888 && format != GR_FORMAT_L8 && format != GR_FORMAT_P8))
        return false;
    // The header's corners and bytes per line are 16-bit.
    if (dims.x > 0xFFFF || dims.y > 0x10000)
        return false;
    ASSERT(bits && fileData);
    ASSERT(palette || format != GR_FORMAT_P8);
    const unsigned planes = format == GR_FORMAT_RGB888 ? 3 : 1;
    // PcxEncodeLine writes at most two bytes per pixel, reached when no neighbours match and all
    // values are 192 or more.
    const uint64_t worst = (uint64_t)dims.x * dims.y * planes * 2 + PCX_HEADER + PCX_FOOTER;
    if (fileData->Count() + worst > MAX_ALLOC)
        return false;
    fileData->ReserveExtra((unsigned)worst);

    // The 8-bit formats' colour list: the palette, or a grey ramp.
    uint8_t colors[IMG_PALETTE_ENTRIES * 3];
    for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
        const unsigned argb = format == GR_FORMAT_P8 ? palette[i] : i * 0x010101;
        colors[3 * i] = (uint8_t)(argb >> 16);
        colors[3 * i + 1] = (uint8_t)(argb >> 8);
        colors[3 * i + 2] = (uint8_t)argb;
    }

    CImgFileWriter out(fileData);
    // Fields not set below stay zero, among them the top left corner and byte 64, which PcxParse
    // insists on.
    uint8_t* header = out.AppendZero(PCX_HEADER);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    LePut16(header + 8, dims.x - 1);
    LePut16(header + 10, dims.y - 1);
    LePut16(header + 12, 72);
    LePut16(header + 14, 72);
    // The header's own 16-colour field, bytes 16 to 63, takes entries 240 to 255 of the list. The
    // loader does not read it.
    if (planes == 1)
        memcpy(header + 16, colors + 240 * 3, 16 * 3);
    header[65] = (uint8_t)planes;
    LePut16(header + 66, dims.x);
    // This field alone tells L8 from P8 on loading, since both are written with one plane and a
    // footer.
    LePut16(header + 68, format == GR_FORMAT_L8 ? 2 : 1);

    const uint8_t* level = (const uint8_t*)bits[0];
    for (unsigned y = 0; y < dims.y; ++y) {
        const uint8_t* row = level + (uint64_t)y * dims.x * planes;
        for (unsigned plane = 0; plane < planes; ++plane)
            PcxEncodeLine(&out, row + (planes - 1 - plane), planes, dims.x);
    }
    // The footer must come last, because PcxParse finds the signature by counting 769 bytes back
    // from the end.
    if (planes == 1) {
        out.U8(PCX_SIGNATURE2);
        out.AppendBytes(colors, sizeof(colors));
    }
    return true;
}

// DCX: the page offsets and every page's format and size, checked.
struct DcxInfo {
    EGrFormat format;
    Coord2u dims;
    unsigned pages;
};

// Walks the offset table, then identifies each page as a PCX file of its own. Pages must share one
// format and halve in size from one to the next. The info is complete only when this returns true.
static bool DcxParse(const CImgFileBytes& in, DcxInfo* info) {
    const unsigned bytes = in.Bytes();
    if (bytes < 12 || in.U32(0) != DCX_MAGIC)
        return false;
    unsigned pages = 0;
    // A zero offset ends the table; a full table of 1024 has no terminator. The size test keeps
    // each read inside the data.
    while (pages < DCX_MAX_PAGES && 4 + 4 * (pages + 1) <= bytes && in.U32(4 + 4 * pages))
        ++pages;
    if (!pages)
        return false;
    Coord2u expected(0, 0);
    for (unsigned page = 0; page < pages; ++page) {
        const uint32_t start = in.U32(4 + 4 * page);
        // A page runs up to the next page's offset, the last one to the end of the data. Offsets
        // must therefore rise strictly, and a paletted page's footer must sit right at that end.
        const uint32_t end = page + 1 < pages ? in.U32(8 + 4 * page) : bytes;
        if (start < 4 + 4 * pages || end <= start || end > bytes)
            return false;
        EGrFormat format;
        Coord2u dims;
        unsigned levels;
        if (!ImgPcxIdentify(in.Ptr() + start, end - start, &format, &dims, &levels))
            return false;
        if (!page) {
            info->format = format;
            info->dims = dims;
            // More pages than the chain has levels would not fit the image.
            if (pages > ImgCalcLevelCount(dims))
                return false;
        } else if (format != info->format || dims.x != expected.x || dims.y != expected.y) {
            return false;
        }
        // Halves each side, never below 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        expected = Coord2u(dims.x > 1 ? dims.x / 2 : 1, dims.y > 1 ? dims.y / 2 : 1);
    }
    info->pages = pages;
    return true;
}

bool ImgDcxIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    DcxInfo info;
    if (!DcxParse(CImgFileBytes(data, bytes), &info))
        return false;
    *format = info.format;
    *dims = info.dims;
    *levels = info.pages;
    return true;
}

// May load fewer levels than the file has pages, starting from the largest. If a later page fails,
// the levels before it are already written.
bool ImgDcxLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    const CImgFileBytes in(data, bytes);
    DcxInfo info;
    if (!DcxParse(in, &info) || info.format != format || info.dims.x != dims.x || info.dims.y != dims.y ||
        levels > info.pages)
        return false;
    // Each page's palette replaces the previous one: the last page's stays.
    for (unsigned page = 0; page < levels; ++page) {
        const uint32_t start = in.U32(4 + 4 * page);
        // Tests against the file's page count, not levels, so the last page loaded still ends
        // where the next one starts.
        const uint32_t end = page + 1 < info.pages ? in.U32(8 + 4 * page) : bytes;
        if (!ImgPcxLoad(in.Ptr() + start, end - start, format, ImgCalcLevelDims(dims, page), 1, bits + page,
                        palette))
            return false;
    }
    return true;
}

// Reserves the offset table first, then encodes each level into a scratch buffer, notes where it
// will start and appends it.
bool ImgDcxSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    if (!levels || levels > DCX_MAX_PAGES)
        return false;
    ASSERT(bits && fileData);
    const unsigned base = fileData->Count();
    // Room for the closing zero is added unless the table is full: 3 levels take 16 bytes, 1024
    // take 4096.
    const unsigned tableBytes = 4 * (levels + (levels < DCX_MAX_PAGES ? 1 : 0));
    CImgFileWriter out(fileData);
    out.U32(DCX_MAGIC);
    out.AppendZero(tableBytes);
    CImgFileData page;
    for (unsigned level = 0; level < levels; ++level) {
        page.SetSize(0);
        if (!ImgPcxSave(bits + level, palette, format, ImgCalcLevelDims(dims, level), 1, &page)) {
            // Drops the magic, the table and any pages already appended, leaving the caller's data
            // at its former size.
            fileData->SetSize(base);
            return false;
        }
        // Offsets count from the DCX magic, not from the start of fileData, which may already hold
        // other data. The pointer is fetched again each time because appending can move the
        // buffer.
        LePut32(fileData->Ptr() + base + 4 + 4 * level, out.Offset() - base);
        out.AppendBytes(page.Ptr(), page.Count());
    }
    return true;
}
