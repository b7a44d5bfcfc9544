/*
 * Checks that an interactive context holds its own reference to a device until it ends, and that
 * the crash text is built from the context's fields. A test device whose destructor sets a flag
 * makes the moment of release visible. A counting callback shows that setting the device validates
 * it once.
 */
#include "engine/event/evtgr.h"

#include "engine/event/tests/evttest.h"

namespace {

bool s_deviceGone;
class CTestDevice : public CHandleObject {
public:
    ~CTestDevice() override { s_deviceGone = true; }
};

int s_validations;
bool CountValidation(HGrDevice device) {
    EXPECT_NE(device, nullptr);
    ++s_validations;
    return true;
}

using EventGrDevice = EventManual;

TEST_F(EventGrDevice, KeptUntilTheInteractiveContextGoes) {
    EventContext* context = Create();
    CTestDevice* device = new CTestDevice;
    HGrDevice handle = HandleFromRec<HGrDevice>(HandleCreate(device, "HGrDevice", HANDLE_KEY_GRDEVICE, nullptr, nullptr));
    s_validations = 0;
    EvtGrSetValidateProc(CountValidation);
    In(context, [handle] { EvtGrSetDevice(handle); });
    EvtGrSetValidateProc(nullptr);
    EXPECT_EQ(s_validations, 1);
    EXPECT_EQ(device->RefCount(), 2);
    // The frame system lets its own handle go first; the device lives on.
    HandleClose(HandleToRec(handle));
    EXPECT_EQ(device->RefCount(), 1);
    ASSERT_TRUE(Started(context));
    In(context, [] { EventPostClose(); });
    // Cleared right before the last step, so only a release within that step can set it.
    s_deviceGone = false;
    EXPECT_FALSE(Step(context, 1));
    EXPECT_TRUE(s_deviceGone);
}

TEST_F(EventGrDevice, CrashSectionNamesMapFlagsAndElapsedTime) {
    EventContext* context = Create();
    context->mapId = 7;
    context->flags = EVENT_CONTEXT_INTERACTIVE | EVENT_CONTEXT_STARTED;
    // 3723004 ms is 3723 whole seconds, 3600 + 120 + 3; the 4 ms left over are dropped.
    context->curTime = context->startTime + 3723004;  // 1 h 2 min 3 s
    char text[EVENT_CRASH_TEXT_CHARS];
    EventCrashText(context, text);
    EXPECT_STREQ(text, "MapId: 7\r\nFlags: 0x41\r\nElapsedTime: 01:02:03\r\n");
    // At most 63 characters, however long the run.
    context->mapId = 0xFFFFFFFF;
    context->flags = 0xFFFFFFFF;
    // The sum wraps to startTime - 1, yet the unsigned difference is 4294967295 ms again: 4294967
    // s, or 1193 h 2 min 47 s. Hours are not cut to two digits.
    context->curTime = context->startTime + 0xFFFFFFFF;
    EventCrashText(context, text);
    EXPECT_STREQ(text, "MapId: 4294967295\r\nFlags: 0xffffffff\r\nElapsedTime: 1193:02:47\r\n");
}

}  // namespace
