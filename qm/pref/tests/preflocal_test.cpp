// The local preference file: what it keeps and how, the command-line option
// that skips it, and damaged files that fall back to the defaults.
#include <cstring>
#include <string>

#include "qm/pref/prefflushtest.h"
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

// Files that are not what the saver writes: not UTF-16 text at all, or cut
// short. Nothing is read half; what is whole applies; each is logged.
TEST_F(PrefLocal, DamagedFiles) {
    PrefShutdown();
    const struct {
        Bytes bytes;
        unsigned volUi;
    } cases[] = {
        {{}, PREF_VOLUME_DEFAULT},
        {{0xFF}, PREF_VOLUME_DEFAULT},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, PREF_VOLUME_DEFAULT},
        {{'V', 'o', 'l', 'U', 'i', '=', '5', '\r', '\n'}, PREF_VOLUME_DEFAULT},  // 8-bit text
        {{0xFE, 0xFF, 0, '[', 0, 'P'}, PREF_VOLUME_DEFAULT},                     // big-endian
        {{0xFF, 0xFE, '[', 0}, PREF_VOLUME_DEFAULT},
        {{0xFF, 0xFE, '[', 0, 'P', 0, 'r'}, PREF_VOLUME_DEFAULT},
        {PrefTestFileText(L"[Prefs]\r\nVolUi=5"), PREF_VOLUME_DEFAULT},
        {PrefTestFileText(L"[Prefs]\r\nVolUi=5\r\nVolMusic=1"), 5},
        {PrefTestFileText(std::wstring(L"[Prefs]\r\nVolUi=5\r\n\0Windowed=0\r\n", 31)), 5},
        {PrefTestFileText(L"VolUi=5\r\n[Prefs]\r\nVolUi"), PREF_VOLUME_DEFAULT},
    };
    for (const auto& c : cases) {
        PrefTestWriteLocalFile(c.bytes);
        PrefLog log;
        PrefInit();
        EXPECT_EQ(log.Lines().size(), 1u) << c.bytes.size();
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_UI), c.volUi) << c.bytes.size();
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), PREF_VOLUME_DEFAULT);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 1u);
        PrefShutdown();
    }
}

namespace {

// Every local preference, to compare the store with.
struct LocalState {
    std::vector<unsigned> flags, enums, values;
    std::vector<std::wstring> strings;

    static LocalState Now() {
        LocalState state;
        for (unsigned i = 0; i < PREF_FLAGS; ++i)
            state.flags.push_back(PrefGetFlag(i));
        for (unsigned i = 0; i < PREF_ENUMS; ++i)
            state.enums.push_back(PrefGetEnumIndex(i));
        for (unsigned i = 0; i < PREF_VALUES; ++i)
            state.values.push_back(PrefGetValue(i));
        for (unsigned i = 0; i < PREF_STRINGS; ++i)
            state.strings.push_back(PrefGetString(i));
        return state;
    }
};

}  // namespace

// A saved file cut after every byte, ending at a no-access page: a key whose
// line is whole reads back as saved, every other one keeps its default (none
// is read half), and a cut that is not at a line end is logged.
TEST_F(PrefLocal, EveryTruncation) {
    PrefShutdown();
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
    PrefInit();
    const LocalState defaults = LocalState::Now();
    ChangeLocalPreferences();
    const LocalState saved = LocalState::Now();
    PrefFlushLocal();
    const Bytes file = PrefTestReadLocalFile();
    const std::wstring text = FileText();
    ASSERT_GT(text.size(), 100u);
    // Whether the line of the row's key lies whole within the first bytes.
    auto whole = [&](const wchar_t* name, size_t bytes) {
        const size_t line = text.find(L"\n" + std::wstring(name) + L"=");
        EXPECT_NE(line, std::wstring::npos) << std::wstring(name);
        return bytes >= 2 + 2 * (text.find(L"\r\n", line + 1) + 1);
    };
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        PrefShutdown();
        PrefInit();
        imgtest::CGuarded buffer(cut);
        memcpy(buffer.Ptr(), file.data(), cut);
        PrefLog log;
        PrefLocalReadFile(buffer.Ptr(), (unsigned)cut);
        const size_t chars = cut < 2 ? 0 : (cut - 2) / 2;
        const bool atLineEnd = cut >= 2 && cut % 2 == 0 && (!chars || text[chars - 1] == L'\n' || text[chars - 1] == L'\r');
        EXPECT_EQ(log.Lines().size(), atLineEnd ? 0u : 1u) << cut;
        const LocalState now = LocalState::Now();
        for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(PREF_LOCATION_LOCAL, &i); ++i)
            EXPECT_EQ(now.flags[i], (whole(row->name, cut) ? saved : defaults).flags[i] ? 1u : 0u) << cut;
        for (unsigned i = 0; const PrefEnumInfo* row = PrefConstNextEnum(PREF_LOCATION_LOCAL, &i); ++i)
            EXPECT_EQ(now.enums[i], (whole(row->name, cut) ? saved : defaults).enums[i]) << cut;
        for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i)
            EXPECT_EQ(now.values[i], (whole(row->name, cut) ? saved : defaults).values[i]) << row->name << cut;
        for (unsigned i = 0; const PrefStringInfo* row = PrefConstNextString(PREF_LOCATION_LOCAL, &i); ++i)
            EXPECT_EQ(now.strings[i], (whole(row->name, cut) ? saved : defaults).strings[i]) << cut;
        EXPECT_EQ(PrefGetDirtyLocations(), 0u);
        if (HasFailure())
            break;
    }
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 0);
}
