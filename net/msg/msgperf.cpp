#include "net/msg/msgperf.h"

#include <atomic>
#include <iterator>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"

namespace {

const unsigned SLOTS = 8;
const unsigned BUCKET_MASK = ~511u;  // 512-ms buckets
const unsigned WINDOW_MS = 4096;

struct Slot {
    std::atomic<unsigned> bucket{0};
    std::atomic<unsigned> count{0};  // running total at the end of the bucket
};

struct Counter {
    std::atomic<unsigned> current{0};
    Slot slots[SLOTS];
};

struct PerfTables {
    CritSect lock;
    Counter tables[2];
    PerfTables() { CritSectInit(&lock, CRITSECT_RANK_MSG_PERF); }
    ~PerfTables() { CritSectDestroy(&lock); }
};

PerfTables& Perf() {
    static PerfTables s_perf;
    return s_perf;
}

void CheckCounter(unsigned counter) {
    ASSERT_TEXT(counter < std::size(Perf().tables), "counter < arrsize(s_tables)");
}

}  // namespace

void MsgPerfAdd(unsigned counter, unsigned bytes) {
    CheckCounter(counter);
    PerfTables& perf = Perf();
    Counter& table = perf.tables[counter];
    const unsigned bucket = TimeGetMs() & BUCKET_MASK;
    unsigned current = table.current.load();
    if (table.slots[current].bucket.load() != bucket) {
        CCritSectLock lock(&perf.lock);
        current = table.current.load();
        if (table.slots[current].bucket.load() != bucket) {
            const unsigned next = (current + 1) % SLOTS;
            table.slots[next].count = table.slots[current].count.load();
            table.slots[next].bucket = bucket;
            table.current = next;
            current = next;
        }
    }
    table.slots[current].count += bytes;
}

unsigned MsgPerfGetRate(unsigned counter) {
    CheckCounter(counter);
    PerfTables& perf = Perf();
    CCritSectLock lock(&perf.lock);
    const Counter& table = perf.tables[counter];
    const unsigned now = TimeGetMs() & BUCKET_MASK;
    const unsigned current = table.current.load();
    for (unsigned step = 1; step <= SLOTS; ++step) {
        const Slot& slot = table.slots[(current + step) % SLOTS];
        const unsigned age = now - slot.bucket.load();
        if (age > WINDOW_MS)
            continue;
        if (!age)
            return 0;
        const unsigned bytes = table.slots[current].count.load() - slot.count.load();
        return (unsigned)((uint64_t)bytes * 1000 / age);
    }
    return 0;
}
