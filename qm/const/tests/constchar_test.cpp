// Professions, chapters and agreements: the program's own values compiled in,
// their texts and files from the tables' file, damaged chunks refused whole.
#include <gtest/gtest.h>

#include "base/rtl/exe/file.h"
#include "qm/const/constchar.h"
#include "qm/const/consteula.h"
#include "qm/const/constint.h"
#include "qm/const/tests/consttest.h"

namespace {

// Starts each test from the compiled-in values and leaves none of its texts or files behind in the
// shared tables.
class ConstChar : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(ConstChar, ProfessionChapters) {
    const unsigned expected[CHAR_PROFESSIONS] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3};
    for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession)
        EXPECT_EQ(ConstCharGetProfessionChapter(profession), expected[profession]) << profession;
    // The death check runs the call in a child process, so the failed assertion does not end the
    // test. The expected words are the asserted condition itself and must change with it.
    EXPECT_DEATH(ConstCharGetProfessionChapter(CHAR_PROFESSIONS), "profession < CHAR_PROFESSIONS");
}

TEST_F(ConstChar, TextsAreNoneUntilTheTableNamesThem) {
    for (unsigned p = 0; p < CHAR_PROFESSIONS; ++p) {
        EXPECT_EQ(ConstCharGetProfessionName(p), CONST_TEXT_NONE);
        EXPECT_EQ(ConstCharGetProfessionDesc(p), CONST_TEXT_NONE);
        EXPECT_EQ(ConstCharGetProfessionAbbrev(p), CONST_TEXT_NONE);
    }
    for (unsigned c = 0; c < CONST_CHAPTERS; ++c) {
        EXPECT_EQ(ConstChapterGetNameText(c), CONST_TEXT_NONE);
        EXPECT_EQ(ConstChapterGetShortText(c), CONST_TEXT_NONE);
        EXPECT_EQ(ConstChapterGetTitleText(c), CONST_TEXT_NONE);
    }
    // One container may carry several chunks, and a chunk needs neither all rows nor sorted ones:
    // profession 10 comes before profession 1 here.
    ASSERT_TRUE(LoadGuarded(Container({
        {CONST_CHUNK_PROFESSIONS, Rows({{10, 1000, 1001, 1002}, {1, 1100, 1101, 1102}})},
        {CONST_CHUNK_CHAPTERS, Rows({{5, 2000, 2001, 2002}})},
    })));
    EXPECT_EQ(ConstCharGetProfessionName(10), 1000u);
    EXPECT_EQ(ConstCharGetProfessionDesc(10), 1001u);
    EXPECT_EQ(ConstCharGetProfessionAbbrev(1), 1102u);
    // Profession 2 has no row in the loaded chunk and keeps its none value, as chapter 1 does
    // below.
    EXPECT_EQ(ConstCharGetProfessionName(2), CONST_TEXT_NONE);
    EXPECT_EQ(ConstChapterGetNameText(5), 2000u);
    EXPECT_EQ(ConstChapterGetShortText(5), 2001u);
    EXPECT_EQ(ConstChapterGetTitleText(5), 2002u);
    EXPECT_EQ(ConstChapterGetShortText(1), CONST_TEXT_NONE);
    // Both getters are expected to fail on the same condition text, so rewording that shared check
    // breaks both lines.
    EXPECT_DEATH(ConstCharGetProfessionName(CHAR_PROFESSIONS), "row < ROWS");
    EXPECT_DEATH(ConstChapterGetShortText(CONST_CHAPTERS), "row < ROWS");

    // Damaged chunks leave what was loaded.
    const Bytes damaged[] = {
        Rows({{11, 1, 2, 3}}),           // profession past the end
        Rows({{1, 1, 2, 3}, {1, 4, 5, 6}}),  // repeated
        Rows({{1, 1, 2}}),               // row cut
    };
    // The repeated case opens with a row that is good by itself, so rows must not take effect
    // while later ones are still unchecked.
    for (const Bytes& chunk : damaged) {
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_PROFESSIONS, chunk}})));
        // No damaged chunk names profession 10; its text would be gone if a refused load had
        // cleared the table first.
        EXPECT_EQ(ConstCharGetProfessionName(10), 1000u);
    }
}

TEST_F(ConstChar, AgreementVersionsAndFiles) {
    // Indexed by territory. Versions are compiled in, while the files checked in the inner loop
    // start out as id 0 with an empty path.
    const unsigned versions[CONST_EULA_TERRITORIES] = {17, 1, 23, 10, 0, 0, 0};
    for (unsigned t = 0; t < CONST_EULA_TERRITORIES; ++t) {
        const ConstEula& row = ConstEulaGet(t);
        EXPECT_EQ(row.territory, t);
        EXPECT_EQ(row.version, versions[t]);
        for (unsigned language = 0; language < CONST_EULA_LANGUAGES; ++language) {
            EXPECT_EQ(row.fileIds[language], 0u);
            EXPECT_STREQ(row.files[language], L"");
        }
    }
    // The pattern is a regular expression, so the parentheses are escaped to stand for themselves.
    EXPECT_DEATH(ConstEulaGet(CONST_EULA_TERRITORIES), "index < arrsize\\(s_eula\\)");

    // A row is the territory followed by one file id for each language. The ids run 300, 301, 302,
    // then 0 for language 3, then 304 and on, so a shifted column would be noticed.
    std::vector<uint32_t> europe = {2};
    for (unsigned language = 0; language < CONST_EULA_LANGUAGES; ++language)
        europe.push_back(language == 3 ? 0 : 300 + language);
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_EULA, Rows({europe})}})));
    const ConstEula& row = ConstEulaGet(2);
    // The chunk carries no version, so the compiled-in one must survive the load.
    EXPECT_EQ(row.version, 23u);
    EXPECT_EQ(row.fileIds[0], 300u);
    wchar_t path[CONST_EULA_PATH_CHARS];
    // The expected path is built with the archive's own function, which keeps the test independent
    // of how an id is spelled as a path.
    ArchiveFileIdToPath(300, path, CONST_EULA_PATH_CHARS);
    EXPECT_STREQ(row.files[0], path);
    EXPECT_STREQ(row.files[3], L"");  // this language has none

    std::vector<uint32_t> bad = europe;
    // Word 0 is the territory, so this replaces the id of language 0 with the first value past the
    // allowed ids.
    bad[1] = FILE_PSEUDO_PATH_IDS + 1;
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_EULA, Rows({bad})}})));
    EXPECT_EQ(ConstEulaGet(2).fileIds[0], 300u);
}
