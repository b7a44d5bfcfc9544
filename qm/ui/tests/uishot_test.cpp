// The screenshot files' numbering in the user's "Screens" folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qm/ui/tests/uitest.h"
#include "qm/ui/uishot.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/path.h"

namespace {

class UiShotTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        wchar_t data[260];
        InstallGetUserDataPath(data, 260);
        PathCombine(m_folder, data, L"Screens", 260);
        Clear();
    }
    void TearDown() override {
        Clear();
        UiTest::TearDown();
    }
    void Clear() {
        for (const std::wstring& name : m_made)
            _wremove((std::wstring(m_folder) + L"\\" + name).c_str());
        m_made.clear();
        _wrmdir(m_folder);
    }
    void Make(const wchar_t name[]) {
        OsPathCreateDirectory(m_folder, OS_DIR_PARENTS);
        FILE* file = _wfopen((std::wstring(m_folder) + L"\\" + name).c_str(), L"wb");
        ASSERT_TRUE(file);
        fclose(file);
        m_made.push_back(name);
    }
    std::wstring Next() {
        wchar_t path[260];
        if (!UiScreenshotNextPath(260, path))
            return L"(none)";
        EXPECT_EQ(std::wstring(path).rfind(m_folder, 0), 0u);
        return OsPathGetFileName(path);
    }
    wchar_t m_folder[260];
    std::vector<std::wstring> m_made;
};

TEST_F(UiShotTest, NumbersFollowTheHighestThenFillTheGaps) {
    EXPECT_EQ(Next(), L"qm001.jpg");  // the folder is made
    Make(L"qm001.jpg");
    Make(L"qm003.jpg");
    EXPECT_EQ(Next(), L"qm004.jpg");  // gaps are left while the highest is below 999
    Make(L"qm005.bmp");               // any extension counts
    EXPECT_EQ(Next(), L"qm006.jpg");
    Make(L"qm999.jpg");
    EXPECT_EQ(Next(), L"qm002.jpg");  // past 999: the lowest free number
    Make(L"qm002.jpg");
    EXPECT_EQ(Next(), L"qm004.jpg");
    Make(L"notes.txt");               // other names do not count
    EXPECT_EQ(Next(), L"qm004.jpg");
}

TEST_F(UiShotTest, NumberOfAName) {
    EXPECT_EQ(UiScreenshotNumber(L"qm005.bmp"), 5);
    EXPECT_EQ(UiScreenshotNumber(L"qm123.jpg"), 123);
    EXPECT_EQ(UiScreenshotNumber(L"qm1.jpg"), 0);  // the three places before the dot hold no number
    EXPECT_EQ(UiScreenshotNumber(L"a.jpg"), -1);
}

}  // namespace
