// When the locations are written: batches of changes on the flush timers,
// driven by the test's clock, and everything still waiting at shutdown.
#include "qm/pref/prefflushtest.h"
#include "qm/pref/tests/preftest.h"

using PrefFlush = PrefTest;

TEST_F(PrefFlush, ChangesOfOneLocationAreWrittenTogether) {
    for (unsigned i = 0; i < 10; ++i) {
        PrefSetFlag(22, (i + 1) % 2);  // each one a change
        Advance(200);  // ten changes within 2 s
    }
    Advance(999);  // 2999 ms after the first
    EXPECT_TRUE(g_accountSent.empty());
    Advance(1);
    EXPECT_EQ(g_accountSent.size(), 1u);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    Advance(60000);
    EXPECT_EQ(g_accountSent.size(), 1u);
    EXPECT_TRUE(g_characterSent.empty());
}

TEST_F(PrefFlush, WindowMovesWaitLonger) {
    PrefSetWindowVisible(60, true);
    Advance(29999);
    EXPECT_TRUE(g_accountSent.empty());
    Advance(1);
    EXPECT_EQ(g_accountSent.size(), 1u);
}

// A change that comes after its own limit has passed since the first change
// flushes at once; one whose limit is longer keeps the shorter timer armed,
// re-armed from its own moment.
TEST_F(PrefFlush, MixedVolatilities) {
    PrefSetWindowVisible(60, true);
    Advance(20000);
    PrefSetFlag(23, 0);
    Advance(0);
    EXPECT_EQ(g_accountSent.size(), 1u);

    g_accountSent.clear();
    PrefSetFlag(23, 1);
    Advance(1000);
    PrefSetWindowVisible(60, false);
    Advance(2999);
    EXPECT_TRUE(g_accountSent.empty());
    Advance(1);  // 4 s after the flag
    EXPECT_EQ(g_accountSent.size(), 1u);
}

TEST_F(PrefFlush, EachLocationHasItsOwnTimer) {
    PrefSetFlag(13, 0);  // character
    Advance(1000);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);  // local
    Advance(2000);
    EXPECT_EQ(g_characterSent.size(), 1u);
    EXPECT_TRUE(PrefTestReadLocalFile().empty());
    EXPECT_EQ(PrefGetDirtyLocations(), 1u << PREF_LOCATION_LOCAL);
    Advance(1000);
    EXPECT_FALSE(PrefTestReadLocalFile().empty());
    EXPECT_TRUE(g_accountSent.empty());
}

TEST_F(PrefFlush, PlaybackSavesNothing) {
    SetPlayback(true);
    PrefSetFlag(23, 0);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefSetWindowVisible(93, true);
    EXPECT_EQ(PrefGetFlag(23), 0u);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    PrefFlushLocal();
    PrefShutdown();
    SetPlayback(false);
    Advance(60000);
    EXPECT_TRUE(g_accountSent.empty());
    EXPECT_TRUE(g_characterSent.empty());
    EXPECT_TRUE(PrefTestReadLocalFile().empty());
}

// Changes still waiting for their timers when the program quits reach the
// senders and the file.
TEST_F(PrefFlush, ShutdownWritesWhatIsWaiting) {
    PrefSetFlag(23, 0);
    PrefSetFlag(13, 0);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefShutdown();
    EXPECT_EQ(g_accountSent.size(), 1u);
    EXPECT_EQ(g_characterSent.size(), 1u);
    EXPECT_FALSE(PrefTestReadLocalFile().empty());
    // The timers went with the store.
    Advance(60000);
    EXPECT_EQ(g_accountSent.size(), 1u);
    // And a clean store writes nothing.
    Start();
    PrefShutdown();
    EXPECT_EQ(g_accountSent.size(), 1u);
    EXPECT_EQ(g_characterSent.size(), 1u);
}

// The quit handler's flush of the local file leaves its timer armed, which
// writes the file once more.
TEST_F(PrefFlush, FlushLocalWritesAtOnce) {
    PrefFlushLocal();
    EXPECT_TRUE(PrefTestReadLocalFile().empty());
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefFlushLocal();
    const Bytes first = PrefTestReadLocalFile();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(PrefGetDirtyLocations(), 1u << PREF_LOCATION_LOCAL);
    FileDelete(nullptr, PREF_LOCAL_FILE_ID);
    Advance(3000);
    EXPECT_EQ(PrefTestReadLocalFile(), first);
}

// Without senders the blob is dropped, and the location counts as saved.
TEST_F(PrefFlush, NoSendersDropTheBlob) {
    PrefSetNetHooks(nullptr);
    PrefSetFlag(23, 0);
    Advance(3000);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    PrefSetNetHooks(&g_fakeHooks);
    EXPECT_TRUE(g_accountSent.empty());
    PrefSetFlag(23, 1);
    Advance(2999);
    EXPECT_TRUE(g_accountSent.empty());
    Advance(1);
    EXPECT_EQ(g_accountSent.size(), 1u);
}
