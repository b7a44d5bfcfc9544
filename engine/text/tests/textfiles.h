// Tests that decode from string files: an archive of their own as the
// default archive, files written into it (now, or later as the download
// module would), and the decodes' results.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/tests/filetest.h"
#include "engine/text/tests/texttest.h"
#include "engine/text/textint.h"

const unsigned TEST_STRINGS_PER_FILE = 1024;

class TextFilesTest : public TextTest {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        s_path = FileTestPath(L"strings.dat");
        unsigned error = 0;
        s_archive = FileArchiveOpen(s_path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(s_archive);
        FileArchiveSetDefault(s_archive);
    }
    static void TearDownTestSuite() {
        HandleClose(HandleToRec(s_archive));
        EXPECT_TRUE(FileTestWaitClosed(s_path));
        FileTestDeleteAll(s_path);
    }
    void SetUp() override {
        TextTest::SetUp();
        s_downloads.clear();
        TextSetDownloadFunc(Download, TEST_STRINGS_PER_FILE);
    }

    static void Download(unsigned fileId) { s_downloads.push_back(fileId); }

    static void WriteFile(unsigned fileId, const Bytes& data) {
        unsigned error = 0;
        HFile file = FileOpen(nullptr, fileId, 0, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        EXPECT_TRUE(FileWrite(file, data.data(), (unsigned)data.size()));
        HandleClose(HandleToRec(file));
    }

    // The language's string files as archive files of fresh ids, written
    // later; returns the first id.
    static unsigned Register(unsigned language, unsigned count) {
        static unsigned s_nextFileId = 100;
        const unsigned first = s_nextFileId;
        s_nextFileId += count;
        std::vector<std::wstring> paths(count);
        std::vector<const wchar_t*> pointers(count);
        for (unsigned i = 0; i < count; ++i) {
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(first + i, path, FILE_PSEUDO_PATH_CHARS);
            paths[i] = path;
            pointers[i] = paths[i].c_str();
        }
        TextSetLanguageFiles(language, count, pointers.data());
        return first;
    }

    // Records of the strings of one file, the others empty.
    static Bytes File(const std::vector<std::pair<unsigned, Bytes>>& strings) {
        std::vector<Bytes> records(TEST_STRINGS_PER_FILE, WideRecord(L""));
        for (const auto& [index, record] : strings)
            records[index] = record;
        return StringFile(records, TEST_STRINGS_PER_FILE);
    }

    // Runs cache passes until done says so; false after ten seconds.
    static bool Pump(const std::function<bool()>& done, unsigned elapsedMs = 8) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
            TextUpdate(elapsedMs);
            if (done())
                return true;
            Sleep(1);
        }
        return false;
    }

    // Decoded texts, in the order they arrived.
    static void Keep(const wchar_t text[], void* param) { ((std::vector<std::wstring>*)param)->push_back(text); }

    static TextEntry* Entry(unsigned index, unsigned language = 0) {
        return TextGetContext()->cache.entries.Find({index, language});
    }
    static unsigned EntryCount() {
        unsigned count = 0;
        const TextCache& cache = TextGetContext()->cache;
        for (TextEntry* entry = cache.entries.Head(); entry; entry = cache.entries.Next(entry))
            ++count;
        return count;
    }

    static inline std::wstring s_path;
    static inline HArchive s_archive;
    static inline std::vector<unsigned> s_downloads;
};
