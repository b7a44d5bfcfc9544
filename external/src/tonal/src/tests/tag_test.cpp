/*
 * Exercises the tag list directly, without a codec: how values are stored, when an added tag
 * replaces another, how records are selected, and how one list is merged into another. Each test
 * starts with an empty list_. Every record carries an updated flag that reading clears, so the
 * order of the reads within a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "external/src/tonal/src/tonal_tag.h"

using namespace tonal;

namespace {

class Tags : public testing::Test {
protected:
    void SetUp() override { list_ = TagListCreate(); }
    void TearDown() override { TagListFree(list_); }

    // The length passed leaves out the terminator; the list has to append one itself, which Value
    // relies on when it reads the data as a C string.
    TonalResult Add(const char* name, const char* value, bool unique, int32_t kind = TAG_KIND_ID3V2) {
        return TagListAdd(list_, kind, name, value, int32_t(strlen(value)), TAG_DATA_STRING, unique);
    }

    std::string Value(const char* name, int32_t index) {
        TagRecord record;
        if (TagListGet(list_, name, index, &record) != RESULT_OK)
            return "<none>";
        return static_cast<const char*>(record.data);
    }

    TagList* list_;
};

}  // namespace

TEST_F(Tags, StringDataIsTerminated) {
    ASSERT_EQ(Add("TITLE", "hello", false), RESULT_OK);
    TagRecord record;
    ASSERT_EQ(TagListGet(list_, "TITLE", 0, &record), RESULT_OK);
    EXPECT_EQ(record.dataLength, 6);
    EXPECT_EQ(memcmp(record.data, "hello\0", 6), 0);

    const uint8_t wide[] = {'h', 0, 'i', 0};
    ASSERT_EQ(TagListAdd(list_, TAG_KIND_ID3V2, "W", wide, 4, TAG_DATA_UTF16, false), RESULT_OK);
    ASSERT_EQ(TagListAdd(list_, TAG_KIND_ID3V2, "B", wide, 4, TAG_DATA_BINARY, false), RESULT_OK);
    ASSERT_EQ(TagListGet(list_, "W", 0, &record), RESULT_OK);
    // UTF-16 text gets a two-byte terminator, 4 + 2 = 6, while binary data keeps its exact length.
    EXPECT_EQ(record.dataLength, 6);
    ASSERT_EQ(TagListGet(list_, "B", 0, &record), RESULT_OK);
    EXPECT_EQ(record.dataLength, 4);
}

TEST_F(Tags, UniqueReplacesAndOthersAdd) {
    Add("TITLE", "one", true);
    Add("TITLE", "second", true);
    int32_t count, updated;
    TagListCount(list_, &count, &updated);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(Value("TITLE", 0), "second");  // still terminated after the replacement

    Add("ARTIST", "a", false);
    // Without the unique flag an equal name adds a second record, reached by index among records
    // of that name.
    Add("ARTIST", "b", false);
    EXPECT_EQ(Value("ARTIST", 1), "b");
    // A unique tag of another kind is a different tag.
    Add("TITLE", "v1", true, TAG_KIND_ID3V1);
    TagListCount(list_, &count, nullptr);
    // The four are the replaced TITLE, the two ARTIST records and the ID3v1 TITLE.
    EXPECT_EQ(count, 4);
}

TEST_F(Tags, GetSelectsByIndexNameOrUpdated) {
    Add("A", "1", false);
    Add("B", "2", false);
    Add("A", "3", false);
    EXPECT_EQ(Value(nullptr, 1), "2");
    // Index -1 asks for the first matching record still marked updated, and the read clears the
    // mark. Repeating the call therefore walks through both A records and then finds none.
    EXPECT_EQ(Value("A", -1), "1");  // first updated A
    EXPECT_EQ(Value("A", -1), "3");
    EXPECT_EQ(Value("A", -1), "<none>");
    EXPECT_EQ(Value(nullptr, -1), "<none>");  // B was read by index
    EXPECT_EQ(Value("A", 2), "<none>");
    TagRecord record;
    EXPECT_EQ(TagListGet(list_, nullptr, -1, &record), RESULT_TAG_NOT_FOUND);
}

TEST_F(Tags, MergeMovesAndUpdatesUniqueTagsInPlace) {
    Add("ARTIST", "old", false);
    Add("TITLE", "t", false);
    TagList* from = TagListCreate();
    // The incoming tag's unique flag decides the replacement, though the old ARTIST was added
    // without it and is of another kind.
    TagListAdd(from, TAG_KIND_SHOUTCAST, "ARTIST", "new", 3, TAG_DATA_STRING, true);
    TagListAdd(from, TAG_KIND_SHOUTCAST, "GENRE", "g", 1, TAG_DATA_STRING, false);
    TagListGet(list_, nullptr, 0, nullptr);  // mark ARTIST read

    ASSERT_EQ(TagListMerge(list_, from), RESULT_OK);
    int32_t count, fromCount;
    TagListCount(list_, &count, nullptr);
    TagListCount(from, &fromCount, nullptr);
    // ARTIST is replaced where it stood, TITLE stays and GENRE is appended, hence 3 and not 4.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(fromCount, 0);
    TagRecord record;
    ASSERT_EQ(TagListGet(list_, nullptr, 0, &record), RESULT_OK);
    EXPECT_STREQ(record.name, "ARTIST");
    EXPECT_STREQ(static_cast<const char*>(record.data), "new");
    // The record shows the flag as it was before this read cleared it; the merge had set it again.
    EXPECT_EQ(record.updated, 1);
    EXPECT_EQ(Value(nullptr, 2), "g");
    // Merging empties the source list but does not free it, so the caller still has to.
    TagListFree(from);
}
