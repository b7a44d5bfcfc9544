// Image files: the handler signatures every file format implements, the file
// data buffer savers write into, and the handler table (probe order of
// loading, extensions of saving).
//
// Recognisers read only what lies inside the data and accept only what their
// loader can decode without reading past its end or writing past a level; a
// loader is called only with what its recogniser reported.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgmem.h"

// The bytes of a file being written: a growable byte array.
class CImgFileData : public TArray<uint8_t> {
public:
    CImgFileData() = default;
    explicit CImgFileData(unsigned step) : TArray<uint8_t>(step) {}

    // Sets the byte count, growing the storage by the array's growth rule.
    void SetSize(unsigned bytes) { SetCount(bytes); }
    void SetStep(unsigned step) {
        ASSERT(step);
        m_step = step;
    }
};

// True when the data is a file of the handler's format; fills the format, the
// size of level 0 and the number of levels the file holds. Reads only.
using FImgFileIdentify = bool (*)(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims,
                                  unsigned* levels);
// Decodes the levels the file holds into an image the caller allocated with
// room for every level of the chain (bits[0] is level 0). palette (256 ARGB
// words) is given only for paletted formats. False when the data turns out to
// be damaged in a way recognition does not look at (the levels are then
// partly written); the caller discards the image.
using FImgFileLoad = bool (*)(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                              void* const bits[], unsigned* palette);
// Appends the file to fileData (the front empties it first). False when the
// handler does not write this format or level count (fileData unchanged).
using FImgFileSave = bool (*)(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                              unsigned levels, CImgFileData* fileData);

// ATEX and ATTX textures.
bool ImgAtexIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgAtexLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                 void* const bits[], unsigned* palette);
bool ImgAtexSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                 unsigned levels, CImgFileData* fileData);
bool ImgAttxSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                 unsigned levels, CImgFileData* fileData);

// DDS. The table's recogniser is ImgDdsIdentify without the surface kind.
enum EImgDdsKind : unsigned { IMG_DDS_TEXTURE, IMG_DDS_VOLUME, IMG_DDS_CUBE };
bool ImgDdsIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels,
                    EImgDdsKind* kind);
bool ImgDdsLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgDdsSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);
// The six faces of a cube map, each with `levels` levels, in stored order.
bool ImgDdsReadLevels(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                      void** const faces[]);

// BMP (plain, bit fields and 8-bit run-length).
bool ImgBmpIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgBmpLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgBmpSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);
bool ImgBmpSaveRle(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                   unsigned levels, CImgFileData* fileData);

// PCX, and DCX: PCX pages that hold the mip levels.
bool ImgPcxIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgPcxLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgPcxSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);
bool ImgDcxIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgDcxLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgDcxSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);

// PSD and TGA.
bool ImgPsdIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgPsdLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgPsdSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);
bool ImgTgaIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels);
bool ImgTgaLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette);
bool ImgTgaSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);

// Write-only: JPEG (through the platform's encoder) and bare level-0 pixels.
bool ImgJpegSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                 unsigned levels, CImgFileData* fileData);
bool ImgRawSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData);

struct ImgFileReader {
    const char* name;
    FImgFileIdentify identify;
    FImgFileLoad load;
};

struct ImgFileWriter {
    const char* extension;  // lower case, without the dot
    FImgFileSave save;
};

// The readers in probe order: ATEX, DDS, BMP, DCX, PCX, PSD, TGA.
extern const ImgFileReader IMG_FILE_READERS[];
extern const unsigned IMG_FILE_READER_COUNT;
extern const ImgFileWriter IMG_FILE_WRITERS[];
extern const unsigned IMG_FILE_WRITER_COUNT;

// Images decoded from files stay below this size (the full chain; a cube map
// counts its six faces): a header may name a size that the heap's limit
// allows but a 32-bit process cannot hold, and running out of memory is a
// fatal stop. Any 4096 x 4096 ARGB 8888 chain fits.
const uint64_t IMG_FILE_MAX_IMAGE_BYTES = 256u << 20;

// Whether an image of this format and size, named by a file, may be
// allocated and decoded: a valid size for the heap (ImgMemCheckSize) whose
// full chain is within IMG_FILE_MAX_IMAGE_BYTES.
bool ImgFileCheckSize(EGrFormat format, Coord2u dims, bool cube);

// The first reader that recognises the data, or null (outputs then untouched).
const ImgFileReader* ImgFileIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims,
                                     unsigned* levels);
// The writer of an extension (A-Z compared without case), or null.
const ImgFileWriter* ImgFileFindWriter(const char extension[]);
const ImgFileWriter* ImgFileFindWriter(const wchar_t extension[]);
