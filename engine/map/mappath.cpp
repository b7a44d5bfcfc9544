// Dependencies chunks: the archive files a map part needs.
#include <cwchar>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkey.h"

namespace {

// MapPathRead accepts both signatures, and MapPathWrite stores only this one.
const uint32_t PATH_SIGNATURE = 0x29939830;
const uint32_t PATH_SIGNATURE_OLD = 0x76981124;
const uint8_t PATH_VERSION = 1;
const unsigned PATH_HEADER_BYTES = 5;

}  // namespace

// Appends each name with its closing zero behind whatever filenames already holds. It adds no
// empty name to end the list, though MapPathWrite and other walks over such lists stop only at
// one. A false result leaves the array with the entries it had on entry.
bool MapPathRead(unsigned dataLength, const void* data, TArray<wchar_t>* filenames) {
    const uint8_t* p = (const uint8_t*)data;
    if (dataLength < PATH_HEADER_BYTES) {
        LogPrintf(LOG_ERROR, "MapPath: Invalid size");
        return false;
    }
    const uint32_t signature = LeGet32(p);
    if (signature != PATH_SIGNATURE && signature != PATH_SIGNATURE_OLD) {
        LogPrintf(LOG_ERROR, "MapPath: Invalid signature (expected %x, found %x)", PATH_SIGNATURE, signature);
        return false;
    }
    if (p[4] != PATH_VERSION) {
        LogPrintf(LOG_ERROR, "MapPath: Invalid version (found %u, expected %u)", p[4], PATH_VERSION);
        return false;
    }
    const unsigned before = filenames->Count();
    // Rounds down, so 10 bytes of data give (10 - 5) / 2 = 2 units and the odd last byte is not
    // read.
    const unsigned units = (dataLength - PATH_HEADER_BYTES) / 2;
    const uint8_t* text = p + PATH_HEADER_BYTES;
    unsigned start = 0;
    for (unsigned i = 0; i < units; ++i) {
        if (LeGet16(text + 2 * i))
            continue;
        const unsigned chars = i - start;
        const unsigned at = filenames->Count();
        filenames->SetCount(at + chars + 1);
        for (unsigned c = 0; c <= chars; ++c)
            (*filenames)[at + c] = (wchar_t)LeGet16(text + 2 * (start + c));
        // The name is copied before this test so that the log gets a text with its closing zero.
        // Two zeros in a row count as an empty name and fail the whole chunk, as does a name over
        // the limit.
        if (!chars || chars > MAP_PATH_MAX_CHARS) {
            MapFileKey key(filenames->Ptr() + at);
            LogPrintf(LOG_ERROR, L"MapPath: Invalid filename '%s'", key.Text());
            filenames->Trunc(before);
            return false;
        }
        start = i + 1;
    }
    return true;
}

// Walks filenames up to the empty name that ends the list and does not write that name, because
// MapPathRead refuses empty ones. The chunk goes behind anything already in the buffer.
void MapPathWrite(const wchar_t* filenames, TArray<uint8_t>* buffer) {
    ASSERT(filenames);
    ASSERT(buffer);
    uint8_t header[PATH_HEADER_BYTES];
    LePut32(header, PATH_SIGNATURE);
    header[4] = PATH_VERSION;
    buffer->Append(header, PATH_HEADER_BYTES);
    for (const wchar_t* name = filenames; *name; name += wcslen(name) + 1) {
        const unsigned chars = (unsigned)wcslen(name);
        ASSERT_TEXT(chars <= MAP_PATH_MAX_CHARS, "pathValid");
        for (unsigned c = 0; c <= chars; ++c) {
            uint8_t unit[2];
            LePut16(unit, name[c]);
            buffer->Append(unit, 2);
        }
    }
}
