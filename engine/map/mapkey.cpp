/*
 * Picks the log text once, at construction; a file id of 0 keeps the name.
 */
#include "engine/map/mapkey.h"

#include "base/rtl/str.h"

MapFileKey::MapFileKey(const wchar_t name[]) {
    unsigned stream;
    const unsigned fileId = ExtractArchiveFileId(name, &stream);
    if (fileId)
        StrPrintf(m_text, CHARS, L"%#08x", fileId);
    else
        StrPrintf(m_text, CHARS, L"%s", name);
}
