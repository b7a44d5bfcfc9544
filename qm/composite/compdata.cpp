// What composite ids say of themselves, and the files they need.
#include "qm/composite/composite.h"

#include "qm/const/constappear.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"

namespace {

// The low 11 bits, 0x7FF: a short form can hold indices 0 to 2047.
const uint32_t SHORT_INDEX_MASK = (1u << COMPOSITE_SHORT_TYPE_SHIFT) - 1;
// Five bits remain for the type, so 1 << 5 = 32 types, 0 to 31, fit.
const uint32_t SHORT_TYPE_LIMIT = 1u << (16 - COMPOSITE_SHORT_TYPE_SHIFT);
const float BODY_SCALE_STEP = 0.02f;

}  // namespace

bool CompositeDataLoad() {
    unsigned error = 0;
    HFile file = FileExists(nullptr, COMPOSITE_DATA_FILE_ID) ? FileOpenId(COMPOSITE_DATA_FILE_ID, FILE_OPEN_READ, &error)
                                                            : nullptr;
    if (!file) {
        LogPrintf(LOG_INFO, "Composite: no composite data (archive file %u)", COMPOSITE_DATA_FILE_ID);
        return false;
    }
    unsigned bytes = 0;
    // The content is read only to learn its size for the log. It is freed before the handle
    // closes, because FileFreeData still takes the file.
    if (const void* data = FileRead(file, &bytes))
        FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    LogPrintf(LOG_INFO, "Composite: composite data, archive file %u, %u bytes", COMPOSITE_DATA_FILE_ID, bytes);
    return true;
}

unsigned CompositeDataGetType(uint32_t id) {
    return id >> COMPOSITE_TYPE_SHIFT;
}

bool CompositeDataIsExtraType(uint32_t id) {
    return CompositeDataGetType(id) >= COMPOSITE_TYPE_EXTRA_FIRST;
}

unsigned CompositeDataGetIds(unsigned type, unsigned race, unsigned profession, TArray<uint32_t>* ids) {
    ASSERT(ids);
    ASSERT(type >= COMPOSITE_TYPE_FACE_FEMALE && type <= COMPOSITE_TYPE_HAIR_MALE);
    ids->Clear();
    // Female is sex 1 here; the face and hair types both list female first.
    const unsigned sex = (type == COMPOSITE_TYPE_FACE_FEMALE || type == COMPOSITE_TYPE_HAIR_FEMALE) ? 1 : 0;
    const bool faces = type <= COMPOSITE_TYPE_FACE_MALE;
    const unsigned property = faces ? CONST_APPEARANCE_FACE : CONST_APPEARANCE_HAIR_STYLE;
    const unsigned count = ConstCharGetAppearanceCount(property, race, profession, sex);
    // Faces are numbered through the races: if races 0 and 1 offer 3 and 4 faces, those of race 2
    // start at 7. For hair styles the loop does not run, and the value comes from the table
    // instead.
    unsigned first = 0;
    for (unsigned r = 0; faces && r < race; ++r)
        first += ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, r, profession, sex);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned value = faces ? first + i : ConstCharGetHairStyle(i, race, profession, sex);
        ids->Add(type << COMPOSITE_TYPE_SHIFT | value);
    }
    return count;
}

bool CompositeDataMatches(uint32_t id, unsigned /*profession*/, unsigned type) {
    return CompositeDataGetType(id) == type;
}

uint32_t CompositeIdFromShort(uint32_t shortId) {
    shortId &= 0xffff;
    // Splits the 16 bits and moves the type up: 0x5003 has type 10 and index 3, which gives
    // 0x02800003.
    return ((shortId >> COMPOSITE_SHORT_TYPE_SHIFT) << COMPOSITE_TYPE_SHIFT) | (shortId & SHORT_INDEX_MASK);
}

uint32_t CompositeIdToShort(uint32_t id) {
    const uint32_t index = id & ((1u << COMPOSITE_TYPE_SHIFT) - 1);
    // A larger index would spill into the type bits and a larger type past bit 15, so neither
    // could be recovered.
    ASSERT(index <= SHORT_INDEX_MASK && CompositeDataGetType(id) < SHORT_TYPE_LIMIT);
    return (CompositeDataGetType(id) << COMPOSITE_SHORT_TYPE_SHIFT) | index;
}

// Appends without clearing, so lists can be gathered over several calls.
void CompositeCollectFiles(unsigned count, const uint32_t ids[], TArray<uint32_t>* files) {
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t index = ids[i] & ((1u << COMPOSITE_TYPE_SHIFT) - 1);
        const uint32_t type = CompositeDataGetType(ids[i]);
        // Ids past the short form name no file of ours: the first item file stands in.
        const bool hasShort = index <= SHORT_INDEX_MASK && type < SHORT_TYPE_LIMIT;
        // The range test keeps CompositeIdToShort from asserting. The id 0x02800003 gives 0x3f000
        // + 0x5003 = 0x44003.
        files->Add(COMPOSITE_ITEM_FILE_FIRST + (hasShort ? CompositeIdToShort(ids[i]) : 0));
    }
}

float CompositeBodyScale(int bodyScale) {
    // The range -8 to 7 gives factors from 0.84 to 1.14, with 0 as the unscaled body.
    return 1 + BODY_SCALE_STEP * (float)bodyScale;
}
