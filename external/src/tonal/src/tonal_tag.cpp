/*
 * Keeps metadata tags in a circular doubly linked list whose head is itself a tag that carries no
 * name or data. Adding copies the name and data into blocks the tag owns, or replaces the data of
 * a matching unique tag. Merging moves tags from one list into another. Each add or replacement
 * marks the tag updated, and reading it through TagListGet clears the mark, so a caller can poll
 * for changes.
 */
#include "external/src/tonal/src/tonal_tag.h"

#include <cstring>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_tag"

namespace tonal {

namespace {

// String data gets room for its terminator, so that a reader may treat it as
// zero-terminated.
int32_t StoredLength(int32_t length, int32_t dataType) {
    // The terminator counts towards the stored length: 5 string bytes become 6, and 10 bytes of
    // UTF-16 become 12.
    if (dataType == TAG_DATA_STRING)
        return length + 1;
    if (dataType == TAG_DATA_UTF16 || dataType == TAG_DATA_UTF16BE)
        return length + 2;
    return length;
}

void* CopyData(const void* data, int32_t length, int32_t stored) {
    // The block starts zeroed, so the bytes past `length` form the terminator.
    void* block = TONAL_CALLOC(uint32_t(stored));
    if (block && length > 0)
        memcpy(block, data, size_t(length));
    return block;
}

void Append(TagList* list, Tag* tag) {
    // The head's `prev` is the tail, so this adds at the end and keeps insertion order; on an
    // empty list both neighbours are the head.
    tag->next = list;
    tag->prev = list->prev;
    list->prev->next = tag;
    list->prev = tag;
}

void Unlink(Tag* tag) {
    tag->prev->next = tag->next;
    tag->next->prev = tag->prev;
    tag->next = tag->prev = tag;
}

Tag* FindByName(TagList* list, const char* name) {
    for (Tag* tag = list->next; tag != list; tag = tag->next)
        if (TonalStrCmp(tag->name, name) == 0)
            return tag;
    return nullptr;
}

// Replaces the data with exactly `stored` bytes unless it is the same already.
TonalResult Replace(Tag* tag, const void* data, int32_t length, int32_t stored) {
    if (stored != tag->dataLength || (length > 0 && memcmp(tag->data, data, size_t(length)) != 0)) {
        // The copy is made before the old block is freed, so running out of memory leaves the tag
        // with its old data.
        void* block = CopyData(data, length, stored);
        if (!block)
            return RESULT_MEMORY;
        TONAL_FREE(tag->data);
        tag->data = block;
        tag->dataLength = stored;
    }
    // Set even when the data was identical, so a repeated tag is reported again.
    tag->updated = 1;
    return RESULT_OK;
}

}  // namespace

TagList* TagListCreate() {
    auto* head = static_cast<Tag*>(TONAL_CALLOC(sizeof(Tag)));
    if (!head)
        return nullptr;
    head->next = head->prev = head;
    head->updated = 1;
    return head;
}

TonalResult TagListAdd(TagList* list, int32_t kind, const char* name, const void* data, int32_t length,
                       int32_t dataType, bool unique) {
    if (length < 0)
        return RESULT_INVALID_PARAM;
    if (unique) {
        for (Tag* tag = list->next; tag != list; tag = tag->next) {
            if (tag->kind == kind && TonalStrCmp(tag->name, name) == 0) {
                tag->unique = 1;
                // The existing tag keeps its own data type, and that type decides the room for a
                // terminator.
                return Replace(tag, data, length, StoredLength(length, tag->dataType));
            }
        }
    }
    auto* tag = static_cast<Tag*>(TONAL_CALLOC(sizeof(Tag)));
    if (!tag)
        return RESULT_MEMORY;
    tag->name = TonalStrDup(name);
    int32_t stored = StoredLength(length, dataType);
    tag->data = tag->name ? CopyData(data, length, stored) : nullptr;
    if (!tag->data) {
        // The tag is not in the list yet, and its zeroed fields let TagFree handle a missing name
        // or data.
        TagFree(tag);
        return RESULT_MEMORY;
    }
    tag->kind = kind;
    tag->dataType = dataType;
    tag->dataLength = stored;
    tag->updated = 1;
    tag->unique = unique ? 1 : 0;
    Append(list, tag);
    return RESULT_OK;
}

TonalResult TagSetData(Tag* tag, const void* data, int32_t length) {
    // The length is stored as given, with no terminator added; in a merge it already includes one.
    return Replace(tag, data, length, length);
}

TonalResult TagListMerge(TagList* list, TagList* from) {
    TonalResult result = RESULT_OK;
    while (from->next != from) {
        Tag* tag = from->next;
        // Unlinking first advances the loop and frees the links for Append.
        Unlink(tag);
        Tag* existing = tag->unique ? FindByName(list, tag->name) : nullptr;
        if (existing) {
            TonalResult r = TagSetData(existing, tag->data, tag->dataLength);
            if (r != RESULT_OK && result == RESULT_OK)
                result = r;
            TagFree(tag);
        } else {
            Append(list, tag);
        }
    }
    return result;
}

void TagListCount(const TagList* list, int32_t* count, int32_t* updatedCount) {
    int32_t all = 0, updated = 0;
    for (const Tag* tag = list->next; tag != list; tag = tag->next) {
        ++all;
        updated += tag->updated ? 1 : 0;
    }
    if (count)
        *count = all;
    if (updatedCount)
        *updatedCount = updated;
}

TonalResult TagListGet(TagList* list, const char* name, int32_t index, TagRecord* record) {
    int32_t seen = 0;
    for (Tag* tag = list->next; tag != list; tag = tag->next) {
        if (name && TonalStrCmp(tag->name, name) != 0)
            continue;
        // An index of 0 or more counts only tags that passed the name filter: index 1 takes the
        // second match. A negative index takes the first updated tag, so repeated calls step
        // through the changes.
        bool match = index >= 0 ? seen++ == index : tag->updated != 0;
        if (!match)
            continue;
        // The record gets the tag's own pointers, so a later replacement or free of the tag
        // invalidates them.
        if (record)
            *record = {tag->kind, tag->dataType, tag->name, tag->data, tag->dataLength, tag->updated};
        tag->updated = 0;
        return RESULT_OK;
    }
    return RESULT_TAG_NOT_FOUND;
}

void TagFree(Tag* tag) {
    if (tag->name)
        TONAL_FREE(tag->name);
    if (tag->data)
        TONAL_FREE(tag->data);
    TONAL_FREE(tag);
}

void TagListFree(TagList* list) {
    if (!list)
        return;
    while (list->next != list) {
        Tag* tag = list->next;
        Unlink(tag);
        TagFree(tag);
    }
    TONAL_FREE(list);
}

}  // namespace tonal
