// Each language's string files: none until the tables' file names them,
// then the pseudo paths the text system is given; damaged tables refused whole.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/tests/filetest.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/text/text.h"
#include "qm/const/consttextfile.h"
#include "qm/const/tests/consttest.h"

namespace {

// Builds string file tables in memory, loads them through LoadGuarded and checks what
// ConstTextGetFileInfo then gives for a language. A row holds only a language and its first file
// id, and the chunk builder writes CONST_TEXT_FILES ids counting up from there. The loaded tables
// are shared by the whole program, so the fixture resets them before and after each test. The last
// test also writes a string file into an archive and decodes a string from it through the text
// system.
struct Row {
    uint32_t language;
    uint32_t firstFileId;  // the language's files take ids from here on
};

// The count is given apart from the rows, so that a test can write one that disagrees with them.
Bytes TextFilesChunk(const std::vector<Row>& rows, uint32_t count) {
    Bytes out;
    Put32(&out, count);
    for (const Row& row : rows) {
        Put32(&out, row.language);
        for (unsigned i = 0; i < CONST_TEXT_FILES; ++i)
            Put32(&out, row.firstFileId + i);
    }
    return out;
}
Bytes TextFilesChunk(const std::vector<Row>& rows) {
    return TextFilesChunk(rows, (uint32_t)rows.size());
}

Bytes Tables(const Bytes& chunk) {
    return Container({{CONST_CHUNK_TEXT_FILES, chunk}});
}

bool NoneNamed() {
    for (unsigned language = 0; language < CONST_TEXT_LANGUAGES; ++language) {
        if (ConstTextGetFileInfo(language).count)
            return false;
    }
    return true;
}

class ConstTextFiles : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(ConstTextFiles, WithoutTheTableNoLanguageHasFilesAndNoStringIsSecure) {
    EXPECT_TRUE(NoneNamed());
    const uint32_t* bits = ConstTextGetSecureBits();
    // Rounding up takes in the last word even when the strings fill only part of it.
    for (unsigned word = 0; word < (CONST_TEXT_STRINGS + 31) / 32; ++word)
        EXPECT_EQ(bits[word], 0u) << word;
    EXPECT_DEATH(ConstTextGetFileInfo(CONST_TEXT_LANGUAGES), "language < CONST_TEXT_LANGUAGES");
}

TEST_F(ConstTextFiles, TheTableGivesEachLanguageItsPseudoPaths) {
    // The second id is 195845, more than 16 bits can hold, so the way through the path and back is
    // also checked for a large id.
    EXPECT_TRUE(LoadGuarded(Tables(TextFilesChunk({{0, 1000}, {17, 65280 * 3 + 5}}))));
    const ConstTextFileInfo& english = ConstTextGetFileInfo(0);
    ASSERT_EQ(english.count, CONST_TEXT_FILES);
    EXPECT_EQ(english.fileIds[98], 1098u);
    for (unsigned i = 0; i < CONST_TEXT_FILES; ++i)
        EXPECT_EQ(ExtractArchiveFileId(english.paths[i], nullptr), 1000 + i) << i;
    const ConstTextFileInfo& seventeen = ConstTextGetFileInfo(17);
    EXPECT_EQ(ExtractArchiveFileId(seventeen.paths[0], nullptr), 65280u * 3 + 5);
    EXPECT_EQ(ConstTextGetFileInfo(1).count, 0u);
}

TEST_F(ConstTextFiles, DamagedTablesAreRefusedWhole) {
    const Bytes good = TextFilesChunk({{0, 1000}, {3, 2000}});
    Bytes badId = good;
    // Past the count (4 bytes) and the language (4 bytes), this is file id 50 of the first row.
    LePut32(&badId[4 + 4 + 4 * 50], 0);
    Bytes farId = good;
    // The first id of the first row; the value, 4261478401, still fits in 32 bits.
    LePut32(&farId[4 + 4], 65280u * 65280u + 1);
    const struct {
        const char* name;
        Bytes chunk;
    } cases[] = {
        {"count beyond the languages", TextFilesChunk({{0, 1000}}, 19)},
        {"count beyond the chunk", TextFilesChunk({{0, 1000}}, 2)},
        {"count short of the chunk", TextFilesChunk({{0, 1000}, {3, 2000}}, 1)},
        {"count near 2^32", TextFilesChunk({{0, 1000}}, 0xFFFFFFFF)},
        {"language beyond", TextFilesChunk({{18, 1000}})},
        {"a language twice", TextFilesChunk({{3, 1000}, {3, 2000}})},
        {"file id 0", badId},
        {"file id beyond pseudo paths", farId},
        {"shorter than the count", Bytes(3, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case, so that the checks after the refusal have a known table to
        // compare with.
        LoadGuarded(Tables(good));
        ASSERT_EQ(ConstTextGetFileInfo(3).count, CONST_TEXT_FILES);
        LogQueue* log = LogQueueCreate(0);
        EXPECT_FALSE(LoadGuarded(Tables(c.chunk)));
        // The chunk with a language twice begins with language 3 at 1000, so a loader that stored
        // rows while still checking them would show 1000 here.
        EXPECT_EQ(ConstTextGetFileInfo(3).fileIds[0], 2000u);  // the table before stays
        int severity;
        bool logged = false;
        // Reads the queue to its end, since other lines may stand before or after the one looked
        // for.
        while (const wchar_t* line = LogQueueGet(log, &severity))
            logged |= std::wstring(line).find(L"Const: The string file table is damaged") != std::wstring::npos;
        EXPECT_TRUE(logged);
        LogQueueDestroy(log);
    }
    // Every cut of the table leaves it as it was or as the file says.
    const Bytes whole = Tables(good);
    // Steps of 7 make the cuts fall at every position within a 4-byte word: 0, 7, 14 and 21 leave
    // 0, 3, 2 and 1 bytes over.
    for (size_t bytes = 0; bytes < whole.size(); bytes += 7) {
        ConstTablesReset();
        // The result is left unchecked because a cut may be refused or accepted; what counts is
        // the state it leaves.
        LoadGuarded(Bytes(whole.begin(), whole.begin() + (ptrdiff_t)bytes));
        EXPECT_TRUE(NoneNamed() || ConstTextGetFileInfo(3).fileIds[98] == 2098) << bytes;
    }
}

// As the UI registers them: the text system decodes from the files the table names.
TEST_F(ConstTextFiles, TheTextSystemReadsTheFilesTheTableNames) {
    W9xInstall();
    const std::wstring path = FileTestPath(L"strings.dat");
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(archive);
    FileArchiveSetDefault(archive);
    // String 1 of file 2 of language 5: "Hola".
    Bytes file;
    // Each string starts with 6 bytes, the first two giving its whole size: 6 for an empty one, 6
    // + 2 * 4 = 14 for "Hola".
    for (unsigned i = 0; i < 1024; ++i) {
        const std::wstring text = i == 1 ? L"Hola" : L"";
        Put16(&file, 6 + 2 * (unsigned)text.size());
        Put16(&file, 0);
        file.insert(file.end(), {16, 0});
        for (wchar_t ch : text)
            Put16(&file, ch);
    }
    // The row loaded below starts language 5 at id 3000, so its file 2 has id 3002.
    HFile written = FileOpen(nullptr, 3002, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(written);
    EXPECT_TRUE(FileWrite(written, file.data(), (unsigned)file.size()));
    HandleClose(HandleToRec(written));
    ASSERT_TRUE(LoadGuarded(Tables(TextFilesChunk({{5, 3000}}))));

    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_SLOTS);
    PropContextSet(context);
    TextSetDownloadFunc([](unsigned) {}, 1024);
    for (unsigned language = 0; language < CONST_TEXT_LANGUAGES; ++language) {
        const ConstTextFileInfo& info = ConstTextGetFileInfo(language);
        if (info.count)
            TextSetLanguageFiles(language, info.count, info.paths);
    }
    TextSetLanguage(5);
    std::wstring text;
    // Captures nothing, so that it converts to a plain function pointer; the string to fill comes
    // in through param.
    auto keep = [](const wchar_t decoded[], void* param) { *(std::wstring*)param = decoded; };
    // A file holds 1024 strings, so id 2049 is string 1 of file 2.
    TextDecode(TextEncodeId(2 * 1024 + 1), keep, &text);
    // The text may arrive only after some updates, so they are repeated for up to ten seconds; the
    // unsigned difference stays right when the tick count wraps.
    for (DWORD start = GetTickCount(); text.empty() && GetTickCount() - start < 10000; Sleep(1))
        TextUpdate(8);
    EXPECT_EQ(text, L"Hola");
    PropContextDestroy(context);
    PropContextSet(nullptr);

    HandleClose(HandleToRec(archive));
    EXPECT_TRUE(FileTestWaitClosed(path));
    FileTestDeleteAll(path);
}
