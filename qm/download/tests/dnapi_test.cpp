// The download API over a recording stand-in of the file client: flags,
// batches, modes, pause and callbacks.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qm/download/dnapitest.h"
#include "qm/download/dnfcint.h"
#include "qm/download/dnfctest.h"
#include "qm/download/download.h"

namespace {

// Checks how the download module turns its callers' requests into file client calls. The module is
// given a table of functions that record into the fixture's FakeFileCli, so a test makes API calls
// and then compares the recorded requests, cancellations and modes. Tests steer the module the
// other way by setting request states and progress counters, then calling DownloadProgressUpdate
// where callbacks are due. Module state outlives a fixture, so TearDown has to bring it back to
// rest.
struct Issued {
    std::vector<unsigned> ids;
    unsigned flags;
};

// What the module sent to the client, together with the answers it gets back. Tests change state
// and progress directly between calls.
struct FakeFileCli {
    std::vector<Issued> requests;
    std::vector<unsigned> cancelled;
    std::vector<unsigned> modes;
    std::map<unsigned, EFileCliState> states;  // by request id; missing: connected
    FileCliProgress progress = {};
    EFileCliState state = FILECLI_STATE_CONNECTED;
};
// The lambdas below capture nothing and reach the running test's fake through this pointer, which
// is valid only between SetUp and TearDown.
FakeFileCli* s_fake;

const DnFileCli FAKE = {
    [](const unsigned ids[], unsigned count, unsigned flags) {
        s_fake->requests.push_back({std::vector<unsigned>(ids, ids + count), flags});
        // The id is the list size after the push, so ids count from 1 and match the order of
        // issue. Clearing requests starts the numbering over.
        return (unsigned)s_fake->requests.size();
    },
    [] { return 0u; },
    [](unsigned id) { s_fake->cancelled.push_back(id); },
    [](unsigned id) {
        auto it = s_fake->states.find(id);
        // An id without an entry counts as connected, that is, still unfinished; a test marks a
        // request finished by adding a state.
        return it == s_fake->states.end() ? FILECLI_STATE_CONNECTED : it->second;
    },
    [](FileCliProgress* progress) {
        *progress = s_fake->progress;
        return s_fake->state;
    },
    [](unsigned*) { return FILECLI_STATE_CONNECTED; },
    [](unsigned mode) { s_fake->modes.push_back(mode); },
    [] { return 0u; },
};

struct DnApi : testing::Test {
    void SetUp() override {
        s_fake = &m_fake;
        DownloadTestSetFileCli(&FAKE);
        DownloadEnable(1);
    }
    void TearDown() override {
        // Pause and mode are undone while the fake is still installed, because resuming or leaving
        // a batch mode can issue requests.
        DownloadPause(0);
        DownloadSetMode(0);
        DownloadEnable(0);
        // Settle the busy flag for the next test.
        m_fake.progress = {};
        // Zero counters and a complete state tell the module that everything is in. This must come
        // before the fake is taken out, since the update asks it for both.
        m_fake.state = FILECLI_STATE_COMPLETE;
        DownloadProgressUpdate();
        ITrackStop();
        DownloadTestSetFileCli(nullptr);
        s_fake = nullptr;
    }
    FakeFileCli m_fake;
};

const unsigned IDS[] = {101, 102, 103};

// Priority is 1 by default, 0 for low and 2 for high, which wins when both are set. The
// low-priority cases carry a cancelable flag because low priority alone ends the process, as
// Misuse shows. DOWNLOAD_FLAG_TRACK_RELEASE adds nothing to what the client sees.
TEST_F(DnApi, FlagsGiveTheFileClientsPriorityAndFlags) {
    const struct {
        unsigned flags;
        unsigned fileCli;
    } cases[] = {
        {0, 1},
        {DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, 0},
        {DOWNLOAD_FLAG_HIGH_PRIORITY, 2},
        {DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE_EXTRA, 2},
        {DOWNLOAD_FLAG_NO_DEPENDENCIES, 1 | FILECLI_REQUEST_NO_DEPENDENCIES},
        {DOWNLOAD_FLAG_ALL_FILES | DOWNLOAD_FLAG_TRACK_RELEASE, 1 | FILECLI_REQUEST_ALL_FILES},
    };
    for (const auto& c : cases) {
        m_fake.requests.clear();
        DownloadRequest(2, IDS, c.flags);
        ASSERT_EQ(m_fake.requests.size(), 1u) << c.flags;
        EXPECT_EQ(m_fake.requests[0].flags, c.fileCli) << c.flags;
        // Three ids exist but the count was 2, so the third must not be passed on.
        EXPECT_EQ(m_fake.requests[0].ids, (std::vector<unsigned>{101, 102}));
    }
    EXPECT_TRUE(DownloadIsBusy());
    // Nothing happens for no ids or while disabled.
    m_fake.requests.clear();
    // Two separate cases: an empty request while enabled, then a real one while disabled.
    DownloadRequest(0, IDS, 0);
    DownloadEnable(0);
    DownloadRequest(1, IDS, 0);
    EXPECT_TRUE(m_fake.requests.empty());
}

TEST_F(DnApi, ModesBatchRequestsOfEqualFlags) {
    const unsigned modes[DOWNLOAD_MODES] = {0x00000001, 0x40000002, 0x40000002, 0x00000001, 0xC0000002};
    for (unsigned mode = 0; mode < DOWNLOAD_MODES; ++mode)
        DownloadSetMode(mode);
    // Comparing the whole list also proves that each mode change makes exactly one client call, in
    // order.
    EXPECT_EQ(m_fake.modes, std::vector<unsigned>(modes, modes + DOWNLOAD_MODES));

    DownloadSetMode(1);
    DownloadRequest(1, &IDS[0], 0);
    DownloadRequest(1, &IDS[1], 0);
    EXPECT_TRUE(m_fake.requests.empty());
    DownloadRequest(1, &IDS[2], DOWNLOAD_FLAG_CANCELABLE);  // other flags: the batch goes first
    ASSERT_EQ(m_fake.requests.size(), 1u);
    EXPECT_EQ(m_fake.requests[0].ids, (std::vector<unsigned>{101, 102}));
    // Going back to mode 0 sends the batch still being held.
    DownloadSetMode(0);
    ASSERT_EQ(m_fake.requests.size(), 2u);
    EXPECT_EQ(m_fake.requests[1].ids, std::vector<unsigned>{103});
    // Only the cancelable request is kept on the module's list; the two plain ones were sent and
    // forgotten.
    EXPECT_EQ(DownloadTestCountRequests(false), 1u);
}

TEST_F(DnApi, PauseKeepsUnfinishedCancelableRequestsAndIssuesThemOnResume) {
    DownloadRequest(1, &IDS[0], DOWNLOAD_FLAG_CANCELABLE);        // id 1, unfinished
    DownloadRequest(1, &IDS[1], DOWNLOAD_FLAG_CANCELABLE_EXTRA);  // id 2, finished
    DownloadRequest(1, &IDS[2], 0);                               // id 3, not cancelable
    m_fake.states[2] = FILECLI_STATE_COMPLETE;
    DownloadPause(1);
    // Of three requests only id 1 is cancelled: 2 is complete and 3 was never kept. Id 1 stays
    // listed to be issued again, while the finished one is dropped from the extra list.
    EXPECT_EQ(m_fake.cancelled, std::vector<unsigned>{1});
    EXPECT_EQ(DownloadTestCountRequests(false), 1u);
    EXPECT_EQ(DownloadTestCountRequests(true), 0u);
    // Made while paused: it waits in its list.
    DownloadRequest(1, &IDS[1], DOWNLOAD_FLAG_CANCELABLE);
    EXPECT_EQ(m_fake.requests.size(), 3u);
    EXPECT_EQ(DownloadTestCountRequests(false), 2u);
    DownloadPause(0);
    // Three requests before the pause plus two on resume. Only their sizes are checked, so the
    // order of reissue is left open.
    ASSERT_EQ(m_fake.requests.size(), 5u);
    EXPECT_EQ(m_fake.requests[3].ids.size(), 1u);
    EXPECT_EQ(m_fake.requests[4].ids.size(), 1u);
    // Cancelling cancels what is unfinished and forgets both lists.
    m_fake.cancelled.clear();
    DownloadCancelRequests();
    // The reissued requests have new ids, so 4 and 5 are cancelled and the old id 1 is not used
    // again.
    EXPECT_EQ(m_fake.cancelled, (std::vector<unsigned>{4, 5}));
    EXPECT_EQ(DownloadTestCountRequests(false), 0u);
}

std::vector<int> s_calls;
// Each callback records its own number, so s_calls shows which ran and in what order.
void CallbackA() {
    s_calls.push_back(1);
}
void CallbackB() {
    s_calls.push_back(2);
}
void CallbackIdle() {
    s_calls.push_back(3);
}

TEST_F(DnApi, CallbacksRunAtOnceWhenIdleOrLastAddedFirst) {
    s_calls.clear();
    DownloadAddCallback(CallbackA, false);
    EXPECT_EQ(s_calls, std::vector<int>{1});  // nothing requested: at once, not stored
    DownloadRequest(1, IDS, 0);
    DownloadAddCallback(CallbackA, false);
    DownloadAddCallback(CallbackB, false);
    DownloadAddCallback(CallbackB, false);  // once only
    DownloadAddCallback(CallbackIdle, true);
    m_fake.progress.totalFileCount = 3;
    // Two of three files are in, so none of the stored callbacks may run yet.
    m_fake.progress.downloadIndex = 2;
    DownloadProgressUpdate();
    EXPECT_EQ(s_calls, std::vector<int>{1});
    m_fake.progress.downloadIndex = 3;
    DownloadProgressUpdate();  // all in, the client still expanding
    // CallbackB was added last and runs first, once despite being added twice. CallbackIdle still
    // waits because the client state is connected, although the module no longer counts as busy.
    EXPECT_EQ(s_calls, (std::vector<int>{1, 2, 1}));
    EXPECT_FALSE(DownloadIsBusy());
    m_fake.state = FILECLI_STATE_COMPLETE;
    DownloadProgressUpdate();
    EXPECT_EQ(s_calls, (std::vector<int>{1, 2, 1, 3}));
    // A callback is dropped after it has run, so another update adds no calls.
    DownloadProgressUpdate();
    EXPECT_EQ(s_calls.size(), 4u);
}

TEST_F(DnApi, IdleAndLoadingFilesReplaceTheExtraRequests) {
    const unsigned loading[] = {7, 8, 9};
    const unsigned idle[] = {5};
    DownloadTestSetManifest(1, loading, 3);
    DownloadTestSetManifest(2, idle, 1);
    DownloadRequestIdleFiles();
    ASSERT_EQ(m_fake.requests.size(), 2u);
    // Idle files go out as two requests, the first at normal priority and the second at the
    // lowest, both kept on the extra list.
    EXPECT_EQ(m_fake.requests[0].flags, 1u);
    EXPECT_EQ(m_fake.requests[1].flags, 0u);
    EXPECT_EQ(DownloadTestCountRequests(true), 2u);
    DownloadRequestLoadingFiles();
    // Asking for the loading files cancels both idle requests first. The new request isn't put on
    // the extra list, so that list ends up empty.
    EXPECT_EQ(m_fake.cancelled, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(DownloadTestCountRequests(true), 0u);
    ASSERT_EQ(m_fake.requests.size(), 3u);
    EXPECT_EQ(m_fake.requests[2].ids, (std::vector<unsigned>{7, 8, 9}));
    // The manifests set here aren't undone by TearDown, so they are taken back for the tests that
    // follow.
    DownloadTestSetManifest(1, nullptr, 0);
    DownloadTestSetManifest(2, nullptr, 0);
}

using DnApiDeath = DnApi;

TEST_F(DnApiDeath, Misuse) {
    // EXPECT_EXIT runs its statement in a child process, so the tracker started in the second case
    // doesn't carry over to the third. That second case uses flags that are accepted elsewhere;
    // only the active loading screen makes them fail.
    EXPECT_EXIT(DownloadRequest(1, IDS, DOWNLOAD_FLAG_LOW_PRIORITY), testing::ExitedWithCode(1),
                "DOWNLOAD_FLAG_LOW_PRIORITY\\) \\|\\| \\(flags & \\(DOWNLOAD_FLAG_CANCELABLE");
    EXPECT_EXIT(
        {
            ITrackStart(false, true);
            DownloadRequest(1, IDS, DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE);
        },
        testing::ExitedWithCode(1), "ITrackIsLoadingScreenActive");
    // Modes run from 0 to DOWNLOAD_MODES - 1, so 5 is the first invalid one.
    EXPECT_EXIT(DownloadSetMode(5), testing::ExitedWithCode(1), "No valid case for switch variable 'mode'");
}

}  // namespace
