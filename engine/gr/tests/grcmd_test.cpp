// The command stream: record framing, queue growth and rotation, flush
// results, the interface probe and the record walk of the back-ends.
#include <gtest/gtest.h>

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grservices.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// Gives a test a device of its own, with m_device as the object behind the handle m_dev. The
// Recorder's state is static and shared by the whole process, so whatever a test leaves in it
// would reach the next one.
class CommandStream : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        m_device = IGrDeviceFromHandle(m_dev);
    }
    void TearDown() override {
        // Closing sends a destroy record, which lands in the Recorder. Resetting after the close,
        // not before it, keeps that record out of the next test's s_calls.
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    // Allocates 12 bytes in the queue and fills them as size word, type word and value. The tests
    // below expect 12, 17, value, so the value alone tells the records apart.
    void Queue(unsigned queue, uint32_t value) {
        CDdiWriter(IGrDeviceAllocCommand(m_device, queue, 12), DDI_CMD_APPLY_CHANGES).U32(value);
    }
    HGrDevice m_dev = nullptr;
    CGrDevice* m_device = nullptr;
};

TEST(CommandInterface, ProbeSkipsTheNullBackEndAndChoosesInterfaceOne) {
    EXPECT_EQ(IGrDeviceSelectInterface(), GR_INTERFACE_DX9);
    uint32_t caps = 0x12345;
    EXPECT_EQ(GrDeviceGetAdapterInfo(GR_INTERFACE_NULL, 0, 0, nullptr, &caps, nullptr), 0u);
    // Drops whatever the calls above recorded, so that the count of one below belongs to the next
    // query alone.
    Recorder::Reset();
    EXPECT_EQ(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 0, 0, nullptr, &caps, nullptr), 1u);
    // caps started as 0x12345, so a zero here was written by a call and is no leftover.
    EXPECT_EQ(caps, 0u);
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    EXPECT_EQ(Recorder::s_calls[0].device, 0);
    // 28 bytes is the size with 4-byte pointers: four words and three pointers. DdiRecordSize
    // adjusts it to the real pointer width; with 8-byte pointers the record takes 16 + 24 = 40
    // bytes.
    const std::vector<uint8_t> probe = Bytes()
                                            .U32(DdiRecordSize(28, 3))
                                            .U32(DDI_CMD_ADAPTER_INFO)
                                            .U32(0)
                                            .U32(0)
                                            .Ptr(nullptr)
                                            .Ptr(&caps)
                                            .Ptr(nullptr);
    EXPECT_EQ(Recorder::s_calls[0].bytes, probe);
    Recorder::Reset();
}

// The choice is made once per process: each case runs in a process of its own,
// which answers with the interface it chose.
TEST(CommandInterface, ProbeTakesTheFirstUsableInterfaceElseOne) {
    struct Case {
        bool secondAnswers;  // the recorder also stands in for interface 2
        int result;
        uint32_t caps;
        int chosen;
    };
    const Case cases[] = {
        {true, DDI_OK, 0, GR_INTERFACE_NULL},
        {true, DDI_OK, 0x40000, GR_INTERFACE_DX9},  // a reference device is no choice
        {false, DDI_FAILED, 0, GR_INTERFACE_DX9},   // nothing usable: interface 1
    };
    // Runs in the child process of EXPECT_EXIT. The exit status carries the chosen interface to
    // the parent, and the changed entry table and scripted results end with the child, so nothing
    // has to be restored.
    auto choose = [](const Case& c) {
        if (c.secondAnswers)
            GrDdiSetEntry(GR_INTERFACE_NULL, Recorder::Execute);
        // Results are handed out call by call, so two copies give both interfaces the same answer
        // when the recorder stands in for the second.
        Recorder::s_results.assign(2, c.result);
        Recorder::s_adapterCaps = c.caps;
        exit((int)IGrDeviceSelectInterface());
    };
    for (const Case& c : cases)
        EXPECT_EXIT(choose(c), testing::ExitedWithCode(c.chosen), "");
}

// A refused create returns null and leaves no device behind. A null handle may still be asked for
// its interface and answers GR_INTERFACE_NONE.
TEST(CommandInterface, NullBackEndRefusesDevices) {
    EXPECT_EQ(GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr), nullptr);
    EXPECT_FALSE(GrDeviceExists());
    EXPECT_EQ(GrDeviceGetInterface(nullptr), GR_INTERFACE_NONE);
}

TEST(CommandInterface, CreateSendsAdapterAndServiceTable) {
    IGrDeviceSelectInterface();  // the probe, once per process
    // With the choice already made, this reset keeps any probe calls out of the single call
    // expected from the create.
    Recorder::Reset();
    // Interface 0 resolves to the chosen interface, as the next check shows. The adapter, 3, comes
    // back as the third word of the create record.
    HGrDevice dev = GrDeviceCreate(0, 3, nullptr);
    ASSERT_TRUE(dev);
    EXPECT_EQ(GrDeviceGetInterface(dev), GR_INTERFACE_DX9);
    EXPECT_EQ(GrDeviceGetDefault(), DeviceIndex(dev));
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    const std::vector<uint8_t> create =
        Bytes().U32(DdiRecordSize(16, 1)).U32(DDI_CMD_CREATE_DEVICE).U32(3).Ptr(IGrGetServices());
    EXPECT_EQ(Recorder::s_calls[0].bytes, create);
    // Taken while the handle is still open; the destroy record is looked up by this index after
    // the close.
    const int index = DeviceIndex(dev);
    Recorder::Reset();
    GrDeviceClose(dev);
    EXPECT_EQ(Recorder::Sent(index), Bytes().U32(8).U32(DDI_CMD_DESTROY_DEVICE).Get());
    EXPECT_EQ(GrDeviceGetDefault(), -1);
    Recorder::Reset();
}

// An empty queue is not handed over, and a flush with nothing to send counts as success, 1.
TEST_F(CommandStream, EmptyFlushCallsNoEntry) {
    EXPECT_EQ(IGrDeviceFlushQueues(m_device), 1u);
    EXPECT_TRUE(Recorder::s_calls.empty());
}

// Records are written to queues 2, 1, 0, 2 in that order but sent by queue as 0, 1, 2. Both frame
// records travel in one call of 24 bytes, in the order they were written.
TEST_F(CommandStream, QueuesGoReleasesFirstThenUpdatesThenFrame) {
    Queue(GR_QUEUE_FRAME, 2);
    Queue(GR_QUEUE_UPDATE, 1);
    Queue(GR_QUEUE_RELEASE, 0);
    Queue(GR_QUEUE_FRAME, 22);
    EXPECT_EQ(IGrDeviceFlushQueues(m_device), 1u);
    ASSERT_EQ(Recorder::s_calls.size(), 3u);
    EXPECT_EQ(Recorder::s_calls[0].bytes, Bytes().U32(12).U32(17).U32(0).Get());
    EXPECT_EQ(Recorder::s_calls[1].bytes, Bytes().U32(12).U32(17).U32(1).Get());
    EXPECT_EQ(Recorder::s_calls[2].bytes, Bytes().U32(12).U32(17).U32(2).U32(12).U32(17).U32(22).Get());
    // The value GR_QUEUES means that no flush is running. A flush has to put it back at its end,
    // because the next one refuses to start on any other value.
    EXPECT_EQ(m_device->m_queueFlushing, GR_QUEUES);
}

TEST_F(CommandStream, RecordsWrittenDuringAFlushGoToTheNextQueue) {
    // Written while queue 2 is handed over: queue 0, sent by the next flush.
    // Written while queue 0 is handed over: queue 1, sent by this flush.
    Recorder::s_onRecord = [this](int, unsigned) {
        // The hook asks for the very queue being handed over, and the allocation moves on to the
        // next one, wrapping from 2 to 0. Queue 1 adds nothing, so the calls carry 0, then 100,
        // then 2, and 102 waits in queue 0.
        const uint32_t at = m_device->m_queueFlushing;
        if (at != GR_QUEUE_UPDATE)
            Queue(at, 100 + at);
    };
    Queue(GR_QUEUE_RELEASE, 0);
    Queue(GR_QUEUE_FRAME, 2);
    EXPECT_EQ(IGrDeviceFlushQueues(m_device), 1u);
    // With the hook still set, the second flush would write a further record while it hands over
    // queue 0, and would no longer make just one call.
    Recorder::s_onRecord = nullptr;
    ASSERT_EQ(Recorder::s_calls.size(), 3u);
    EXPECT_EQ(Recorder::s_calls[1].bytes, Bytes().U32(12).U32(17).U32(100).Get());
    EXPECT_EQ(m_device->m_queues[GR_QUEUE_RELEASE].Count(), 12u);
    Recorder::Reset();
    EXPECT_EQ(IGrDeviceFlushQueues(m_device), 1u);
    ASSERT_EQ(Recorder::s_calls.size(), 1u);
    EXPECT_EQ(Recorder::s_calls[0].bytes, Bytes().U32(12).U32(17).U32(102).Get());
}

TEST_F(CommandStream, AnyFailedQueueFailsTheFlush) {
    struct Case {
        int release, frame;
        unsigned result;
    };
    for (const Case& c : {Case{DDI_OK, DDI_FAILED, 0}, Case{DDI_FAILED, DDI_OK, 0}, Case{DDI_OK, DDI_OK, 1}}) {
        Recorder::Reset();
        // One result for each call, in sending order. The update queue is empty and makes no call,
        // so the second result goes to the frame queue.
        Recorder::s_results = {c.release, c.frame};
        Queue(GR_QUEUE_RELEASE, 0);
        Queue(GR_QUEUE_FRAME, 2);
        EXPECT_EQ(IGrDeviceFlushQueues(m_device), c.result);
        // A failed queue is not retried.
        for (const TArray<uint8_t>& q : m_device->m_queues)
            EXPECT_EQ(q.Count(), 0u);
    }
}

TEST_F(CommandStream, QueuesGrowByTheirStepAndKeepTheirStorage) {
    TArray<uint8_t>& q = m_device->m_queues[GR_QUEUE_FRAME];
    EXPECT_EQ(q.Step(), 65536u);
    for (int frame = 0; frame < 2; ++frame) {
        Recorder::Reset();
        // 65536 is no multiple of 12: after 5461 records the count is 65532, still below the
        // limit, so one more is written and the queue ends at 65544 bytes, past its first step.
        while (q.Count() < 65536)
            Queue(GR_QUEUE_FRAME, q.Count());
        EXPECT_EQ(q.Count(), 65544u);  // records are not rounded
        const unsigned alloc = q.Alloc();
        EXPECT_EQ(IGrDeviceFlushQueues(m_device), 1u);
        ASSERT_EQ(Recorder::s_calls.size(), 1u);
        EXPECT_EQ(Recorder::s_calls[0].bytes.size(), 65544u);
        // The last record starts at 65532 and its value lies 8 bytes in, at 65540. The value is
        // the count taken before the allocation, so it equals the record's own offset.
        EXPECT_EQ(LeGet32(&Recorder::s_calls[0].bytes[65540]), 65532u);
        EXPECT_EQ(q.Count(), 0u);
        EXPECT_EQ(q.Alloc(), alloc);
    }
}

TEST(CommandWalk, NullBackEndFailsKnownRecordsAndAnswersNineToUnknownOnes) {
    struct Case {
        unsigned type;
        int result;
    };
    for (const Case& c : {Case{DDI_CMD_CLEAR, DDI_FAILED}, Case{DDI_CMD_PRELOAD, DDI_FAILED}, Case{19, 9},
                          Case{31, 9}, Case{35, 9}, Case{0x80000000, 9}, Case{DDI_CMD_BATCH_SHADER, 9}}) {
        // DdiFixedSize returns 0 for a type without a fixed size; such a record gets 12 bytes
        // here, enough for the two header words and one more.
        const unsigned size = DdiFixedSize(c.type) ? DdiFixedSize(c.type) : 12;
        std::vector<uint8_t> record = Bytes().U32(size).U32(c.type);
        record.resize(size);
        EXPECT_EQ(NullDdiExecute(1, size, record.data()), c.result) << c.type;
    }
}

// Handler calls counted by record type. The counts outlive a test, so a test clears them before it
// relies on them.
int s_walked[DDI_CMDS];
// The context, if given, points to the result that the handler returns; null means DDI_OK. The
// type indexes s_walked unchecked, so a walk may only pass on types below DDI_CMDS.
int CountRecord(void* context, int, const uint8_t* record) {
    ++s_walked[LeGet32(record + 4)];
    return context ? *(int*)context : DDI_OK;
}

TEST(CommandWalk, ReportsTheFirstFailureAndCountsLostDevicesAsSuccess) {
    FDdiRecord handlers[DDI_CMDS];
    for (FDdiRecord& h : handlers)
        h = CountRecord;
    // An empty entry makes type 19 unknown to this table, while the records of types 17 and 5
    // around it keep their handler.
    handlers[19] = nullptr;
    std::vector<uint8_t> queue = Bytes().U32(12).U32(17).U32(1).U32(8).U32(19).U32(8).U32(5);
    memset(s_walked, 0, sizeof(s_walked));
    EXPECT_EQ(DdiWalk(1, (unsigned)queue.size(), queue.data(), handlers, nullptr), DDI_UNKNOWN_COMMAND);
    EXPECT_EQ(s_walked[19], 0);
    EXPECT_EQ(s_walked[5], 1);  // the records after a failure still run
    for (int answer : {DDI_DEVICE_LOST, DDI_RECOVERY_REQUESTED}) {
        std::vector<uint8_t> one = Bytes().U32(8).U32(5);
        EXPECT_EQ(DdiWalk(1, 8, one.data(), handlers, &answer), DDI_OK);
    }
    int failed = DDI_OUT_OF_VIDEO_MEMORY;
    // Now the record of type 17 fails first, so its result is reported and not the unknown command
    // that follows it.
    EXPECT_EQ(DdiWalk(1, (unsigned)queue.size(), queue.data(), handlers, &failed), DDI_OUT_OF_VIDEO_MEMORY);
}

TEST(CommandWalk, BatchRecordsRunOnlyInsideABatch) {
    // A draw record carries a pointer.
    const unsigned DRAW = DdiFixedSize(DDI_CMD_BATCH_DRAW_GEOSET);
    FDdiRecord handlers[DDI_CMDS];
    for (FDdiRecord& h : handlers)
        h = CountRecord;
    memset(s_walked, 0, sizeof(s_walked));
    // The fourth word of the header is the length of the whole batch: the header's own 16 bytes,
    // the shader record, the draw record and the clear. The draw body is zeros after its two
    // header words, hence DRAW - 8.
    std::vector<uint8_t> batch = Bytes()
                                     .U32(16)
                                     .U32(DDI_CMD_DRAW_BATCH)
                                     .U32(0)
                                     .U32(16 + 16 + DRAW + 16)
                                     .U32(16)
                                     .U32(DDI_CMD_BATCH_SHADER)
                                     .U32(0)
                                     .U32(0)
                                     .U32(DRAW)
                                     .U32(DDI_CMD_BATCH_DRAW_GEOSET)
                                     .Append(std::vector<uint8_t>(DRAW - 8))
                                     .U32(16)
                                     .U32(DDI_CMD_CLEAR)
                                     .U32(0)
                                     .U32(0);
    EXPECT_EQ(DdiWalkBatch(1, batch.data(), handlers, nullptr), DDI_UNKNOWN_COMMAND);  // a clear inside
    EXPECT_EQ(s_walked[DDI_CMD_BATCH_SHADER], 1);
    EXPECT_EQ(s_walked[DDI_CMD_BATCH_DRAW_GEOSET], 1);
    // The table has a handler for the clear, so the zero shows that the walk itself turned the
    // record away.
    EXPECT_EQ(s_walked[DDI_CMD_CLEAR], 0);
    std::vector<uint8_t> stray =
        Bytes().U32(DRAW).U32(DDI_CMD_BATCH_DRAW_DYNASET).Append(std::vector<uint8_t>(DRAW - 8));
    EXPECT_EXIT(DdiWalk(1, DRAW, stray.data(), handlers, nullptr), testing::ExitedWithCode(1),
                "Encountered draw command outside of draw batch");
}

TEST_F(CommandStream, NestedFlushIsFatal) {
    Recorder::s_onRecord = [this](int, unsigned) { IGrDeviceFlushQueues(m_device); };
    Queue(GR_QUEUE_FRAME, 0);
    EXPECT_EXIT(IGrDeviceFlushQueues(m_device), testing::ExitedWithCode(1), "m_queueFlushing == GR_QUEUES");
    // The fatal flush happened in the child process; here the record is still queued. Hook and
    // queue are emptied so that TearDown closes a device with nothing left to send.
    Recorder::s_onRecord = nullptr;
    m_device->m_queues[GR_QUEUE_FRAME].Trunc(0);
}

}  // namespace

namespace {

TEST(CommandWalk, RecordsOfOneSizeMustHaveIt) {
    FDdiRecord handlers[DDI_CMDS];
    for (FDdiRecord& h : handlers)
        h = CountRecord;
    // All 12 bytes that the size word promises are there, so only the fixed size of a clear, 16,
    // is violated.
    std::vector<uint8_t> shortClear = Bytes().U32(12).U32(DDI_CMD_CLEAR).U32(0);
    EXPECT_EXIT(DdiWalk(1, 12, shortClear.data(), handlers, nullptr), testing::ExitedWithCode(1),
                "!fixedSize \\|\\| size == fixedSize");
    // The opposite case: the size word holds the right 16, but the walk is given 12 bytes, so the
    // record would run past the end of the queue.
    std::vector<uint8_t> torn = Bytes().U32(16).U32(DDI_CMD_CLEAR).U32(0);
    EXPECT_EXIT(DdiWalk(1, 12, torn.data(), handlers, nullptr), testing::ExitedWithCode(1), "size <= bytes - at");
    // The pointer fields are as wide as a pointer; the rest is the 32-bit product's layout.
    EXPECT_EQ(DdiFixedSize(DDI_CMD_CREATE_DEVICE), 12 + DDI_PTR_BYTES);
    EXPECT_EQ(DdiFixedSize(DDI_CMD_DISPLAY_MODE), 16 + 4 * DDI_PTR_BYTES);
    EXPECT_EQ(DdiFixedSize(DDI_CMD_SET_LIGHTS), 60u);
    EXPECT_EQ(DdiFixedSize(DDI_CMD_DRAW_BATCH), 16u);  // the header; its length covers the batch
    // Zero means no fixed size, so the walk's size check lets any size through for these types.
    for (unsigned type : {1u, 19u, 31u, 33u, 35u})
        EXPECT_EQ(DdiFixedSize(type), 0u) << type;
}

}  // namespace
