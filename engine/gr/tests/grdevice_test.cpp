// The device: settings and their pending-change bits, the frame protocol and
// the records of every device-level command, byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "base/rtl/time.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// Every test gets its own device from CreateQuietDevice, which starts with nothing pending, so a
// test sees just the changes it makes itself. TearDown closes whatever m_dev holds by then, so a
// test that closes the device must put a new one in its place.
class Device : public testing::Test {
protected:
    void SetUp() override { m_dev = CreateQuietDevice(); }
    void TearDown() override {
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    // The pending word as the next validation hands it over, or 0 when nothing is sent.
    uint32_t SendPending() {
        // Records left by earlier calls go first, or the size check below would count them. The
        // bytes are copied out before the second reset, which leaves the caller an empty recorder.
        Recorder::Reset();
        EXPECT_EQ(GrDeviceValidate(m_dev), 1u);
        const std::vector<uint8_t> sent = Recorder::Sent(DeviceIndex(m_dev));
        Recorder::Reset();
        if (sent.empty())
            return 0;
        // An apply-changes record is three words: its size, its type and the pending word at
        // offset 8. Fog, clip planes and viewport put records of their own in front of it, so this
        // helper does not suit them: a fog change alone would make 24 + 12 bytes.
        EXPECT_EQ(sent.size(), 12u);
        EXPECT_EQ(LeGet32(&sent[4]), DDI_CMD_APPLY_CHANGES);
        return LeGet32(&sent[8]);
    }
    HGrDevice m_dev = nullptr;
};

// Both modes are written for each metric with different values, 7 and 8, so the reads at the end
// of the loop show that each mode keeps its own value and that just the current mode's change is
// announced.
TEST_F(Device, EachMetricMarksItsPendingBit) {
    // Indexed by metric. Metrics may share a bit, as 6 and 7 do with 0x400, and one may mark
    // several: entry 16 is 0x80000 + 0x2000 + 0x400. A 0 means that validation sends no record at
    // all, not a record with an empty word.
    static const uint32_t BITS[GR_METRICS] = {0x1,    0x4,    0x8,     0x10,  0x20,   0x100,  0x400,
                                              0x400,  0x800,  0x1000,  0x2000, 0x2000, 0x4000, 0x8000,
                                              0x20000, 0x800, 0x82400, 0,     0,      0,      0,
                                              0,      0,      0,       0,     0};
    GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
    // Choosing a mode marks everything pending. That has to be sent before the loop, or the first
    // metric would come back as GR_PENDING_ALL instead of its own bit.
    EXPECT_EQ(SendPending(), GR_PENDING_ALL);
    for (unsigned metric = 0; metric < GR_METRICS; ++metric) {
        // Setting GR_METRIC_TEXTURE_MAX_CX ends the process, as ModesAndUnsetMetrics checks, so
        // the loop must step over it.
        if (metric == GR_METRIC_TEXTURE_MAX_CX || metric == GR_METRIC_TEXTURE_MAX_CY)
            continue;
        GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, metric, 7);
        EXPECT_EQ(SendPending(), BITS[metric]) << metric;
        // Another mode's metric is stored without notice.
        GrDeviceSetModeMetric(m_dev, GR_MODE_FULLSCREEN, metric, 8);
        // Zero here means silence: the fullscreen value is stored while the windowed mode is
        // current, so there is nothing for the back-end to apply.
        EXPECT_EQ(SendPending(), 0u) << metric;
        EXPECT_EQ(GrDeviceGetMetric(m_dev, metric), 7);
        EXPECT_EQ(GrDeviceGetModeMetric(m_dev, GR_MODE_FULLSCREEN, metric), 8);
    }
}

TEST_F(Device, ModesAndUnsetMetrics) {
    // GR_MODES, the number of modes, doubles as the answer for "no mode set yet". It can be read
    // but not set, as the last check of this test shows.
    EXPECT_EQ(GrDeviceGetMode(m_dev), GR_MODES);
    EXPECT_EQ(GrDeviceGetMetric(m_dev, GR_METRIC_DETAIL), 0);  // no mode yet
    // With no mode chosen the general metric query gives 0, while the detail query by device index
    // already gives the default of 3.
    EXPECT_EQ(GrDeviceGetDetail(DeviceIndex(m_dev)), 3);
    GrDeviceSetMode(m_dev, GR_MODE_HIDDEN);
    EXPECT_EQ(SendPending(), GR_PENDING_ALL);
    // Setting the mode that is already current is no change and leaves nothing pending.
    GrDeviceSetMode(m_dev, GR_MODE_HIDDEN);
    EXPECT_EQ(SendPending(), 0u);
    EXPECT_EQ(GrDeviceGetMetric(m_dev, GR_METRIC_WIDTH), 0);
    EXPECT_EQ(GrDeviceGetMetric(m_dev, GR_METRIC_DETAIL), 3);
    for (unsigned mode = 0; mode < GR_MODES; ++mode)
        EXPECT_EQ(GrDeviceGetModeMetric(m_dev, mode, GR_METRIC_DETAIL), 3);
    // EXPECT_EXIT runs its statement in a child process, so the fatal call leaves this test's
    // device as it was. The text is matched against what the child prints on stderr.
    EXPECT_EXIT(GrDeviceSetModeMetric(m_dev, 0, GR_METRIC_TEXTURE_MAX_CX, 1), testing::ExitedWithCode(1),
                "metric != GR_METRIC_TEXTURE_MAX_CX");
    EXPECT_EXIT(GrDeviceSetMode(m_dev, GR_MODES), testing::ExitedWithCode(1), "mode < GR_MODES");
}

// Pending bits are cleared by a successful validation, not by the attempt. The first try is
// answered with "not applied" and returns 0, so the title bit must still be there for the second.
TEST_F(Device, RefusedChangesStayPending) {
    GrDeviceSetTitle(m_dev, L"Quillmoor");
    Recorder::s_results = {DDI_CHANGES_NOT_APPLIED};
    EXPECT_EQ(GrDeviceValidate(m_dev), 0u);
    EXPECT_EQ(SendPending(), GR_PENDING_TITLE);
    // The title goes in as wide characters and the back-end's service reads it back as narrow
    // ones.
    EXPECT_STREQ(DdiDeviceGetTitle(DeviceIndex(m_dev)), "Quillmoor");
}

// The callback plays a back-end that settles on a width of 800 while it applies the changes. The
// query returns 800 only if it sends the pending changes before it reads the metric; read first,
// the unset width would be 0.
TEST_F(Device, QueriesOutsideAFrameSendPendingChangesFirst) {
    GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
    Recorder::s_onRecord = [this](int device, unsigned type) {
        if (type == DDI_CMD_APPLY_CHANGES)
            DdiDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800, 0);
    };
    EXPECT_EQ(GrDeviceGetMetric(m_dev, GR_METRIC_WIDTH), 800);
    // The width was stored with a last argument of 0, so the back-end's own correction is not
    // reported back to it as a new change.
    EXPECT_EQ(SendPending(), 0u);
}

// One device call and the bytes it hands over, from a frame whose pass is closed.
struct CommandCase {
    const char* name;
    std::function<void(HGrDevice)> call;
    std::vector<uint8_t> bytes;
};

// A record is its total size in bytes, its type, then its payload. One clip plane takes four words
// and four floats, 32 bytes; with none the record shrinks to 16. Fog, haze, viewport and clip
// planes also carry a word that is 1 here and 0 when the call comes outside a frame.
TEST_F(Device, CommandRecords) {
    const float plane[1][4] = {{1, 2, 3, 4}};
    const uint32_t fogColor = 0x80FFFFFF, clearColor = 0xFF102030;
    const CommandCase cases[] = {
        {"clear", [&](HGrDevice d) { GrDeviceClear(d, 3, &clearColor); },
         Bytes().U32(16).U32(0).U32(3).U32(0xFF102030)},
        {"clip planes", [&](HGrDevice d) { GrDeviceSetClipPlanes(d, 1, plane); },
         Bytes().U32(32).U32(1).U32(1).U32(1).F32(1).F32(2).F32(3).F32(4)},
        {"no clip planes", [&](HGrDevice d) { GrDeviceSetClipPlanes(d, 0, nullptr); },
         Bytes().U32(16).U32(1).U32(1).U32(0)},
        {"fog", [&](HGrDevice d) { GrDeviceSetFog(d, &fogColor, 10, 100); },
         Bytes().U32(24).U32(9).U32(0x80FFFFFF).F32(10).F32(100).U32(1)},
        {"haze", [&](HGrDevice d) { GrDeviceSetHaze(d, 5, 50); }, Bytes().U32(20).U32(10).F32(5).F32(50).U32(1)},
        {"viewport", [&](HGrDevice d) { GrDeviceSetViewport(d, GrViewport{0, 0.25f, 0.5f, 1}); },
         Bytes().U32(28).U32(20).F32(0).F32(0.25f).F32(0.5f).F32(1).U32(1)},
        {"disable caps", [&](HGrDevice d) { GrDeviceDisableCaps(d, 0x408000); }, Bytes().U32(12).U32(6).U32(0x408000)},
        {"ime", [&](HGrDevice d) { EXPECT_EQ(GrDeviceImeCommand(d, 3, 7, 9), 1u); },
         Bytes().U32(20).U32(11).U32(3).U32(7).U32(9)},
        {"reset", [&](HGrDevice d) { EXPECT_EQ(GrDeviceReset(d), 0); }, Bytes().U32(8).U32(13)},
    };
    const uint32_t black = 0;
    for (const CommandCase& c : cases) {
        // The clear with no flags puts the device in a frame, and the flush and reset get rid of
        // its records. What remains after the second flush is what the case's own call queued.
        // This is repeated for each case, so none depends on the one before.
        GrDeviceClear(m_dev, 0, &black);
        GrDeviceFlush(m_dev);
        Recorder::Reset();
        c.call(m_dev);
        GrDeviceFlush(m_dev);
        EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), c.bytes) << c.name;
    }
}

// Outside a frame the records hold 0 where CommandRecords expects 1, and each change marks a
// pending bit as well. Validation sends the three setting records in call order and then one
// apply-changes record with the three bits joined.
TEST_F(Device, ChangesOutsideAFrameAreMarkedPending) {
    const uint32_t color = 0xFF000000;
    const float plane[1][4] = {{0, 0, 1, 0}};
    GrDeviceSetFog(m_dev, &color, 1, 2);
    GrDeviceSetClipPlanes(m_dev, 1, plane);
    GrDeviceSetViewport(m_dev, GrViewport{0, 0, 1, 1});
    EXPECT_EQ(GrDeviceValidate(m_dev), 1u);
    const std::vector<uint8_t> expected =
        Bytes()
            .U32(24).U32(9).U32(color).F32(1).F32(2).U32(0)
            .U32(32).U32(1).U32(0).U32(1).F32(0).F32(0).F32(1).F32(0)
            .U32(28).U32(20).F32(0).F32(0).F32(1).F32(1).U32(0)
            .U32(12).U32(17).U32(GR_PENDING_FOG | GR_PENDING_CLIP_PLANES | GR_PENDING_VIEWPORT);
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), expected);
}

TEST_F(Device, FogPushAndPopRestoreAndResend) {
    const uint32_t first = 0xFF112233, second = 0xFF445566;
    GrDeviceSetFog(m_dev, &first, 10, 20);
    GrDeviceSetHaze(m_dev, 30, 40);
    // One push saves both the fog and the haze, so the single pop below has to bring back the two
    // of them.
    GrDevicePushFog(m_dev);
    GrDeviceSetFog(m_dev, &second, 1, 2);
    GrDeviceSetHaze(m_dev, 3, 4);
    // The second pair of values is sent here and its records are dropped, so the bytes compared
    // below can only come from the pop.
    EXPECT_EQ(GrDeviceValidate(m_dev), 1u);
    Recorder::Reset();
    GrDevicePopFog(m_dev);
    EXPECT_EQ(GrDeviceValidate(m_dev), 1u);
    // The pop sends the restored values again, although they had been set before, because the
    // back-end was last told the second pair. Fog and haze share one pending bit, hence the single
    // GR_PENDING_FOG.
    const std::vector<uint8_t> expected = Bytes()
                                               .U32(24).U32(9).U32(first).F32(10).F32(20).U32(0)
                                               .U32(20).U32(10).F32(30).F32(40).U32(0)
                                               .U32(12).U32(17).U32(GR_PENDING_FOG);
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), expected);
}

TEST_F(Device, PoppingTheLastFogIsFatal) {
    // Nothing was pushed on this device, so the pop finds an empty stack and the process exits
    // with code 1.
    EXPECT_EXIT(GrDevicePopFog(m_dev), testing::ExitedWithCode(1), "m_count");
}

TEST_F(Device, FirstFrameSendsAllChangesThenClears) {
    // Made directly rather than with CreateQuietDevice, so everything is still pending when the
    // first clear arrives.
    HGrDevice dev = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    Recorder::Reset();
    const uint32_t color = 0xFF000000;
    GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &color);
    EXPECT_EQ(GrDeviceFlush(dev), 1u);
    // The changes travel in a call of their own ahead of the clear, so the back-end has applied
    // them before it draws anything.
    ASSERT_EQ(Recorder::s_calls.size(), 2u);
    EXPECT_EQ(Recorder::s_calls[0].bytes, Bytes().U32(12).U32(17).U32(GR_PENDING_ALL).Get());
    EXPECT_EQ(Recorder::s_calls[1].bytes, Bytes().U32(16).U32(0).U32(3).U32(color).Get());
    GrDeviceClose(dev);
}

TEST_F(Device, WindowAndResetNotice) {
    EXPECT_EQ(GrDeviceGetWindow(m_dev), Recorder::s_window);
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    // The record is three words long when a pointer counts as four bytes; DdiRecordSize takes that
    // size and the number of pointers in the record.
    EXPECT_EQ(Recorder::s_calls[0].bytes.size(), DdiRecordSize(12, 1));
    EXPECT_EQ(LeGet32(&Recorder::s_calls[0].bytes[4]), DDI_CMD_GET_WINDOW);
    EXPECT_EQ(GrDeviceGetResetCount(m_dev), 0u);
    // A lost device raises the reset count at once, but the back-end hears of it only through the
    // last word of the next end-of-frame record.
    DdiDeviceNotifyLost(DeviceIndex(m_dev));
    EXPECT_EQ(GrDeviceGetResetCount(m_dev), 1u);
    Recorder::Reset();
    GrDeviceEndFrame(m_dev);
    std::vector<uint8_t> sent = Recorder::Sent(DeviceIndex(m_dev));
    const std::vector<uint8_t> present = Bytes().U32(12).U32(DDI_CMD_END_FRAME).U32(1);
    // The end-of-frame record comes last, so the final 12 bytes are compared whatever was sent
    // before it. The size is asserted first because sent.end() - 12 needs that many bytes.
    ASSERT_GE(sent.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(sent.end() - 12, sent.end()), present);
    Recorder::Reset();
    GrDeviceEndFrame(m_dev);
    sent = Recorder::Sent(DeviceIndex(m_dev));
    EXPECT_EQ(LeGet32(&sent[sent.size() - 4]), 0u);  // the notice went with one present
}

// These services take the device's index instead of its handle. They return 0 while the mode or
// metric asked for is unset and 1 once there is a value to give.
TEST_F(Device, ServicesOfTheDevice) {
    const int index = DeviceIndex(m_dev);
    unsigned mode = 99;
    EXPECT_EQ(DdiDeviceGetMode(index, &mode), 0u);
    EXPECT_STREQ(DdiDeviceGetTitle(index), "Untitled");
    EXPECT_EQ(DdiDeviceGetParentWindow(index), nullptr);
    DdiDeviceSetMode(index, GR_MODE_FULLSCREEN, 0);
    EXPECT_EQ(DdiDeviceGetMode(index, &mode), 1u);
    EXPECT_EQ(mode, GR_MODE_FULLSCREEN);
    EXPECT_EQ(SendPending(), 0u);  // without mark-all nothing is pending
    int value = 0;
    EXPECT_EQ(DdiDeviceGetModeMetric(index, GR_METRIC_CAPS, &value), 0u);
    // The service stores into the mode it is given, but the matching read takes no mode and uses
    // the current one, here fullscreen.
    DdiDeviceSetModeMetric(index, GR_MODE_FULLSCREEN, GR_METRIC_CAPS, 0x200000, 1);
    EXPECT_EQ(DdiDeviceGetModeMetric(index, GR_METRIC_CAPS, &value), 1u);
    EXPECT_EQ(value, 0x200000);
    const float constant[4] = {1, 2, 3, 4};
    GrDeviceSetShaderConstant(m_dev, 2, constant);
    unsigned count = 0;
    const GrShaderConstant* values = nullptr;
    DdiDeviceGetShaderConstants(index, &count, &values);
    // Setting slot 2 makes the list three long, and slot 0, which was never set, reads as zeros.
    // The count is asserted because the lines below index up to 2.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(values[0].value[3], 0.0f);
    EXPECT_EQ(values[2].value[3], 4.0f);
}

// Mode, metrics and title are taken over when the new device is created, while the index stays its
// own.
TEST_F(Device, ASourceDeviceLendsItsSettings) {
    GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetTitle(m_dev, L"Source");
    HGrDevice copy = GrDeviceCreate(GR_INTERFACE_DX9, 0, m_dev);
    EXPECT_EQ(GrDeviceGetMode(copy), GR_MODE_WINDOWED);
    EXPECT_EQ(GrDeviceGetMetric(copy, GR_METRIC_WIDTH), 640);
    EXPECT_STREQ(DdiDeviceGetTitle(DeviceIndex(copy)), "Source");
    EXPECT_NE(DeviceIndex(copy), DeviceIndex(m_dev));
    GrDeviceClose(copy);
}

// A device made again may take the closed one's index, never its serial.
TEST_F(Device, SerialsAreNeverReused) {
    const unsigned first = GrDeviceGetSerial(m_dev);
    // Serials start at 1 because 0 stands for "no device" in a GrDeviceMark.
    EXPECT_GE(first, 1u);
    HGrDevice other = CreateQuietDevice();
    EXPECT_EQ(GrDeviceGetSerial(other), first + 1);
    const int index = DeviceIndex(other);
    GrDeviceClose(other);
    other = CreateQuietDevice();
    // The closed device's index is free again and is taken by the next one, so an index kept
    // across a close may name another device. The serial goes on to first + 2 and tells them
    // apart.
    EXPECT_EQ(DeviceIndex(other), index);
    EXPECT_EQ(GrDeviceGetSerial(other), first + 2);
    EXPECT_EQ(GrDeviceGetSerial(nullptr), first);  // the default is still the first
    GrDeviceClose(other);
}

// The default device's mark moves with a reset and differs on a device made
// again in its place, which starts at reset count 0 too.
TEST_F(Device, MarkTellsAResetAndADeviceMadeAgain) {
    const GrDeviceMark first = GrDeviceGetMark();
    EXPECT_EQ(first.serial, GrDeviceGetSerial(m_dev));
    EXPECT_EQ(first.resetCount, 0u);
    // An explicit reset raises the count too, with no lost notice from the back-end.
    GrDeviceReset(m_dev);
    const GrDeviceMark reset = GrDeviceGetMark();
    EXPECT_EQ(reset, (GrDeviceMark{first.serial, 1}));
    GrDeviceClose(m_dev);
    EXPECT_EQ(GrDeviceGetMark(), (GrDeviceMark{0, 0}));  // no device
    // The new device goes into m_dev because TearDown closes that handle, and the old one is
    // already closed.
    m_dev = CreateQuietDevice();
    const GrDeviceMark again = GrDeviceGetMark();
    EXPECT_EQ(again.resetCount, 0u);
    // Both marks have a reset count of 0, so the serial alone makes them differ.
    EXPECT_NE(again, first);
    EXPECT_EQ(again.serial, GrDeviceGetSerial(m_dev));
}

}  // namespace

namespace {

// The caller owns the one reference this returns and has to close the handle at the end of its
// test.
HGrTexture Texture() {
    return GrTextureCreateRenderTarget(Coord2u(64, 64), 1);
}

int TextureId(HGrTexture texture) {
    return IGrTextureFromHandle(texture)->GetId();
}

TEST_F(Device, RenderTargets) {
    HGrTexture texture = Texture();
    const int id = TextureId(texture);
    // Setting a target takes a reference on the texture, which keeps it alive while it is drawn
    // into, and only queues the record: nothing is sent until the target is changed back.
    GrDeviceSetRenderTarget(m_dev, texture, false);
    EXPECT_TRUE(IGrDeviceFromHandle(m_dev)->InSubFrame());  // the renders that follow draw into it
    EXPECT_EQ(IGrTextureFromHandle(texture)->RefCount(), 2);
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), std::vector<uint8_t>());
    // A null texture selects the default target again, written as id 0xFFFFFFFF. This call sends
    // both queued records in order and gives up the reference on the old target.
    GrDeviceSetRenderTarget(m_dev, nullptr, true);
    EXPECT_FALSE(IGrDeviceFromHandle(m_dev)->InSubFrame());
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)),
              Bytes().U32(16).U32(DDI_CMD_SET_RENDER_TARGET).U32(id).U32(0)
                  .U32(16).U32(DDI_CMD_SET_RENDER_TARGET).U32(0xFFFFFFFF).U32(1).Get());
    EXPECT_EQ(IGrTextureFromHandle(texture)->RefCount(), 1);
    // With neither a texture nor the depth buffer there would be nothing to draw into, so that
    // pair is refused.
    EXPECT_EXIT(GrDeviceSetRenderTarget(m_dev, nullptr, false), testing::ExitedWithCode(1),
                "texture \\|\\| useDepthBuffer");
    HandleClose(HandleToRec(texture));
}

TEST_F(Device, CursorsCopiesAndPreloads) {
    HGrTexture texture = Texture();
    const int id = TextureId(texture);
    const int hotSpot[2] = {3, 5};
    GrDeviceSetCursor(m_dev, texture, hotSpot);
    EXPECT_TRUE(Recorder::s_calls.empty());  // queued, not flushed
    // Copying the back buffer flushes, so the cursor record queued before it goes out in front of
    // it.
    EXPECT_EQ(GrDeviceCopyBackBuffer(m_dev, texture), 1u);
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)),
              Bytes().U32(20).U32(DDI_CMD_SET_CURSOR).U32(id).U32(3).U32(5)
                  .U32(12).U32(DDI_CMD_COPY_BACK_BUFFER).U32(id).Get());
    Recorder::Reset();
    EXPECT_EQ(GrDevicePreloadTextures(m_dev, 1, &texture), 1u);
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    const std::vector<uint8_t>& preload = Recorder::s_calls[0].bytes;
    // The preload set is a bit array indexed by texture id, just long enough for the highest id,
    // after 12 bytes of header. For id 37 that is two words, 20 bytes in all, with bit 5 set in
    // the word at offset 16.
    ASSERT_EQ(preload.size(), 12 + 4 * (id / 32 + 1u));
    EXPECT_EQ(LeGet32(&preload[4]), DDI_CMD_PRELOAD);
    EXPECT_EQ(LeGet32(&preload[12 + 4 * (id / 32)]), 1u << (id % 32));
    const HGrTexture none = nullptr;
    // A list that holds only a null texture names nothing to preload, and the call returns 0.
    EXPECT_EQ(GrDevicePreloadTextures(m_dev, 1, &none), 0u);
    Recorder::Reset();
    GrDeviceSetCursor(m_dev, nullptr, hotSpot);
    GrDeviceFlush(m_dev);
    // After a preload every flush carries the (now empty) preload set on queue 1 first.
    const std::vector<uint8_t> sent = Recorder::s_calls.back().bytes;
    ASSERT_GE(sent.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(sent.end() - 20, sent.end()),
              Bytes().U32(20).U32(DDI_CMD_SET_CURSOR).U32(0xFFFFFFFF).U32(3).U32(5).Get());
    // With the cursor taken off again and the copy and preload sent, only the test's own reference
    // is left.
    EXPECT_EQ(IGrTextureFromHandle(texture)->RefCount(), 1);
    HandleClose(HandleToRec(texture));
}

TEST_F(Device, DisplayModes) {
    unsigned width = 1, height = 1, bits = 1, rate = 1;
    EXPECT_EQ(GrDeviceEnumMode(GR_INTERFACE_DX9, 1, 0, &width, &height, &bits, &rate), 1u);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(rate, 60u);
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    EXPECT_EQ(Recorder::s_calls[0].device, 0);
    // The four result addresses travel inside the record and the back-end writes through them.
    // Four words and four pointers make the 32 given to DdiRecordSize, with a pointer counted as
    // four bytes.
    EXPECT_EQ(Recorder::s_calls[0].bytes, Bytes()
                                              .U32(DdiRecordSize(32, 4))
                                              .U32(DDI_CMD_DISPLAY_MODE)
                                              .U32(1)
                                              .U32(0)
                                              .Ptr(&width)
                                              .Ptr(&height)
                                              .Ptr(&bits)
                                              .Ptr(&rate)
                                              .Get());
    Recorder::s_results = {DDI_BAD_MODE};
    EXPECT_EQ(GrDeviceEnumMode(GR_INTERFACE_DX9, 0, 5, &width, &height, &bits, &rate), 0u);
    // A refused mode also clears the width, so the 800 from the call before does not linger.
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(GrDeviceEnumMode(GR_INTERFACE_NULL, 0, 0, &width, &height, &bits, &rate), 0u);
}

TEST_F(Device, CaptureConvertsTheBackBufferOrZeroFills) {
    // The back buffer cannot be read: exactly width x height x 2 bytes of zeros.
    uint8_t rgb565[20];
    memset(rgb565, 0xCC, sizeof(rgb565));
    const unsigned size[2] = {4, 2};
    // The capture still returns 1 when the back buffer cannot be read. 4 x 2 pixels of 2 bytes
    // make 16 bytes of zeros, and the last four bytes of the array must keep 0xCC to show that
    // nothing is written past the end.
    EXPECT_EQ(GrDeviceCapture(m_dev, GR_FORMAT_RGB565, size, rgb565), 1u);
    for (unsigned i = 0; i < 20; ++i)
        EXPECT_EQ(rgb565[i], i < 16 ? 0 : 0xCC) << i;
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    const std::vector<uint8_t>& record = Recorder::s_calls[0].bytes;
    ASSERT_EQ(record.size(), DdiRecordSize(28, 2));
    EXPECT_EQ(LeGet32(&record[4]), DDI_CMD_CAPTURE);
    // A pointer sits right after the size and type words, so the offsets of the format, width and
    // height move with the pointer size of the platform.
    EXPECT_EQ(LeGet32(&record[8 + DDI_PTR_BYTES]), (uint32_t)GR_FORMAT_RGB565);
    EXPECT_EQ(LeGet32(&record[12 + DDI_PTR_BYTES]), 4u);
    EXPECT_EQ(LeGet32(&record[16 + DDI_PTR_BYTES]), 2u);

    // A 2 x 2 back buffer into a 4 x 1 destination: what both cover.
    const uint32_t backBuffer[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    Recorder::s_captureBits = backBuffer;
    Recorder::s_captureSize[0] = Recorder::s_captureSize[1] = 2;
    uint32_t argb[4] = {0, 0, 0, 0xDEADBEEF};
    // The overlap is 2 x 1 pixels, so two are copied from the first row. Pixels outside it are
    // left as they were: the last keeps 0xDEADBEEF, unlike in the zero fill above.
    const unsigned wide[2] = {4, 1};
    EXPECT_EQ(GrDeviceCapture(m_dev, GR_FORMAT_ARGB8888, wide, argb), 1u);
    EXPECT_EQ(argb[0], 0xFF112233u);
    EXPECT_EQ(argb[1], 0xFF445566u);
    EXPECT_EQ(argb[2], 0u);
    EXPECT_EQ(argb[3], 0xDEADBEEFu);
    EXPECT_EXIT(GrDeviceCapture(m_dev, GR_FORMAT_DXT1, size, argb), testing::ExitedWithCode(1),
                "!\\(flags & IMG_FMT_COMPRESSED\\)");
}

}  // namespace
