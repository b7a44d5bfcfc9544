/*
 * Loads category sections from text, a missing path or an archive entry, finds the resulting
 * categories by key, and checks their values and playing limits. A key that matches no section
 * finds the default category, so several tests tell a real category from that fallback by
 * comparing pointers or values. SndCategoryUpdateLimits then moves the limits with voice
 * availability, and mute or solo force them to zero. Tests that load more than once call
 * SndCategoryDestroyAll in between, so that no category from an earlier load can satisfy a later
 * check.
 */
#include <windows.h>

#include "base/rtl/exe/file.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/tests/sndtest.h"

namespace {

using SndCategoryFile = SoundTest;

TEST_F(SndCategoryFile, SectionsBecomeCategoriesWithTheirValuesAndDefaults) {
    CLogCapture log;
    LoadCategories(
        L"[default]\r\nVolume=-300\r\nEffects=-2000\r\nMinSounds=2\r\nMaxSounds=6\r\nSoundType=1\r\n3DMode=2\r\n"
        L"[footstp]\r\nMaxSounds=3\r\n"
        L"[toolongname]\r\nVolume=-100\r\n"
        L"[badtype]\r\nSoundType=9\r\n");
    const CSndCategory* category = SndCategoryFind(SND_CATEGORY_DEFAULT);
    EXPECT_EQ(category->GetVolumeOffset(), -300);
    EXPECT_EQ(category->GetEffects(), -2000);
    EXPECT_EQ(category->GetLimit(), 6);
    EXPECT_EQ(category->GetSoundType(), 1);
    EXPECT_EQ(category->Get3dMode(), 2);
    EXPECT_STREQ(category->GetName(), "default");

    const CSndCategory* footsteps = SndCategoryFind(SndCategoryKey(L"footstp"));
    EXPECT_NE(footsteps, category);
    // Keys left out do not come from [default]: the volume is 0 and not -300, the effects level
    // -10000 and not -2000.
    EXPECT_EQ(footsteps->GetVolumeOffset(), 0);
    EXPECT_EQ(footsteps->GetEffects(), -10000);
    EXPECT_EQ(footsteps->m_minSounds, 4);
    EXPECT_EQ(footsteps->GetLimit(), 3);
    EXPECT_EQ(footsteps->GetSoundType(), 0);
    EXPECT_EQ(footsteps->GetSolo() + footsteps->GetMute(), 0);
    EXPECT_STREQ(footsteps->GetName(), "footstp");

    // Seven characters are still accepted, as "footstp" shows; this name has eleven.
    EXPECT_TRUE(log.Saw(L"Sound: Category name 'toolongname' is longer than seven characters"));
    // A type the system does not have would index past the type volumes.
    EXPECT_TRUE(log.Saw(L"Sound: Category 'badtype' has no sound type 9"));
    // The default category has type 1 here, so a 0 shows that the section still made its own
    // category and lost only its bad type.
    EXPECT_EQ(SndCategoryFind(SndCategoryKey(L"badtype"))->GetSoundType(), 0);
    // The skipped section made no category: its key finds the default one.
    EXPECT_EQ(SndCategoryFind(SndCategoryKey(L"toolongname")), category);
}

// A file without a "default" section must not silence every sound without a
// category: the default category plays with the file's default values.
TEST_F(SndCategoryFile, AMissingDefaultSectionLeavesUncategorisedSoundsPlaying) {
    LoadCategories(L"[footstp]\r\nMaxSounds=3\r\n");
    const CSndCategory* category = SndCategoryFind(SND_CATEGORY_DEFAULT);
    EXPECT_EQ(category->GetLimit(), 8);
    EXPECT_EQ(category->m_minSounds, 4);
    // The maximum is 8 when a file was read but 12 when none was, which lets other tests tell the
    // two cases apart.
    EXPECT_EQ(category->m_maxSounds, 8);
    EXPECT_EQ(category->GetEffects(), -10000);

    Start();
    HSound sound = SndPlay(L"hit.wav", SND_TYPE_EFFECT);
    EXPECT_TRUE(SndIsPlaying(sound));
    EXPECT_EQ(m_library.PlayingCount(), 1u);
    HandleClose(HandleToRec(sound));
}

TEST_F(SndCategoryFile, WithoutAFileCategoriesPlayFourToTwelve) {
    const std::wstring missing = m_categoryPath + L".missing";
    // Both strings are named locals because the table keeps their c_str() pointers through the
    // whole loop.
    const std::wstring missingLine = L"Sound: Failed to load category init file " + missing;
    const struct {
        const wchar_t* path;
        const wchar_t* logged;
    } cases[] = {
        {nullptr, nullptr},
        {L"", nullptr},
        {missing.c_str(), missingLine.c_str()},
    };
    // A null or empty path names no file, so no log line is looked for; only the path that cannot
    // be opened must be reported. All three must end with the same defaults.
    for (const auto& c : cases) {
        CLogCapture log;
        SndLoadCategories(c.path);
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged)) << c.logged;
        }
        // No section has this name, so the lookup falls back to the default category, as the key
        // check confirms.
        const CSndCategory* category = SndCategoryFind(SndCategoryKey(L"anyname"));
        EXPECT_EQ(category->m_key.GetValue(), SND_CATEGORY_DEFAULT);
        EXPECT_EQ(category->m_minSounds, 4);
        EXPECT_EQ(category->GetLimit(), 8);
        EXPECT_EQ(category->m_maxSounds, 12);
        SndCategoryDestroyAll();
    }
}

// Start-up names the file by its archive id.
TEST_F(SndCategoryFile, TheFileIsReadFromTheArchive) {
    const std::wstring archivePath = m_categoryPath + L".dat";
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(archive);
    // The FileOpen and FileDelete calls below pass a null archive and so depend on this default.
    FileArchiveSetDefault(archive);
    const unsigned CATEGORY_FILE_ID = 175192;
    HFile file = FileOpen(nullptr, CATEGORY_FILE_ID, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    // The text starts with a UTF-16 byte order mark. The escape ends at the bracket because that
    // is not a hex digit.
    const wchar_t text[] = L"\xFEFF[music]\r\nVolume=-250\r\n";
    // The terminating null is left out of the size, so it does not become part of the file.
    EXPECT_TRUE(FileWrite(file, text, sizeof(text) - sizeof(wchar_t)));
    HandleClose(HandleToRec(file));

    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(CATEGORY_FILE_ID, pseudo, FILE_PSEUDO_PATH_CHARS);
    SndLoadCategories(pseudo);
    EXPECT_EQ(SndCategoryFind(SND_CATEGORY_MUSIC)->GetVolumeOffset(), -250);
    // Without this, the music category just loaded could still be found after the failed load
    // below.
    SndCategoryDestroyAll();

    EXPECT_TRUE(FileDelete(nullptr, CATEGORY_FILE_ID));
    CLogCapture log;
    SndLoadCategories(pseudo);
    // 0x02ac58 is 175192 in hexadecimal, so the message names the archive id.
    EXPECT_TRUE(log.Saw(L"Sound: Failed to load category init file 0x02ac58"));
    EXPECT_EQ(SndCategoryFind(SND_CATEGORY_MUSIC)->m_maxSounds, 12);

    HandleClose(HandleToRec(archive));  // stays the default, as in other tests: nothing later opens a pseudo path
    DeleteFileW(archivePath.c_str());
}

TEST_F(SndCategoryFile, LimitsFollowTheVoiceAvailabilityInStepsOfMoreThanOne) {
    LoadCategories(L"[range]\r\nMinSounds=2\r\nMaxSounds=10\r\n");
    CSndCategory* category = SndCategoryFind(SndCategoryKey(L"range"));
    // The order of the rows matters, because a change of one is ignored relative to the limit the
    // previous row left. The wanted limit is 2 + 8 x availability, rounded: 0.7 gives 7.6, so 8,
    // two steps above 6. Later 0.1 gives 2.8, so 3, only one step above 2, and the limit stays.
    const struct {
        float availability;
        int limit;
    } steps[] = {
        {0.0f, 2},  {1.0f, 10}, {0.5f, 6}, {0.45f, 6}, {0.55f, 6},
        {0.6f, 6},  // 6.8 rounds to 7: one step, ignored
        {0.7f, 8},  {0.0f, 2},  {0.1f, 2}, {0.25f, 4},
    };
    for (const auto& step : steps) {
        SndCategoryUpdateLimits(step.availability);
        EXPECT_EQ(category->GetLimit(), step.limit) << step.availability;
    }
}

// Counts at the ends of 32 bits: the range between them is wider than an
// int holds (it overflowed, and q = 0.5 left the limit at the top).
TEST_F(SndCategoryFile, CountsAtTheEndsOfTheirRangeGiveLimitsBetweenThem) {
    // The second section has its minimum above its maximum, so its limit falls as availability
    // rises.
    LoadCategories(L"[wide]\r\nMinSounds=-2147483648\r\nMaxSounds=2147483647\r\n"
                   L"[upside]\r\nMinSounds=2147483647\r\nMaxSounds=-2147483648\r\n");
    CSndCategory* wide = SndCategoryFind(SndCategoryKey(L"wide"));
    CSndCategory* upside = SndCategoryFind(SndCategoryKey(L"upside"));
    // The expected values fit a range taken as 2^32. At 0.75 that is 3221225472: added to
    // -2147483648 it gives 1073741824, and subtracted from 2147483647 it gives -1073741825. At 1.0
    // the same sums would pass the ends of an int by one, so the limits must stop there.
    const struct {
        float availability;
        int wide, upside;
    } steps[] = {
        {0.5f, 0, -1},
        {1.0f, INT32_MAX, INT32_MIN},
        {0.0f, INT32_MIN, INT32_MAX},
        {0.75f, 1073741824, -1073741825},
    };
    for (const auto& step : steps) {
        SndCategoryUpdateLimits(step.availability);
        EXPECT_EQ(wide->GetLimit(), step.wide) << step.availability;
        EXPECT_EQ(upside->GetLimit(), step.upside) << step.availability;
    }
}

TEST_F(SndCategoryFile, MuteAndSoloSilenceCategories) {
    LoadCategories(L"[quiet]\r\nMute=1\r\n[loud]\r\n[star]\r\nSolo=1\r\n");
    // Full availability asks for each maximum, so a zero below can only come from mute or solo.
    SndCategoryUpdateLimits(1.0f);
    EXPECT_EQ(SndCategoryFind(SndCategoryKey(L"quiet"))->GetLimit(), 0);
    EXPECT_EQ(SndCategoryFind(SndCategoryKey(L"loud"))->GetLimit(), 0);
    EXPECT_EQ(SndCategoryFind(SndCategoryKey(L"star"))->GetLimit(), 8);
    // Solo is decided over the whole file, also for sections read before the solo one.
    EXPECT_EQ(SndCategoryFind(SND_CATEGORY_DEFAULT)->GetLimit(), 0);
}

TEST_F(SndCategoryFile, APlayingCountBelowZeroIsAnAssertion) {
    CSndCategory category;
    // The failed assertion ends the process, so the call runs in a child process. The last
    // argument is a regular expression matched against its error output, hence the escaped
    // parentheses.
    EXPECT_EXIT(category.RemovePlaying(), testing::ExitedWithCode(1), "m_category->GetNumPlaying\\(\\)");
}

}  // namespace
