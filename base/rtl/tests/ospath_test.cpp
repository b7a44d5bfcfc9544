/*
 * Checks the path helpers of ospath.h, which work on text alone: splitting a path, joining its
 * parts, and expressing one path relative to another. Tables hold the ordinary and odd forms,
 * including drive letters, network shares and mixed slashes. Separate tests cover output that does
 * not fit its buffer, which is cut and still terminated, and arguments that end the process with
 * exit code 1.
 */
#include "base/rtl/ospath.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

TEST(OsPath, IsRelative) {
    EXPECT_TRUE(PathIsRelative(L""));
    EXPECT_TRUE(PathIsRelative(L"foo\\bar"));
    EXPECT_TRUE(PathIsRelative(L"."));
    // Windows resolves C:foo against the current folder of drive C, but here a drive letter is
    // enough to make a path not relative.
    EXPECT_FALSE(PathIsRelative(L"C:foo"));
    EXPECT_FALSE(PathIsRelative(L"C:\\foo"));
    EXPECT_FALSE(PathIsRelative(L"\\foo"));
    EXPECT_FALSE(PathIsRelative(L"/foo"));
}

TEST(OsPath, FileNameAndExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* ext;
    };
    // The extension starts at the last dot of the file name and includes it. In a network path the
    // server and share form the root, so a bare share has no file name.
    const Case cases[] = {
        {L"C:\\a\\b.txt", L"b.txt", L".txt"},
        {L"C:b.tar.gz", L"b.tar.gz", L".gz"},
        {L"a/b", L"b", L""},
        {L"a.d\\b", L"b", L""},  // a dot of the folder is not the extension
        {L"\\\\server\\share", L"", L""},
        {L"\\\\server\\share\\x.y", L"x.y", L".y"},
        {L"dir\\", L"", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(OsPathGetFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(OsPathGetExtension(c.path), c.ext) << c.path;
    }
}

namespace {
struct Parts {
    // OsPathSplitPath is given no sizes, so each buffer must have the length it assumes:
    // PATH_MAX_CHARS for drive and folder, PATH_NAME_CHARS for name and extension.
    wchar_t drive[PATH_MAX_CHARS];
    wchar_t folder[PATH_MAX_CHARS];
    wchar_t name[PATH_NAME_CHARS];
    wchar_t ext[PATH_NAME_CHARS];
};
}  // namespace

TEST(OsPath, Split) {
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* ext;
    };
    // Joined in order, the four parts give back the input: the folder keeps its slashes and the
    // extension its dot. A name that starts with its sole dot is all extension.
    const Case cases[] = {
        {L"\\\\server\\share\\dir\\file.ext", L"\\\\server\\share", L"\\dir\\", L"file", L".ext"},
        {L"C:file", L"C:", L"", L"file", L""},
        {L"C:\\a\\b.c.d", L"C:", L"\\a\\", L"b.c", L".d"},
        {L"a/b/", L"", L"a/b/", L"", L""},
        {L".profile", L"", L"", L"", L".profile"},
        {L"//srv", L"//srv", L"", L"", L""},
        {L"\\\\srv\\", L"\\\\srv", L"\\", L"", L""},  // no empty share name
        {L"\\\\\\x", L"", L"\\\\\\", L"x", L""},     // no empty server name
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        Parts p;
        OsPathSplitPath(c.path, p.drive, p.folder, p.name, p.ext);
        EXPECT_STREQ(p.drive, c.drive) << c.path;
        EXPECT_STREQ(p.folder, c.folder) << c.path;
        EXPECT_STREQ(p.name, c.name) << c.path;
        EXPECT_STREQ(p.ext, c.ext) << c.path;
    }
    // Each output is optional; a null pointer skips that part.
    OsPathSplitPath(L"C:\\x\\y.z", nullptr, nullptr, nullptr, nullptr);
}

TEST(OsPath, SplitCutsLongPartsToTheirBuffers) {
    // A path from outside may exceed the limit; every part stays in its buffer.
    std::wstring longName(400, L'n');
    std::wstring longExt(400, L'e');
    std::wstring path = L"C:\\" + std::wstring(300, L'f') + L"\\" + longName + L"." + longExt;
    Parts p;
    OsPathSplitPath(path.c_str(), p.drive, p.folder, p.name, p.ext);
    EXPECT_EQ(wcslen(p.folder), PATH_MAX_CHARS - 1);
    EXPECT_EQ(std::wstring(p.name), std::wstring(PATH_NAME_CHARS - 1, L'n'));
    EXPECT_EQ(wcslen(p.ext), PATH_NAME_CHARS - 1);
    // The cut drops characters from the end, so the dot survives.
    EXPECT_EQ(p.ext[0], L'.');

    // A cut through "\\server\share" never leaves the drive ending in a slash.
    std::wstring unc = L"\\\\" + std::wstring(256, L's') + L"\\share\\x";
    // The server takes 2 + 256 = 258 characters and the next slash is number 259. A drive cut
    // right after that slash loses it too, since OsPathMakePath stops on a drive that ends in one.
    OsPathSplitPath(unc.c_str(), p.drive, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::wstring(p.drive), L"\\\\" + std::wstring(256, L's'));
}

TEST(OsPath, Make) {
    struct Case {
        const wchar_t* drive;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"C:", L"\\a", L"b", L"txt", L"C:\\a\\b.txt"},
        {L"C:", L"\\a\\", L"b", L".txt", L"C:\\a\\b.txt"},
        {L"//srv/share", L"/d/", L"/f", L"", L"\\\\srv\\share\\d\\f"},
        {nullptr, L"a/b", L"c/d.e", nullptr, L"a\\b\\c\\d.e"},
        {nullptr, nullptr, L"\\x", nullptr, L"x"},
        {nullptr, nullptr, nullptr, L"ext", L".ext"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t dst[PATH_MAX_CHARS];
        OsPathMakePath(dst, PATH_MAX_CHARS, c.drive, c.folder, c.name, c.ext);
        EXPECT_STREQ(dst, c.result);
    }
}

TEST(OsPath, MakeCutsToTheSize) {
    wchar_t dst[8];
    wmemset(dst, L'#', 8);
    OsPathMakePath(dst, 6, L"C:", L"\\abc", L"name", L"txt");
    // Size 6 leaves room for five characters and the terminator.
    EXPECT_STREQ(dst, L"C:\\ab");
    // The buffer is larger than the size passed, so a write past the limit would show here.
    EXPECT_EQ(dst[6], L'#');
    OsPathMakePath(dst, 1, L"C:", L"\\abc", nullptr, nullptr);
    EXPECT_STREQ(dst, L"");
}

TEST(OsPath, MakeRelative) {
    struct Case {
        // With PATH_REL_FOLDER, from is itself a folder; with 0, its last component is a file and
        // is left out, so C:\a\x.txt counts from C:\a.
        unsigned fromFlags;
        const wchar_t* from;
        const wchar_t* to;
        bool ok;
        const wchar_t* result;
    };
    // Each component of from that is not shared costs one "..", and the rest of to follows. If
    // nothing has to be climbed, the result keeps its leading backslash, as in \y.txt.
    const Case cases[] = {
        {PATH_REL_FOLDER, L"C:\\a\\b", L"C:\\a\\c\\d", true, L"..\\c\\d"},
        {PATH_REL_FOLDER, L"C:\\a\\b", L"C:\\a\\b", true, L"."},
        {PATH_REL_FOLDER, L"c:\\A\\b", L"C:\\a\\B", true, L"."},  // A-Z fold
        {PATH_REL_FOLDER, L"C:\\x", L"D:\\x", false, L""},
        {0, L"C:\\a\\x.txt", L"C:\\a\\y.txt", true, L"\\y.txt"},
        {PATH_REL_FOLDER, L"C:\\a\\b\\e", L"C:\\a\\c", true, L"..\\..\\c"},
        {PATH_REL_FOLDER, L"C:\\a\\b\\", L"C:\\a\\b\\c", true, L"\\c"},
        {PATH_REL_FOLDER, L"C:\\x", L"C:\\y", true, L"..\\y"},  // the drive counts its separator
        {PATH_REL_FOLDER, L"C:", L"C:\\y", true, L".\\y"},
        {PATH_REL_FOLDER, L"C:\\a", L"C:", true, L".."},
        {PATH_REL_FOLDER, L"C:\\ab", L"C:\\a", true, L"..\\a"},  // components, not prefixes
        {PATH_REL_FOLDER, L"\\a", L"\\b", false, L""},           // only an empty root is shared
        {PATH_REL_FOLDER, L"\\\\s\\h\\a", L"\\\\s\\h\\b", true, L"..\\b"},
        {PATH_REL_FOLDER, L"", L"C:\\a", false, L""},
    };
    for (const Case& c : cases) {
        wchar_t dst[PATH_MAX_CHARS];
        // Shows that a failed call still writes an empty string instead of leaving the buffer
        // alone.
        wmemset(dst, L'#', PATH_MAX_CHARS);
        EXPECT_EQ(OsPathMakeRelative(dst, c.fromFlags, c.from, 0, c.to, PATH_MAX_CHARS), c.ok) << c.from;
        EXPECT_STREQ(dst, c.result) << c.from << L" -> " << c.to;
    }
}

TEST(OsPath, MakeRelativeCutsToTheSize) {
    wchar_t dst[5];
    // The full result would be ..\..\x. It is cut to four characters and the call still returns
    // true, so success does not mean the path is complete.
    EXPECT_TRUE(OsPathMakeRelative(dst, PATH_REL_FOLDER, L"C:\\a\\b\\c", 0, L"C:\\a\\x", 5));
    EXPECT_STREQ(dst, L"..\\.");
}

TEST(OsPathDeath, BadArguments) {
    wchar_t buf[PATH_MAX_CHARS] = L"C:\\a\\b";
    // The input may not double as an output buffer.
    EXPECT_EXIT(OsPathSplitPath(buf, nullptr, buf, nullptr, nullptr), testing::ExitedWithCode(1), "path != folder");
    EXPECT_EXIT(OsPathMakePath(buf, PATH_MAX_CHARS, L"\\\\s\\", nullptr, nullptr, nullptr),
                testing::ExitedWithCode(1), "!IsSlash\\(path.-1.\\)");
    // Size 0 has no room even for the terminator.
    EXPECT_EXIT(OsPathMakePath(buf, 0, nullptr, nullptr, nullptr, nullptr), testing::ExitedWithCode(1), "dstChars");
}
