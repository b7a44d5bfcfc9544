// A character list entry as the select screen hands it to the scene, for the
// scene's tests.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "qm/char/charsummary.h"
#include "qm/net/cli/netcliapi.h"

namespace pgtest {

// A character list entry with a summary record of the appearance and items.
inline NetCliCharacter Entry(const wchar_t name[], uint32_t appearance,
                             const std::vector<std::array<uint32_t, 3>>& items = {}, uint32_t visibility = 0) {
    NetCliCharacter c = {};
    wcsncpy(c.name, name, NETCLI_NAME_CHARS - 1);
    CharSummaryFields f = {};
    f.appearance = appearance;
    f.chapter = 1;
    f.itemCount = (uint32_t)items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        f.itemIds[i] = items[i][0];
        f.itemColors[i] = items[i][1];
        f.itemThirds[i] = items[i][2];
    }
    f.visibilityFlag = visibility;
    TArray<uint8_t> bytes;
    CharSummaryPack(f, &bytes);
    memcpy(c.summary, bytes.Ptr(), bytes.Count());
    c.summaryBytes = bytes.Count();
    return c;
}

}  // namespace pgtest
