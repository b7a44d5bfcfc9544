// The local preference file: what it keeps and how, the command-line option
// that skips it, and damaged files that fall back to the defaults.
#include <cstring>
#include <string>

#include "qm/pref/tests/preftest.h"

namespace {

using PrefLocal = PrefTest;

std::wstring FileText() {
    const Bytes bytes = PrefTestReadLocalFile();
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += (wchar_t)(bytes[i] | bytes[i + 1] << 8);
    return text;
}

// Local preferences away from their defaults, of every kind.
void ChangeLocalPreferences() {
    PrefSetFlag(PREF_FLAG_NO_LOD, 7);
    PrefSetFlag(PREF_FLAG_WINDOWED, 0);
    PrefSetFlag(PREF_FLAG_AUTO_HIDE_UI, 1);
    PrefSetEnum(PREF_ENUM_UI_SCALE, 2);
    PrefSetEnum(PREF_ENUM_FPS_LIMIT, 3);
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 55);
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 99);
    PrefSetValue(PREF_VALUE_WINDOW_POS_X, 0x7FFFFFFF);
    PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, 1920);
    PrefSetString(PREF_STRING_EMAIL, L"Player@Example.com");
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Someone Else");
}

void ExpectChangedLocalPreferences() {
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_NO_LOD), 1u);  // the file keeps 0 or 1
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_AUTO_HIDE_UI), 1u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 2);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_FPS_LIMIT), 3);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 55u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 99u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_WINDOW_POS_X), 0x7FFFFFFFu);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), 1920u);
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"Player@Example.com");
    EXPECT_STREQ(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), L"Someone Else");
}

void Restart() {
    PrefShutdown();
    PrefInit();
}

}  // namespace

TEST_F(PrefLocal, TheLocalLocationOutlivesTheProgram) {
    ChangeLocalPreferences();
    PrefSetFlag(23, 0);  // an account flag: not in the file
    PrefSetWindowVisible(70, true);  // windows are not kept either
    Advance(30000);
    Restart();
    ExpectChangedLocalPreferences();
    EXPECT_EQ(PrefGetFlag(23), 1u);
    EXPECT_FALSE(PrefWindowIsVisible(70));
}

// One key per local preference in section "Prefs": flags as 0 or 1,
// enumerated preferences by position, values and strings as they are.
TEST_F(PrefLocal, TheFilesKeys) {
    ChangeLocalPreferences();
    PrefFlushLocal();
    const std::wstring text = FileText();
    EXPECT_EQ(text.find(L"[Prefs]\r\n"), 0u);
    EXPECT_EQ(text.find(L"[", 1), std::wstring::npos);
    for (const wchar_t* line : {L"NoLod=1\r\n", L"Windowed=0\r\n", L"UiScale=3\r\n", L"FpsLimit=3\r\n",
                                L"VolMusic=55\r\n", L"WindowPosX=2147483647\r\n", L"Email=Player@Example.com\r\n",
                                L"SecurityCharacterName=Someone Else\r\n", L"LanguageAudioMatchText=1\r\n"})
        EXPECT_NE(text.find(line), std::wstring::npos) << std::wstring(line);
    unsigned keys = 0;
    for (size_t at = text.find(L'='); at != std::wstring::npos; at = text.find(L'=', at + 1))
        ++keys;
    unsigned local = 0;
    for (unsigned i = 0; PrefConstNextFlag(PREF_LOCATION_LOCAL, &i); ++i)
        ++local;
    for (unsigned i = 0; PrefConstNextEnum(PREF_LOCATION_LOCAL, &i); ++i)
        ++local;
    for (unsigned i = 0; PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i)
        ++local;
    for (unsigned i = 0; PrefConstNextString(PREF_LOCATION_LOCAL, &i); ++i)
        ++local;
    EXPECT_EQ(keys, local);
}

// With the option the file is not read, and the next flush overwrites it.
TEST_F(PrefLocal, ResetLocalSkipsTheFile) {
    ChangeLocalPreferences();
    PrefShutdown();
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
    PrefInit();
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), PREF_VOLUME_DEFAULT);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0);
    EXPECT_NE(FileText().find(L"VolMusic=55\r\n"), std::wstring::npos);
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 60);
    Advance(3000);
    EXPECT_NE(FileText().find(L"VolMusic=80\r\n"), std::wstring::npos);
    EXPECT_NE(FileText().find(L"CameraFov=60\r\n"), std::wstring::npos);
}

// Entries out of place keep their defaults: an enumerated position past its
// table is logged, values come into range through their clamps, text that is
// no number is logged by the profile, and a long string is cut.
TEST_F(PrefLocal, DamagedEntries) {
    PrefShutdown();
    const std::wstring longName(300, L'n');
    PrefTestWriteLocalFile(PrefTestFileText(L"[Prefs]\r\nUiScale=4\r\nFpsLimit=4294967295\r\nShaderQuality=2\r\n"
                                            L"CameraFov=10\r\nVolUi=loud\r\nScreenSizeY=1200\r\nLanguage=99\r\n"
                                            L"SecurityCharacterName=" + longName + L"\r\nWindowed=0\r\n"));
    PrefLog log;
    PrefInit();
    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(L"UiScale"), std::wstring::npos) << lines[0];
    EXPECT_NE(lines[1].find(L"FpsLimit"), std::wstring::npos) << lines[1];
    EXPECT_NE(lines[2].find(L"loud"), std::wstring::npos) << lines[2];
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 1u);
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_FPS_LIMIT), 0u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_SHADER_QUALITY), 2);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 50u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_UI), PREF_VOLUME_DEFAULT);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_Y), 1200u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), PrefClampLanguage(PREF_VALUE_LANGUAGE, 99));
    EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME)), longName.substr(0, 255));
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 0u);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
}

// Files that are not text at all, or cut anywhere in the archive.
TEST_F(PrefLocal, DamagedFiles) {
    PrefShutdown();
    const Bytes cases[] = {
        {},
        {0xFF},
        {0xFF, 0xFE, '[', 0},
        {0xFF, 0xFE, '[', 0, 'P', 0, 'r'},
        {0x00, 0x01, 0x02, 0x03, 0x04},
        PrefTestFileText(L"[Prefs]\r\nVolUi=5"),
        PrefTestFileText(L"[Prefs\r\nVolUi=5\r\n"),
        PrefTestFileText(L"VolUi=5\r\n[Prefs]\r\nVolUi"),
    };
    for (const Bytes& bytes : cases) {
        PrefTestWriteLocalFile(bytes);
        PrefInit();
        EXPECT_LE(PrefGetValue(PREF_VALUE_VOL_UI), 100u);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 1u);
        PrefShutdown();
    }
}

// A saved file cut after every character, ending at a no-access page: every
// key whose line is whole reads back as saved, the rest as they were.
TEST_F(PrefLocal, EveryTruncation) {
    ChangeLocalPreferences();
    PrefFlushLocal();
    const std::wstring text = FileText();
    ASSERT_GT(text.size(), 100u);
    std::vector<unsigned> saved(PREF_VALUES);
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        saved[i] = PrefGetValue(i);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        PrefShutdown();
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInit();
        imgtest::CGuarded buffer((cut + 2) * sizeof(wchar_t));
        wchar_t* chars = (wchar_t*)buffer.Ptr();
        chars[0] = 0xFEFF;
        memcpy(chars + 1, text.data(), cut * sizeof(wchar_t));
        chars[cut + 1] = 0;
        HProfile profile = ProfileCreate();
        ProfileParseText(profile, chars);
        PrefLocalRead(profile);
        HandleClose(HandleToRec(profile));
        for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i) {
            const size_t line = text.find(L"\n" + std::wstring(row->name) + L"=");
            ASSERT_NE(line, std::wstring::npos);
            if (cut >= text.find(L"\r\n", line + 1) + 2) {
                EXPECT_EQ(PrefGetValue(i), saved[i]) << std::wstring(row->name) << " " << cut;
            }
        }
        if (cut == text.size())
            ExpectChangedLocalPreferences();
    }
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 0);
}
