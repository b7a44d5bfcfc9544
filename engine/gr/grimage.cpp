// The image front: chooses the file reader or writer, checks arguments,
// limits level counts and turns paletted files into true colour on request.
#include "engine/gr/grimage.h"

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/img/imgatex.h"
#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgscale.h"

// GrImageSave applies this step to whatever buffer it is given, replacing the one the buffer was
// built with.
static const unsigned GR_IMAGE_SAVE_STEP = 0x10000;
static const unsigned GR_IMAGE_FILE_STEP = 256;

// While null, slow conversions go unreported.
static FGrImageSlowBlt s_slowBlt;

void GrImageSetSlowBltProc(FGrImageSlowBlt proc) { s_slowBlt = proc; }

// The file and line passed on are those of this function, so context and the two formats are what
// tell one caller from another.
static void WarnSlowBlt(unsigned passes, const char context[], EGrFormat destFormat, EGrFormat sourceFormat,
                        unsigned flags) {
    if (passes > 1 && s_slowBlt)
        s_slowBlt(__FILE__, __LINE__, context, destFormat, sourceFormat, flags);
}

// The blitter takes fewer levels than a chain can have: long chains go in
// runs. blit(first, count, passes out) does one run; returns the most passes.
template <class BLIT>
static unsigned InRuns(unsigned levels, BLIT blit) {
    unsigned maxPasses = 0;
    // With N = MAX_LEVEL_COUNT - 1, a chain of N + 2 levels goes as N levels from 0, then 2 levels
    // from N. Zero levels make no run and return 0, which raises no warning.
    for (unsigned first = 0; first < levels; first += MAX_LEVEL_COUNT - 1) {
        const unsigned count = levels - first < MAX_LEVEL_COUNT - 1 ? levels - first : MAX_LEVEL_COUNT - 1;
        unsigned passes = 0;
        blit(first, count, &passes);
        maxPasses = passes > maxPasses ? passes : maxPasses;
    }
    return maxPasses;
}

// Changes format only: both images share dims. Each run shifts the two pointer arrays and the dims
// by its first level, so the blitter sees a chain that starts at its own level 0.
static void ConvertLevels(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat,
                          const void* const sourceBits[], const unsigned* sourcePalette, EGrFormat sourceFormat,
                          Coord2u dims, unsigned levels, unsigned flags, const char context[]) {
    const unsigned passes = InRuns(levels, [&](unsigned first, unsigned count, unsigned* runPasses) {
        ImgBltLevels(destBits + first, destPalette, destFormat, nullptr, sourceBits + first, sourcePalette,
                     sourceFormat, nullptr, ImgCalcLevelDims(dims, first), count, flags, runPasses);
    });
    WarnSlowBlt(passes, context, destFormat, sourceFormat, flags);
}

// Zero asks for the full chain, and too large a request is cut to it: if the full chain has 9
// levels, 0 gives 9, 3 gives 3 and 12 gives 9.
static unsigned CappedLevels(Coord2u dims, unsigned levels) {
    const unsigned full = ImgCalcLevelCount(dims);
    return levels && levels < full ? levels : full;
}

// The outputs a failed load leaves, each where asked for.
static void ClearDescription(EGrFormat* format, Coord2u* dims, unsigned* levels) {
    if (format)
        *format = GR_FORMATS;
    if (dims)
        *dims = Coord2u(0, 0);
    if (levels)
        *levels = 0;
}

// What the caller asks for decides the work. With bits and palette, a paletted image comes back as
// stored; with bits alone it is expanded to true colour; without bits only the description is
// filled in. The caller owns *bits and frees it with GrImageFree. Returns 1 on success; on 0 the
// requested outputs stay null, zero or GR_FORMATS.
unsigned GrImageLoadFromMemory(unsigned size, const void* data, void*** bits, unsigned** palette,
                               EGrFormat* format, Coord2u* dims, unsigned* levels) {
    // A palette is only handed out together with the pixels it belongs to.
    ASSERT(bits || !palette);
    // Outputs are cleared before the first return and written again only at the end, so no failure
    // path leaves a half-filled result.
    if (bits)
        *bits = nullptr;
    if (palette)
        *palette = nullptr;
    ClearDescription(format, dims, levels);
    if (!data || !size)
        return 0;

    EGrFormat fileFormat;
    Coord2u fileDims;
    unsigned fileLevels;
    const ImgFileReader* reader = ImgFileIdentify(data, size, &fileFormat, &fileDims, &fileLevels);
    if (!reader)
        return 0;
    // A header may promise more than memory can hold: refuse before allocating.
    if (!ImgFileCheckSize(fileFormat, fileDims, false))
        return 0;
    // A header may also claim more levels than its dimensions allow; the cap keeps the reader and
    // the conversion within the full chain.
    fileLevels = fileLevels < ImgCalcLevelCount(fileDims) ? fileLevels : ImgCalcLevelCount(fileDims);

    const bool paletted = (ImgFmtClassify(fileFormat) & IMG_FMT_PALETTED) != 0;
    EGrFormat outFormat = fileFormat;
    void** block = nullptr;
    unsigned* blockPalette = nullptr;
    // A paletted file is decoded even when only its format is wanted: the answer depends on
    // whether the palette has alpha, which is known only once it has been loaded.
    if (bits || (format && paletted)) {
        block = ImgMemAlloc(fileFormat, fileDims, 0, &blockPalette);
        if (!reader->load(data, size, fileFormat, fileDims, fileLevels, block, blockPalette)) {
            ExeHeapFree(block);
            return 0;
        }
    }
    if (paletted && !palette && block) {
        // Chosen even when bits is null, so that asking for the format gives the same answer as a
        // load without a palette.
        outFormat = ImgPalHasAlpha(blockPalette) ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB888;
        if (bits) {
            // The earlier check was made for the file's own format; the true-colour copy has a
            // different size and needs its own.
            if (!ImgFileCheckSize(outFormat, fileDims, false)) {
                ExeHeapFree(block);
                return 0;
            }
            void** trueColor = ImgMemAlloc(outFormat, fileDims, 0, nullptr);
            ConvertLevels(trueColor, nullptr, outFormat, block, blockPalette, fileFormat, fileDims, fileLevels, 0,
                          "Depalettize()");
            // The palette came with this block and is not freed separately, so it can go only
            // after the conversion has read it, and the pointer is dropped below.
            ExeHeapFree(block);
            block = trueColor;
            blockPalette = nullptr;
        }
    }

    if (bits) {
        *bits = block;
        if (palette)
            *palette = blockPalette;
    } else {
        // Here the pixels were decoded at most to settle the format, and nobody receives them.
        ExeHeapFree(block);
    }
    if (format)
        *format = outFormat;
    if (dims)
        *dims = fileDims;
    if (levels)
        *levels = fileLevels;
    return 1;
}

unsigned GrImageLoadFromFile(const wchar_t fileName[], void*** bits, unsigned** palette, EGrFormat* format,
                             Coord2u* dims, unsigned* levels) {
    unsigned error = 0;
    HFile file = FileOpenPath(fileName, FILE_OPEN_READ, &error);
    // An empty input takes the loader's failure path, which clears the caller's outputs in the
    // same way as a bad file.
    if (!file)
        return GrImageLoadFromMemory(0, nullptr, bits, palette, format, dims, levels);
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    const unsigned result = GrImageLoadFromMemory(data ? bytes : 0, data, bits, palette, format, dims, levels);
    // The loader decodes into a block of its own, so the file's data can go now; this needs the
    // file handle and must precede the close.
    if (data)
        FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return result;
}

// Accepts only DDS files that hold a cube map. The faces keep the file's format, and with faces
// null only the description is returned.
unsigned GrImageLoadCubeFromMemory(unsigned size, const void* data, void**** faces, EGrFormat* format,
                                   Coord2u* dims, unsigned* levels) {
    if (faces)
        *faces = nullptr;
    ClearDescription(format, dims, levels);
    if (!data || !size)
        return 0;
    EGrFormat fileFormat;
    Coord2u fileDims;
    unsigned fileLevels;
    EImgDdsKind kind;
    // The last argument tells the size check that this is a cube, where the flat loader passes
    // false.
    if (!ImgDdsIdentify(data, size, &fileFormat, &fileDims, &fileLevels, &kind) || kind != IMG_DDS_CUBE ||
        !ImgFileCheckSize(fileFormat, fileDims, true))
        return 0;
    if (faces) {
        void*** cube = ImgMemAllocCube(fileFormat, fileDims, 0);
        if (!ImgDdsReadLevels(data, size, fileFormat, fileDims, fileLevels, cube)) {
            // The cube is one allocation, so a single free takes the pointers and the pixels of
            // all faces.
            ExeHeapFree(cube);
            return 0;
        }
        *faces = cube;
    }
    if (format)
        *format = fileFormat;
    if (dims)
        *dims = fileDims;
    if (levels)
        *levels = fileLevels;
    return 1;
}

// Run by GrImageSaveFile as well as GrImageSave, so a paletted image without a palette is caught
// at the outer call.
static void CheckSaveArgs(const unsigned* palette, EGrFormat format) {
    ASSERT(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED));
}

// The encoder is picked by file name only; nothing is written to disk here, the encoded bytes end
// up in fileData.
unsigned GrImageSave(CImgFileData* fileData, const wchar_t fileName[], const void* const bits[],
                     const unsigned* palette, EGrFormat format, Coord2u dims, unsigned levels) {
    ASSERT(fileData);
    CheckSaveArgs(palette, format);
    ASSERT(fileName);
    // The text after the last dot wins: "a.b.dds" gives "dds". Without a dot the whole name is
    // looked up.
    const wchar_t* extension = fileName;
    for (const wchar_t* c = fileName; *c; ++c) {
        if (*c == L'.')
            extension = c + 1;
    }
    const ImgFileWriter* writer = ImgFileFindWriter(extension);
    if (!writer)
        return 0;
    // Reached only once a writer is found, so an unknown extension leaves the buffer's old content
    // alone; otherwise that content is replaced.
    fileData->SetStep(GR_IMAGE_SAVE_STEP);
    fileData->SetSize(0);
    return writer->save(bits, palette, format, dims, CappedLevels(dims, levels), fileData) ? 1 : 0;
}

unsigned GrImageSaveFile(const wchar_t fileName[], const void* const bits[], const unsigned* palette,
                         EGrFormat format, Coord2u dims, unsigned levels) {
    CheckSaveArgs(palette, format);
    CImgFileData buffer(GR_IMAGE_FILE_STEP);
    // Encoding finishes in memory before the file is opened for writing, so a failed encode does
    // not touch an existing file.
    if (!GrImageSave(&buffer, fileName, bits, palette, format, dims, levels))
        return 0;
    unsigned error = 0;
    HFile file = FileOpenPath(fileName, FILE_OPEN_WRITE, &error);
    if (!file)
        return 0;
    const bool written = FileWrite(file, buffer.Ptr(), buffer.Count());
    HandleClose(HandleToRec(file));
    return written ? 1 : 0;
}

// Copies a rectangle between images that may differ in size, format and position, over the levels
// both chains have. Rectangles and dims are given for level 0.
void GrImageBlt(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destPos,
                Coord2u destDims, const void* const sourceBits[], const unsigned* sourcePalette,
                EGrFormat sourceFormat, const ImgBltRect& sourceRect, Coord2u sourceDims, unsigned levels,
                unsigned flags) {
    const Coord2u destBlock = ImgCalcBlockSize(destFormat);
    ASSERT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED));
    ASSERT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED));
    // Block sizes are powers of two, so the mask finds any remainder. For a block 4 wide, position
    // 8 with width 16 gives 24 & 3 = 0 and passes; position 6 gives 22 & 3 = 2 and fails.
    ASSERT(!((destPos.x | destDims.x) & (destBlock.x - 1)));
    ASSERT(!((destPos.y | destDims.y) & (destBlock.y - 1)));
    ASSERT(!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1)));
    ASSERT(!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1)));
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(MathIsPow2(sourceDims.x));
    ASSERT(MathIsPow2(sourceDims.y));

    const unsigned destLevels = ImgCalcLevelCount(destDims);
    const unsigned sourceLevels = ImgCalcLevelCount(sourceDims);
    // The shorter chain sets the limit: 7 destination and 5 source levels give 5, and levels can
    // only lower that. Zero means all common levels.
    unsigned count = destLevels < sourceLevels ? destLevels : sourceLevels;
    if (levels && levels < count)
        count = levels;
    const unsigned passes = InRuns(count, [&](unsigned first, unsigned runLevels, unsigned* runPasses) {
        // Unlike ConvertLevels, this passes the arrays and dims unshifted and hands over first,
        // leaving the blitter to find each level's position and size.
        ImgBltRun(destBits, destPalette, destFormat, destPos, destDims, nullptr, sourceBits, sourcePalette,
                  sourceFormat, sourceRect, sourceDims, nullptr, first, runLevels, flags, runPasses);
    });
    WarnSlowBlt(passes, "GrImageBlt()", destFormat, sourceFormat, flags);
}

// For two images of the same dims. Both arrays need a pointer for each level converted, which with
// levels 0 is the full chain.
void GrImageConvert(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat,
                    const void* const sourceBits[], const unsigned* sourcePalette, EGrFormat sourceFormat,
                    Coord2u dims, unsigned levels, unsigned flags) {
    ASSERT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED));
    ASSERT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED));
    ConvertLevels(destBits, destPalette, destFormat, sourceBits, sourcePalette, sourceFormat, dims,
                  CappedLevels(dims, levels), flags, "GrImageBlt()");
}

// Fills in the levels after levelsProvided by shrinking the last one given. The bits array must
// already have memory for every wanted level.
void GrImageBuildMips(void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                      unsigned levelsProvided, unsigned levelsWanted, float sharpness) {
    ASSERT(format < GR_FORMATS);
    // The first new level is scaled from the one before it, so at least level 0 must exist.
    ASSERT(levelsProvided);
    const unsigned wanted = CappedLevels(dims, levelsWanted);
    if (levelsProvided >= wanted)
        return;

    // Resampling works in ARGB 8888.
    void* const* argb = bits;
    void** temp = nullptr;
    if (format != GR_FORMAT_ARGB8888) {
        // The copy has room for all wanted levels, but only the provided ones are converted into
        // it; the loop below fills the rest.
        temp = ImgMemAlloc(GR_FORMAT_ARGB8888, dims, wanted, nullptr);
        ConvertLevels(temp, nullptr, GR_FORMAT_ARGB8888, bits, palette, format, dims, levelsProvided, 0,
                      "GrImageBlt()");
        argb = temp;
    }
    // Has to run upwards, as each level is made from the previous result: with 1 provided and 4
    // wanted, 0 makes 1, 1 makes 2 and 2 makes 3. An ARGB 8888 image is written directly into the
    // caller's memory.
    for (unsigned level = levelsProvided; level < wanted; ++level) {
        ImgScale((unsigned*)argb[level], ImgCalcLevelDims(dims, level), (const unsigned*)argb[level - 1],
                 ImgCalcLevelDims(dims, level - 1), sharpness);
    }
    if (temp) {
        // Only the new levels go back, so the caller's own levels are not altered by a round trip
        // through ARGB. Pointers and dims are shifted by the same number of levels to stay
        // matched.
        ConvertLevels(bits + levelsProvided, palette, format, temp + levelsProvided, nullptr, GR_FORMAT_ARGB8888,
                      ImgCalcLevelDims(dims, levelsProvided), wanted - levelsProvided, 0, "GrImageBlt()");
        ExeHeapFree(temp);
    }
}

// Resizes level 0 only. The scaler takes ARGB 8888 on both sides, so each side in another format
// gets a one-level temporary: the source is converted before scaling, the destination after it.
void GrImageScale(void* const destBits[], const unsigned* destPalette, EGrFormat destFormat, Coord2u destDims,
                  const void* const sourceBits[], const unsigned* sourcePalette, EGrFormat sourceFormat,
                  Coord2u sourceDims, float sharpness) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(destDims.x);
    ASSERT(destDims.y);
    ASSERT(sourceFormat < GR_FORMATS);
    ASSERT(sourceDims.x);
    ASSERT(sourceDims.y);

    const void* const* source = sourceBits;
    void** sourceTemp = nullptr;
    if (sourceFormat != GR_FORMAT_ARGB8888) {
        sourceTemp = ImgMemAlloc(GR_FORMAT_ARGB8888, sourceDims, 1, nullptr);
        ConvertLevels(sourceTemp, nullptr, GR_FORMAT_ARGB8888, sourceBits, sourcePalette, sourceFormat, sourceDims,
                      1, 0, "GrImageBlt()");
        source = sourceTemp;
    }
    void* const* dest = destBits;
    void** destTemp = nullptr;
    if (destFormat != GR_FORMAT_ARGB8888) {
        destTemp = ImgMemAlloc(GR_FORMAT_ARGB8888, destDims, 1, nullptr);
        // The scaler now writes to the temporary; the caller's destination is filled by the
        // conversion further down.
        dest = destTemp;
    }
    ImgScale((unsigned*)dest[0], destDims, (const unsigned*)source[0], sourceDims, sharpness);
    if (destTemp) {
        ConvertLevels(destBits, destPalette, destFormat, destTemp, nullptr, GR_FORMAT_ARGB8888, destDims, 1, 0,
                      "GrImageBlt()");
        ExeHeapFree(destTemp);
    }
    ExeHeapFree(sourceTemp);
}

unsigned GrImageCalcLevelCount(Coord2u dims) { return ImgCalcLevelCount(dims); }

void** GrImageAlloc(EGrFormat format, Coord2u dims, unsigned levels, unsigned** palette) {
    return ImgMemAlloc(format, dims, levels, palette);
}

// Pixels and level pointers are freed as one block, so pass the array exactly as GrImageAlloc or a
// loader returned it, not one advanced to a later level.
void GrImageFree(void* const bits[]) { ExeHeapFree((void*)bits); }

unsigned GrImageDecodeAtex(unsigned size, const void* data, CImgFileData* fileData, ImgAtexJob** job) {
    const uint8_t* bytes = (const uint8_t*)data;
    // The size and null tests come first, so the four signature bytes are read only when they
    // exist.
    if (size <= 3 || !bytes || bytes[0] != 'A' || bytes[1] != 'T' || bytes[2] != 'E' || bytes[3] != 'X')
        return 0;
    return (unsigned)ImgAtexDecode(size, data, fileData, job);
}
