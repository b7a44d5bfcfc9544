#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

// Where a tag came from.
enum TagKind : int32_t { TAG_KIND_ID3V1 = 1, TAG_KIND_ID3V2 = 2, TAG_KIND_SHOUTCAST = 4, TAG_KIND_ICECAST = 5 };

enum TagDataType : int32_t {
    TAG_DATA_BINARY = 0,
    TAG_DATA_STRING = 3,
    TAG_DATA_UTF16 = 4,
    TAG_DATA_UTF16BE = 5,
    TAG_DATA_UTF8 = 6,
};

// One tag, and also the head of a list of them (whose data fields stay empty).
struct Tag {
    Tag* next;
    Tag* prev;
    uint32_t reserved0;
    int32_t kind;
    int32_t dataType;
    char* name;
    void* data;
    uint32_t reserved1;
    int32_t dataLength;
    uint8_t updated;
    uint8_t unique;
    uint32_t reserved2;
};
using TagList = Tag;

// What TagListGet hands out; the pointers stay owned by the list.
struct TagRecord {
    int32_t kind;
    int32_t dataType;
    const char* name;
    const void* data;
    int32_t dataLength;
    uint8_t updated;
};

TagList* TagListCreate();
TonalResult TagListAdd(TagList* list, int32_t kind, const char* name, const void* data, int32_t length,
                       int32_t dataType, bool unique);
TonalResult TagSetData(Tag* tag, const void* data, int32_t length);
// Moves every tag of `from` into `list`; `from` is left empty.
TonalResult TagListMerge(TagList* list, TagList* from);
void TagListCount(const TagList* list, int32_t* count, int32_t* updatedCount);
TonalResult TagListGet(TagList* list, const char* name, int32_t index, TagRecord* record);
void TagFree(Tag* tag);
void TagListFree(TagList* list);

}  // namespace tonal
