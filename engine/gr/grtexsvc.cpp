#include "engine/gr/grtexsvc.h"

#include "engine/gr/grperf.h"
#include "engine/gr/grtexturei.h"

static CIGrTexture* Texture(int id) {
    return GrIdGet<CIGrTexture>(DDI_TEXTURE, id);
}

static CIGrTexture2dData* Texture2d(int id) {
    CIGrTexture* texture = Texture(id);
    ASSERT_TEXT(texture->GetType() == DDI_TEXTURE_2D, "data.GetType() == DDI_TEXTURE_2D");
    return static_cast<CIGrTexture2dData*>(texture);
}

void DdiTextureDiscardBits(int id) {
    Texture(id)->DiscardBits();
}

void DdiTextureBlt(int id, void* destBits, EGrFormat destFormat, unsigned destPitch, unsigned level) {
    CIGrTexture2dData* data = Texture2d(id);
    void* bits;
    EGrFormat format;
    Coord2u dims;
    data->GetLevel(level, &bits, &format, &dims);
    const void* source = bits;
    if (!bits) {
        source = GR_TEXTURE_PLACEHOLDER;
        format = GR_FORMAT_DXT1;
    }
    unsigned passes = 0;
    ImgBltLevels(&destBits, nullptr, destFormat, &destPitch, &source, nullptr, format, nullptr, dims, 1, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowBlt(__FILE__, __LINE__, "DdiTextureBlt()", destFormat, format, 0);
}

void DdiTextureBltRect(int id, void* const destLevels[], EGrFormat destFormat, Coord2u destPos, Coord2u destDims,
                       const unsigned destPitches[], const ImgBltRect* sourceRect, unsigned levels) {
    if (!GrIdMgrIsValid(DDI_TEXTURE, id))
        return;
    CIGrTexture2dData* data = Texture2d(id);
    ASSERT_TEXT(!(data->m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    data->EnsureTexels();
    if (!data->m_bits)
        return;
    unsigned passes = 0;
    ImgBlt(destLevels, nullptr, destFormat, destPos, destDims, destPitches, data->m_bits, nullptr, data->m_format,
           *sourceRect, data->m_dims, nullptr, levels, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowBlt(__FILE__, __LINE__, "DdiTextureBlt()", destFormat, data->m_format, 0);
}

void DdiTextureGetLevels(int id, Coord2u* dims, unsigned* levels, uint32_t* flags) {
    Texture(id)->GetDesc(dims, levels, flags);
}

unsigned IGrTextureFormatChoices(EGrFormat f, EGrFormat out[GR_TEXTURE_MAX_CHOICES]) {
    unsigned count = 0;
    out[count++] = f;
    const unsigned c = ImgFmtClassify(f);
    if (c & IMG_FMT_SIGNED)
        return count;
    const bool alpha = (c & IMG_FMT_ALPHA) != 0;
    if (c & IMG_FMT_PACKED_LUMINANCE)
        out[count++] = GR_FORMAT_AL88;
    switch (f) {
    case GR_FORMAT_RGB888: out[count++] = GR_FORMAT_ARGB8888; break;
    case GR_FORMAT_RGB555: out[count++] = GR_FORMAT_ARGB1555; break;
    case GR_FORMAT_DXTA: out[count++] = GR_FORMAT_DXT5; break;
    case GR_FORMAT_DXT1: out[count++] = GR_FORMAT_DXT3; break;
    default: break;
    }
    if (!alpha) {
        if (f != GR_FORMAT_RGB565)
            out[count++] = GR_FORMAT_RGB565;
        if (f != GR_FORMAT_RGB555)
            out[count++] = GR_FORMAT_RGB555;
    }
    if (!(c & IMG_FMT_MULTI_BIT_ALPHA) && f != GR_FORMAT_RGB555 && f != GR_FORMAT_ARGB1555)
        out[count++] = GR_FORMAT_ARGB1555;
    if (f != GR_FORMAT_ARGB4444)
        out[count++] = GR_FORMAT_ARGB4444;
    if (!alpha) {
        if (f == GR_FORMAT_RGB888)
            return count;
        out[count++] = GR_FORMAT_RGB888;
        if (f != GR_FORMAT_XRGB8888)
            out[count++] = GR_FORMAT_XRGB8888;
    }
    if (f != GR_FORMAT_ARGB8888 && f != GR_FORMAT_RGB888)
        out[count++] = GR_FORMAT_ARGB8888;
    return count;
}

unsigned DdiTextureChooseFormat(int id, unsigned n, EGrFormat* format, unsigned* bits) {
    const EGrFormat own = Texture(id)->GetFormat();
    *format = GR_FORMATS;
    *bits = 0;
    if (own >= GR_FORMATS)
        return 0;
    EGrFormat choices[GR_TEXTURE_MAX_CHOICES];
    const unsigned count = IGrTextureFormatChoices(own, choices);
    if (n >= count)
        return 0;
    *format = choices[n];
    *bits = ImgFmtGetBitCount(*format);
    return 1;
}

unsigned DdiTextureGetType(int id) {
    return Texture(id)->GetType();
}

unsigned DdiTextureExists(int id) {
    return GrIdMgrIsValid(DDI_TEXTURE, id);
}
