// The handler table: which reader is asked first, and which writer serves an
// extension.
#include "engine/gr/img/imgfile.h"

#include <cstring>

#include "base/rtl/str.h"
#include "engine/gr/img/imgfileio.h"

// Drops the surface kind so that the DDS recogniser fits the table's signature; a caller that must
// tell a cube map or volume from a plain texture has to ask ImgDdsIdentify itself.
static bool DdsIdentifyAnyKind(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims,
                               unsigned* levels) {
    EImgDdsKind kind;
    return ImgDdsIdentify(data, bytes, format, dims, levels, &kind);
}

// The order matters: earlier formats have the more specific headers.
const ImgFileReader IMG_FILE_READERS[] = {
    {"ATEX", ImgAtexIdentify, ImgAtexLoad},    {"DDS", DdsIdentifyAnyKind, ImgDdsLoad},
    {"BMP", ImgBmpIdentify, ImgBmpLoad},       {"DCX", ImgDcxIdentify, ImgDcxLoad},
    {"PCX", ImgPcxIdentify, ImgPcxLoad},       {"PSD", ImgPsdIdentify, ImgPsdLoad},
    {"TGA", ImgTgaIdentify, ImgTgaLoad},
};
// Counted here because the header declares the array without a bound, so sizeof works only next to
// the definition.
const unsigned IMG_FILE_READER_COUNT = sizeof(IMG_FILE_READERS) / sizeof(IMG_FILE_READERS[0]);

const ImgFileWriter IMG_FILE_WRITERS[] = {
    {"atex", ImgAtexSave}, {"attx", ImgAttxSave}, {"bmp", ImgBmpSave}, {"dcx", ImgDcxSave},
    {"dds", ImgDdsSave},   {"jpg", ImgJpegSave},  {"pcx", ImgPcxSave}, {"psd", ImgPsdSave},
    {"raw", ImgRawSave},   {"rle", ImgBmpSaveRle}, {"tga", ImgTgaSave},
};
const unsigned IMG_FILE_WRITER_COUNT = sizeof(IMG_FILE_WRITERS) / sizeof(IMG_FILE_WRITERS[0]);

const ImgFileReader* ImgFileIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims,
                                     unsigned* levels) {
    ASSERT(format && dims && levels);
    for (const ImgFileReader& reader : IMG_FILE_READERS) {
        EGrFormat fileFormat;
        Coord2u fileDims;
        unsigned fileLevels;
        // Each reader fills locals, so one that writes some results and then refuses leaves
        // nothing behind in the caller's outputs.
        if (reader.identify(data, bytes, &fileFormat, &fileDims, &fileLevels)) {
            *format = fileFormat;
            *dims = fileDims;
            *levels = fileLevels;
            return &reader;
        }
    }
    return nullptr;
}

bool ImgFileCheckSize(EGrFormat format, Coord2u dims, bool cube) {
    if (!ImgMemCheckSize(format, dims, 0, cube))
        return false;
    const unsigned levels = ImgCalcLevelCount(dims);
    ImgMemLayout layout;
    ImgMemCalcLayout(&layout, ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels, levels + 1,
                     false);
    // The layout covers one face, so a cube map's face gets a sixth of the limit, 44,739,242
    // bytes. A 4096 x 4096 ARGB 8888 face needs 67,108,864 for level 0 alone and is refused as a
    // cube, though it passes as a single image.
    return layout.dataBytes <= IMG_FILE_MAX_IMAGE_BYTES / (cube ? IMG_CUBE_FACES : 1);
}

const ImgFileWriter* ImgFileFindWriter(const char extension[]) {
    ASSERT(extension);
    for (const ImgFileWriter& writer : IMG_FILE_WRITERS) {
        if (!StrCmpI(extension, writer.extension))
            return &writer;
    }
    return nullptr;
}

const ImgFileWriter* ImgFileFindWriter(const wchar_t extension[]) {
    ASSERT(extension);
    // Every known extension is short and plain ASCII.
    char narrow[8];
    unsigned i = 0;
    for (; extension[i]; ++i) {
        // Leaves room for the terminator, so at most 7 characters pass. Without the 0x80 test the
        // cast below would fold U+0162 to 'b' and match a wrong extension.
        if (i + 1 >= sizeof(narrow) || extension[i] >= 0x80)
            return nullptr;
        narrow[i] = (char)extension[i];
    }
    narrow[i] = 0;
    return ImgFileFindWriter(narrow);
}

void CImgFileBytes::Copy(void* dest, uint64_t offset, unsigned count) const {
    uint8_t* out = (uint8_t*)dest;
    // The offset is compared first so that the subtraction cannot wrap. With 10 bytes of data,
    // offset 8 and count 4, inside is 2 and the last 2 bytes are zeroed.
    unsigned inside = offset < m_bytes ? (unsigned)(m_bytes - offset < count ? m_bytes - offset : count) : 0;
    if (inside)
        memcpy(out, m_data + offset, inside);
    if (count > inside)
        memset(out + inside, 0, count - inside);
}

void CImgFileWriter::AppendBytes(const void* source, unsigned count) {
    // Append may move the storage before the copy runs, so source must not point into the same
    // file data.
    if (count)
        memcpy(Append(count), source, count);
}

bool ImgRawSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    (void)palette;
    // Refuses before anything is appended, which keeps fileData unchanged on failure. Paletted
    // pixels would be useless here, since the output has no place for the palette.
    if (levels != 1 || (ImgFmtClassify(format) & IMG_FMT_PALETTED))
        return false;
    ASSERT(bits && fileData);
    CImgFileWriter(fileData).AppendBytes(bits[0], ImgCalcFormatLevelSize(format, dims, 0));
    return true;
}
