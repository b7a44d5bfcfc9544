/*
 * Checks the path helpers by comparing whole result strings, mostly with tables that run each
 * helper over one input after another. Forward slashes come out as backslashes, and every size
 * passed counts characters with the terminator included. Several helpers also run with the
 * destination doubling as an input, so they have to cope with editing a path in place. The
 * directory of the executable comes through a callback that one test installs and takes out again,
 * and the last death test depends on that cleanup.
 */
#include "base/rtl/path.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base/rtl/str.h"

TEST(Path, Combine) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* file;
        const wchar_t* result;
    };
    // One separator joins the two parts even when both bring their own, as in the second case. An
    // empty folder adds none, while an empty file still leaves "dir\".
    const Case cases[] = {
        {L"C:\\Games", L"maps\\a.dat", L"C:\\Games\\maps\\a.dat"},
        {L"C:\\Games\\", L"\\a.dat", L"C:\\Games\\a.dat"},
        {L"C:/Games/", L"maps/a", L"C:\\Games\\maps\\a"},
        {L"", L"a.dat", L"a.dat"},
        {L"dir", L"", L"dir\\"},
    };
    for (const Case& c : cases) {
        wchar_t dst[PATH_MAX_CHARS];
        PathCombine(dst, c.folder, c.file, PATH_MAX_CHARS);
        EXPECT_STREQ(dst, c.result);

        // The destination may be either input.
        wchar_t inPlace[PATH_MAX_CHARS];
        StrCopy(inPlace, c.folder, PATH_MAX_CHARS);
        PathCombine(inPlace, inPlace, c.file, PATH_MAX_CHARS);
        EXPECT_STREQ(inPlace, c.result);
        StrCopy(inPlace, c.file, PATH_MAX_CHARS);
        // The file text now lies where the folder must go, so it has to be moved or saved before
        // the folder is written.
        PathCombine(inPlace, c.folder, inPlace, PATH_MAX_CHARS);
        EXPECT_STREQ(inPlace, c.result);
    }
}

TEST(Path, CombineCutsToTheSize) {
    std::wstring folder(300, L'f');
    wchar_t dst[PATH_MAX_CHARS + 1];
    dst[PATH_MAX_CHARS] = L'#';
    PathCombine(dst, folder.c_str(), L"name", PATH_MAX_CHARS);
    // The 300 folder characters already fill the buffer, so the name is dropped whole and the last
    // place goes to the terminator.
    EXPECT_EQ(std::wstring(dst), std::wstring(PATH_MAX_CHARS - 1, L'f'));
    EXPECT_EQ(dst[PATH_MAX_CHARS], L'#');
}

TEST(Path, DerivedPaths) {
    struct Case {
        const wchar_t* src;
        const wchar_t* fileName;
        const wchar_t* directory;
        const wchar_t* noExt;
    };
    // The directory keeps its trailing separator, or the colon in "C:f.x", so directory plus file
    // name gives the path back. Only the last dot counts: "a.b.c" loses just ".c".
    const Case cases[] = {
        {L"C:\\x\\y.txt", L"y.txt", L"C:\\x\\", L"C:\\x\\y"},
        {L"C:\\x\\y\\", L"", L"C:\\x\\y\\", L"C:\\x\\y\\"},
        {L"d/a.b.c", L"a.b.c", L"d\\", L"d\\a.b"},
        {L"\\\\s\\h\\f", L"f", L"\\\\s\\h\\", L"\\\\s\\h\\f"},
        {L"C:f.x", L"f.x", L"C:", L"C:f"},
    };
    for (const Case& c : cases) {
        wchar_t dst[PATH_MAX_CHARS];
        PathGetFileName(dst, c.src, PATH_MAX_CHARS);
        EXPECT_STREQ(dst, c.fileName);
        PathGetDirectory(dst, c.src, PATH_MAX_CHARS);
        EXPECT_STREQ(dst, c.directory);
        PathRemoveExtension(dst, c.src, PATH_MAX_CHARS);
        EXPECT_STREQ(dst, c.noExt);
        StrCopy(dst, c.src, PATH_MAX_CHARS);
        PathGetDirectory(dst, dst, PATH_MAX_CHARS);
        EXPECT_STREQ(dst, c.directory);
    }
}

TEST(Path, Extensions) {
    wchar_t dst[PATH_MAX_CHARS];
    PathSetExtension(dst, L"a.b.c", L"txt", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"a.b.txt");
    // The dot in "dir.x" belongs to a folder, so nothing is replaced here. The new extension may
    // come with or without its own dot.
    PathSetExtension(dst, L"dir.x\\a", L".txt", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"dir.x\\a.txt");
    PathSetExtension(dst, L"a.b", L"", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"a");
    PathSetDefaultExtension(dst, L"a.b.c", L"txt", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"a.b.c");
    PathSetDefaultExtension(dst, L"a", L".txt", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"a.txt");
    StrCopy(dst, L"x/y.z", PATH_MAX_CHARS);
    PathSetExtension(dst, dst, L"w", PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"x\\y.w");
}

namespace {
bool FakeExeFile(wchar_t dst[], unsigned chars) {
    StrCopy(dst, L"D:\\Quill\\bin\\game.exe", chars);
    return true;
}
}  // namespace

TEST(Path, ExeDirectoryAsksThePlatform) {
    PathSetExeFileProc(FakeExeFile);
    wchar_t dst[PATH_MAX_CHARS];
    PathGetExeDirectory(dst, PATH_MAX_CHARS);
    EXPECT_STREQ(dst, L"D:\\Quill\\bin\\");
    // Five characters hold "D:\Q" and the terminator. The cut comes after the directory is found:
    // cutting the file path first would leave "D:\Q", whose directory is just "D:\".
    PathGetExeDirectory(dst, 5);
    EXPECT_STREQ(dst, L"D:\\Q");
    // PathDeath below expects the call to fail on exeFileProc, so no callback may stay installed.
    PathSetExeFileProc(nullptr);
}

TEST(PathDeath, BadArguments) {
    wchar_t dst[PATH_MAX_CHARS];
    // The source may share the destination, but the extension may not.
    EXPECT_EXIT(PathSetExtension(dst, L"a", dst, PATH_MAX_CHARS), testing::ExitedWithCode(1), "dst != ext");
    EXPECT_EXIT(PathGetFileName(dst, nullptr, PATH_MAX_CHARS), testing::ExitedWithCode(1), "src");
    EXPECT_EXIT(PathGetExeDirectory(dst, PATH_MAX_CHARS), testing::ExitedWithCode(1), "exeFileProc");
}
