/*
 * Builds a small tree of plain and hidden files and folders, then checks which entries
 * PathFindFiles returns for a pattern and a set of flags. Find turns the records into sorted
 * values with paths relative to the test folder, so whole result lists can be compared. Both tests
 * run in each mode of the suite.
 */
#include "base/os/win32/osfind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostest.h"

namespace {
// Equality compares all three fields, while ordering uses the name alone, which is enough for
// sorting because paths in the tree are unique.
struct Found {
    unsigned kind;
    uint64_t size;
    std::wstring name;  // below the test folder
    bool operator==(const Found&) const = default;
    bool operator<(const Found& other) const { return name < other.name; }
};
}  // namespace

class OsFind : public OsModeTest {
protected:
    // The base SetUp comes first because the paths here build on m_dir, and parent folders are
    // made before their contents.
    void SetUp() override {
        OsModeTest::SetUp();
        CreateDirectoryW((m_dir + L"sub").c_str(), nullptr);
        CreateDirectoryW((m_dir + L"sub\\deeper").c_str(), nullptr);
        CreateDirectoryW((m_dir + L"hid").c_str(), nullptr);
        TestWriteFile(m_dir + L"a.txt", "aaa");
        TestWriteFile(m_dir + L"b.dat", "b");
        TestWriteFile(m_dir + L"h.txt", "hh");
        TestWriteFile(m_dir + L"sub\\c.txt", "cccc");
        TestWriteFile(m_dir + L"sub\\deeper\\d.txt", "");
        TestWriteFile(m_dir + L"hid\\e.txt", "");
        SetFileAttributesW((m_dir + L"h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW((m_dir + L"hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
    }

    std::vector<Found> Find(const wchar_t pattern[], unsigned flags) {
        TArray<PathFindRecord> files;
        PathFindFiles(&files, (m_dir + pattern).c_str(), flags);
        std::vector<Found> found;
        for (const PathFindRecord& record : files) {
            std::wstring path = record.path;
            // The prefix is checked before it is stripped by length, so a path outside the test
            // folder shows up as a failure.
            EXPECT_EQ(path.compare(0, m_dir.size(), m_dir), 0) << path;
            EXPECT_NE(record.lastWrite, 0u);
            found.push_back({record.kind, record.size, path.substr(m_dir.size())});
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};
OS_MODE_TEST_SUITE(OsFind);

TEST_P(OsFind, FlagsChooseTheEntries) {
    const unsigned FILE = PATH_FIND_FILES;
    const unsigned HIDDEN = PATH_FIND_HIDDEN;
    EXPECT_EQ(Find(L"*.txt", FILE), std::vector<Found>({{FILE, 3, L"a.txt"}}));
    // A hidden entry reports both bits in its kind: h.txt comes back as file and hidden, with its
    // size of 2.
    EXPECT_EQ(Find(L"*.txt", FILE | HIDDEN), std::vector<Found>({{FILE, 3, L"a.txt"}, {FILE | HIDDEN, 2, L"h.txt"}}));
    // Neither the dot entries nor sub\deeper appear, since this search stays in one folder.
    EXPECT_EQ(Find(L"*", PATH_FIND_FOLDERS), std::vector<Found>({{PATH_FIND_FOLDERS, 0, L"sub"}}));
    EXPECT_EQ(Find(L"*", PATH_FIND_FOLDERS | HIDDEN).size(), 2u);
    EXPECT_EQ(Find(L"*.none", FILE), std::vector<Found>());
    // A missing folder gives an empty list, just like a pattern without matches.
    EXPECT_EQ(Find(L"missing\\*", FILE), std::vector<Found>());
}

TEST_P(OsFind, SubFolders) {
    const std::vector<Found> expected = {{PATH_FIND_FILES, 3, L"a.txt"},
                                         {PATH_FIND_FILES, 4, L"sub\\c.txt"},
                                         {PATH_FIND_FILES, 0, L"sub\\deeper\\d.txt"}};
    EXPECT_EQ(Find(L"*.txt", PATH_FIND_FILES | PATH_FIND_RECURSE), expected);
    // A double star in the pattern searches subfolders without the recurse flag.
    EXPECT_EQ(Find(L"**.txt", PATH_FIND_FILES), expected);
    // Hidden folders are searched only when hidden entries are wanted.
    EXPECT_EQ(Find(L"e.txt", PATH_FIND_FILES | PATH_FIND_RECURSE), std::vector<Found>());
    EXPECT_EQ(Find(L"e.txt", PATH_FIND_FILES | PATH_FIND_RECURSE | PATH_FIND_HIDDEN),
              std::vector<Found>({{PATH_FIND_FILES, 0, L"hid\\e.txt"}}));
}
