// Cursors: which image the device is given, when, and the show count, read
// from the records the recording back-end receives.
#include <cstring>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/handle.h"
#include "engine/frame/tests/frmtest.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// Checks the cursor code through the bytes it queues on a device of the recording back-end. The
// fixture starts frames, device and cursors and gives each system cursor its own hot spot. Each
// test then changes some state and calls Render, which runs one cursor update, flushes the device
// and returns the cursor records that arrived. Since an unchanged cursor sends nothing, many tests
// make one extra Render call first to drain the pending image, and an empty result proves that
// nothing changed. A hot spot in the record tells which cursor was chosen.
const uint32_t HARDWARE_CURSOR = 0x40;

struct SentCursor {
    uint32_t texture;  // DDI id, or 0xFFFFFFFF for none
    uint32_t hotX;
    uint32_t hotY;
    // EXPECT_EQ on vectors of records needs this comparison.
    bool operator==(const SentCursor&) const = default;
};

// The cast prints the id for no texture, 0xFFFFFFFF, as -1.
std::ostream& operator<<(std::ostream& out, const SentCursor& c) {
    return out << "{" << (int)c.texture << ", " << c.hotX << ", " << c.hotY << "}";
}

class Cursor : public FrameTest {
protected:
    static void SetUpTestSuite() { W9xInstall(); }  // cursor files load on the file workers
    void SetUp() override {
        FrameTest::SetUp();
        m_dev = CreateQuietDevice();
        // Set before FrameCursorStart; the software cursor test restarts the cursors to change it.
        Recorder::s_adapterCaps = HARDWARE_CURSOR;
        FrameCursorStart(m_dev);
        // System cursor n has hot spot (n, 10 + n), which tells them apart.
        for (unsigned n = 0; n < FRAME_CURSORS; ++n) {
            HGrTexture texture = Texture();
            const unsigned hotSpot[2] = {n, 10 + n};
            FrameCursorSetSystemArt(n, texture, hotSpot);
            // Gives up the test's own handle; the cursor is used later without it.
            HandleClose(HandleToRec(texture));
        }
        Recorder::Reset();
    }
    // Frames go first, then the cursors, and the device they send to is closed last.
    void TearDown() override {
        FrameTest::TearDown();
        FrameCursorStop();
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }

    static HGrTexture Texture() { return CursorTestTexture(); }

    // The cursor records of one render's update.
    std::vector<SentCursor> Render() {
        // Drops only what has already reached the recorder. Commands still queued in the device
        // survive this and arrive with the flush below, so a change made before the call is
        // counted.
        Recorder::Reset();
        FrameCursorUpdate();
        // Without the flush the update's commands would still sit in the queue and the recorder
        // would show nothing.
        GrDeviceFlush(m_dev);
        const std::vector<uint8_t> sent = Recorder::Sent(DeviceIndex(m_dev));
        Recorder::Reset();
        std::vector<SentCursor> cursors;
        // Each record starts with two words, its size in bytes including these 8, then its type.
        for (size_t at = 0; at + 8 <= sent.size();) {
            const uint32_t bytes = LeGet32(&sent[at]);
            // A size below 8 could leave the walk standing still, as 0 would, and one past the end
            // would read outside the buffer. Both fail the test and end the walk.
            if (bytes < 8 || at + bytes > sent.size()) {
                ADD_FAILURE() << "bad record at " << at;
                break;
            }
            // 20 bytes are the 8 of the header and three words: texture, hotX, hotY. Checking the
            // size first keeps the read at offset 16 inside the record.
            if (LeGet32(&sent[at + 4]) == DDI_CMD_SET_CURSOR && bytes == 20)
                cursors.push_back({LeGet32(&sent[at + 8]), LeGet32(&sent[at + 12]), LeGet32(&sent[at + 16])});
            at += bytes;
        }
        return cursors;
    }

    // A system cursor's record as the device receives it: only its hot spot is compared.
    static std::vector<uint32_t> HotSpots(const std::vector<SentCursor>& sent) {
        // Packs a hot spot into one number in the way System does: cursor 3 has hot spot (3, 13),
        // giving 313. The record that hides the cursor gives 0, which no system cursor does, as
        // cursor 0 gives 10.
        std::vector<uint32_t> spots;
        for (const SentCursor& c : sent)
            spots.push_back(c.hotX * 100 + c.hotY);
        return spots;
    }
    static uint32_t System(unsigned n) { return n * 100 + 10 + n; }

    HGrDevice m_dev = nullptr;
};

TEST_F(Cursor, TheDeviceGetsTheShownImageOncePerChange) {
    // The first update after a start sends cursor 0 without being asked for it.
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(0)});
    EXPECT_TRUE(Render().empty());
    FrameCursorSetSystem(3);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(3)});
    // Choosing the cursor already chosen is no change.
    FrameCursorSetSystem(3);
    EXPECT_TRUE(Render().empty());
}

TEST_F(Cursor, AFrameWithoutItsOwnShowsSystemCursorZero) {
    const FrameId id = Create();
    FrameCursorSetSystem(4);
    // Drains cursor 4, so the next result comes from the activation alone.
    Render();
    FrameCursorActivate(FrameGetRecord(id));
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(0)});
    // The system cursor changes underneath, unseen while a frame is under the mouse.
    FrameCursorSetSystem(2);
    EXPECT_TRUE(Render().empty());
    // Null means that no frame is under the mouse. The latest system choice, 2, appears, not the 4
    // that was shown before the frame took over.
    FrameCursorActivate(nullptr);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(2)});
}

TEST_F(Cursor, AFrameShowsItsOwnUntilClearedOrDestroyed) {
    const FrameId id = Create();
    FrameSetCursor(id, 5);
    FrameCursorActivate(FrameGetRecord(id));
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(5)});
    // A new image keeps the hot spot.
    HGrTexture texture = Texture();
    FrameSetCursorTexture(id, texture);
    HandleClose(HandleToRec(texture));
    // The hot spot is as before, yet one record is expected: a new image alone counts as a change.
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(5)});
    FrameClearCursor(id);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(0)});
    FrameSetCursor(id, 1);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(1)});
    FrameCursorSetSystem(3);
    // Destroying the active frame is enough to drop its cursor; no FrameCursorActivate(nullptr) is
    // needed. Cursor 3, chosen while the frame's own hid it, comes up.
    FrameDestroy(id);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(3)});
}

TEST_F(Cursor, ATextureOnAFrameWithoutOneTakesSystemCursorZerosHotSpot) {
    const FrameId id = Create();
    HGrTexture texture = Texture();
    FrameSetCursorTexture(id, texture);
    HandleClose(HandleToRec(texture));
    FrameCursorActivate(FrameGetRecord(id));
    const std::vector<SentCursor> sent = Render();
    // Stops here if there is no record, since sent[0] is read below.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HotSpots(sent), std::vector<uint32_t>{System(0)});
    EXPECT_NE(sent[0].texture, 0xFFFFFFFFu);
}

// The count runs 0, -1, -2, -1, 0, 1 through the calls below. Records go out only where it crosses
// between 0 and -1: the empty cursor on the way down, the image on the way up.
TEST_F(Cursor, HiddenWhileTheCountIsBelowZero) {
    Render();
    FrameShowCursor(false);  // visible before: the device cursor goes
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), std::vector<uint8_t>());  // queued
    EXPECT_EQ(Render(), (std::vector<SentCursor>{{0xFFFFFFFF, 0, 0}}));
    FrameShowCursor(false);  // already hidden: nothing more
    // A choice made while hidden sends nothing but is kept, and is what the second show brings up.
    FrameCursorSetSystem(1);
    EXPECT_TRUE(Render().empty());
    FrameShowCursor(true);
    EXPECT_TRUE(Render().empty());  // still one hide ahead
    FrameShowCursor(true);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(1)});
    // Shown again while shown: the image is not sent again.
    FrameShowCursor(true);
    EXPECT_TRUE(Render().empty());
}

TEST_F(Cursor, ASoftwareCursorLeavesTheDeviceAlone) {
    FrameCoreStop();
    FrameCursorStop();
    FrameCoreStart(1024, 768);
    // Without the hardware bit at the start, the device gets no cursor at all, not even the first
    // image that a hardware cursor sends on its first update.
    Recorder::s_adapterCaps = 0;
    FrameCursorStart(m_dev);
    FrameShowCursor(false);
    FrameShowCursor(true);
    EXPECT_TRUE(Render().empty());
}

TEST_F(Cursor, AFileCursorShowsAtOnceOnAFrameNotUnderTheMouse) {
    const FrameId id = Create();
    Render();
    const unsigned hotSpot[2] = {7, 9};
    // The file does not exist, so the hot spot (7, 9) is what identifies the cursor.
    FrameSetCursorFile(id, L"no such cursor.dds", hotSpot);
    const std::vector<SentCursor> sent = Render();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].hotX, 7u);
    EXPECT_EQ(sent[0].hotY, 9u);
    // No frame was active before either, but the call still chooses anew and returns to system
    // cursor 0.
    FrameCursorActivate(nullptr);  // the next hover change
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(0)});
}

// A missing file is reported once however many cursors name it, in any letter case.
TEST_F(Cursor, CursorsNamingOneFileShareOneLoad) {
    GrTexLog log;
    const auto notFound = [&log] {
        std::vector<std::wstring> found;
        for (const std::wstring& text : log.Errors())
            if (text.find(L"file not found") != std::wstring::npos)
                found.push_back(text);
        return found;
    };
    const FrameId a = Create(), b = Create();
    const unsigned hotSpot[2] = {7, 9};
    // Three different entry points name the file: a frame's cursor with a hot spot, one without,
    // and a system cursor.
    FrameSetCursorFile(a, L"no such cursor.dds", hotSpot);
    FrameLoadCursor(b, L"NO SUCH CURSOR.DDS");
    FrameSetCursorArt(2, L"No Such Cursor.dds", hotSpot);
    EXPECT_EQ(FrameCursorFileCount(), 1u);
    // The message keeps the spelling of the first request.
    EXPECT_EQ(notFound(), std::vector<std::wstring>{L"Texture 'no such cursor.dds' file not found"});
    FrameLoadCursor(b, L"another missing cursor.dds");
    EXPECT_EQ(FrameCursorFileCount(), 2u);
    // Only the second file's message is new; the first one's is not counted again.
    EXPECT_EQ(notFound().size(), 1u);
}

TEST_F(Cursor, TheLastTeardownFreesTheLoadedFiles) {
    // Stops the fixture's cursors first, so the baseline count holds none of their textures.
    FrameCursorStop();
    const unsigned live = IGrTextureLiveCount();
    FrameCursorStart(m_dev);
    const unsigned hotSpot[2] = {1, 2};
    FrameSetCursorArt(1, L"no such cursor.dds", hotSpot);
    FrameSetCursorArt(2, L"another missing cursor.dds", hotSpot);
    EXPECT_EQ(FrameCursorFileCount(), 2u);
    FrameCursorStop();
    EXPECT_EQ(FrameCursorFileCount(), 0u);
    EXPECT_EQ(IGrTextureLiveCount(), live);
    // A new start loads them again.
    FrameCursorStart(m_dev);
    FrameSetCursorArt(1, L"no such cursor.dds", hotSpot);
    EXPECT_EQ(FrameCursorFileCount(), 1u);
}

// A missing file still gives the cursor its hot spot, over the placeholder image.
TEST_F(Cursor, AMissingSystemCursorFileKeepsItsHotSpot) {
    // Cursor 0 is now the one on show, so changing its art below sends a record at once.
    Render();
    const unsigned hotSpot[2] = {3, 4};
    FrameSetCursorArt(0, L"no such cursor.dds", hotSpot);
    const std::vector<SentCursor> sent = Render();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].hotX, 3u);
    EXPECT_EQ(sent[0].hotY, 4u);
    EXPECT_NE(sent[0].texture, 0xFFFFFFFFu);
}

// The mouse part's hooks wired to the cursors, as the host does.
TEST_F(Cursor, TheFrameUnderTheMouseChoosesTheCursor) {
    FrameHooks hooks = {};
    hooks.cursorChanged = FrameCursorActivate;
    hooks.nonclientCursor = FrameCursorSetSystem;
    hooks.cursorMoved = FrameCursorOnMouseMove;
    FrameSetHooks(&hooks);
    const FrameId withOwn = CreateBox({100, 100});
    const FrameId without = Create();
    FrameSetRect(without, {200, 0}, {100, 100});
    // Turns the rectangles set above into the geometry the mouse is tested against.
    FrameLayoutPass();
    FrameSetCursor(withOwn, 5);
    FrameCursorSetSystem(2);
    Render();
    // Mouse events carry fractions of the 1024 x 768 screen: x = 50 becomes 50 / 1024. The three
    // moves land in the first box, in the second (200 to 300 across), and outside both.
    const auto move = [](float x, float y) {
        FrameMouseOnMove({EVENT_MOUSE_MOTION, 0, x / 1024, y / 768, 0, 0});
    };
    move(50, 50);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(5)});
    move(250, 50);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(0)});
    move(500, 500);
    EXPECT_EQ(HotSpots(Render()), std::vector<uint32_t>{System(2)});
    FrameMouseOnLeave();
}

TEST_F(Cursor, SystemCursorsOutOfRangeAreFatal) {
    const FrameId id = Create();
    // FRAME_CURSORS is the first index past the end. Each statement runs in a child process, so
    // the exit leaves this test running, and the pattern must match the failed condition's text.
    EXPECT_EXIT(FrameCursorSetSystem(FRAME_CURSORS), testing::ExitedWithCode(1), "cursor < arrsize\\(s_sysArt\\)");
    EXPECT_EXIT(FrameSetCursor(id, FRAME_CURSORS), testing::ExitedWithCode(1), "cursor < arrsize\\(s_sysArt\\)");
    EXPECT_EXIT(FrameSetCursorTexture(id, nullptr), testing::ExitedWithCode(1), "texture");
    EXPECT_EXIT(FrameLoadCursor(id, nullptr), testing::ExitedWithCode(1), "filename");
}

}  // namespace
