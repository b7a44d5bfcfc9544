// The file dependency table: for every base id, the file id of its current
// version and the base ids that must be present before it.
#include <cstring>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "net/filecli/fcint.h"

namespace {

struct LookupFileDepend : THashKeyVal<unsigned> {  // the base id
    THashLink link;
    unsigned fileId;
    unsigned depCount;
    unsigned depIndex;  // of the first dependency in the shared array
};

// The work stack marks a record whose dependencies were pushed in bit 0.
const uintptr_t PTRFLAGBIT = 1;
static_assert(alignof(LookupFileDepend) > 1);

// Dependency tables list every base id of the content: tens of thousands.
const unsigned DEP_SLOT_LIMIT = 1u << 18;
const unsigned SORT_SET_SLOTS = 65536;

struct DepState {
    CritSect lock;
    HASHTABLE_DECLARE(LookupFileDepend, THashKeyVal<unsigned>, link) table;
    CFixedPool pool;
    TArray<uint32_t> depArray;
    unsigned count = 0;
    DepState() {
        CritSectInit(&lock, CRITSECT_RANK_FILECLI_DEPS, CRITSECT_NOT_REENTRANT);
        table.SetSlotLimit(DEP_SLOT_LIMIT);
    }
};

DepState& State() {
    return Lasting<DepState>();
}

LookupFileDepend* Find(DepState& st, unsigned baseId) {
    THashKeyVal<unsigned> key(baseId);
    return st.table.Find(key);
}

// Walks a table file; entry(fileId, baseId, deps, depCount) answers an error
// code of its own or FCDEP_OK to go on.
template <class F>
unsigned WalkTable(unsigned bytes, const void* data, F entry) {
    const uint8_t* p = (const uint8_t*)data;
    if (bytes < 4)
        return FCDEP_ERROR_SHORT;
    if (LeGet32(p))
        return FCDEP_ERROR_FIRST_WORD;
    unsigned pos = 4;
    while (pos < bytes) {
        if (bytes - pos < 8)
            return FCDEP_ERROR_SHORT;
        unsigned fileId = LeGet32(p + pos);
        unsigned baseId = LeGet32(p + pos + 4);
        // The saved bit marks the archive's own older versions: ids the
        // archive writer asks for must be above 0 as signed numbers.
        if ((int)fileId <= 0)
            return FCDEP_ERROR_FILE_ID;
        if ((int)baseId <= 0)
            return FCDEP_ERROR_BASE_ID;
        pos += 8;
        unsigned first = pos;
        for (;;) {
            if (bytes - pos < 4)
                return FCDEP_ERROR_NO_TERMINATOR;
            pos += 4;
            if (!LeGet32(p + pos - 4))
                break;
        }
        if (unsigned error = entry(fileId, baseId, p + first, (pos - first) / 4 - 1))
            return error;
    }
    return FCDEP_OK;
}

}  // namespace

// The per-sort state: which base ids were expanded or emitted. Slots carry
// the stamp of the sort that wrote them, so a new sort starts empty at once.
struct FcSortSet {
    struct Slot {
        uint32_t baseId;
        uint32_t stamp;
        uint32_t state;
    };
    enum : uint32_t { EXPANDING = 1, EMITTED = 2 };

    TArray<Slot> slots;
    unsigned stamp = 0;
    unsigned used = 0;
    TArray<uintptr_t> stack;

    void Begin(unsigned records) {
        unsigned want = SORT_SET_SLOTS;
        while (want < 2 * records)
            want *= 2;
        if (slots.Count() < want || !++stamp) {
            slots.SetCountExact(want);
            slots.ClearRange(0, want);
            stamp = 1;
        }
        used = 0;
        stack.Trunc(0);
    }
    Slot* Lookup(uint32_t baseId) {
        unsigned mask = slots.Count() - 1;
        for (unsigned i = HashDword(baseId) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.stamp != stamp) {
                slot = {baseId, stamp, 0};
                ++used;
                return &slot;
            }
            if (slot.baseId == baseId)
                return &slot;
        }
    }
};

unsigned FcDepParse(unsigned bytes, const void* data) {
    DepState& st = State();
    CCritSectLock lock(&st.lock);
    st.depArray.ReserveExtra(bytes / 4);
    unsigned result = WalkTable(bytes, data, [&](unsigned fileId, unsigned baseId, const uint8_t* deps,
                                                 unsigned depCount) -> unsigned {
        if (Find(st, baseId))
            return FCDEP_ERROR_DUPLICATE;
        LookupFileDepend* rec = new (st.pool.Alloc(sizeof(LookupFileDepend), "LookupFileDepend")) LookupFileDepend;
        rec->SetValue(baseId);
        rec->fileId = fileId;
        rec->depCount = depCount;
        rec->depIndex = st.depArray.Count();
        for (unsigned i = 0; i < depCount; ++i)
            st.depArray.Add(LeGet32(deps + 4 * i));
        st.table.Insert(rec);
        ++st.count;
        return FCDEP_OK;
    });
    st.depArray.SetAlloc(st.depArray.Count(), st.depArray.Count());
    return result;
}

bool FcDepReadPairs(unsigned bytes, const void* data, TArray<FcDepPair>* list) {
    ASSERT(list);
    return WalkTable(bytes, data, [list](unsigned fileId, unsigned baseId, const uint8_t*, unsigned) -> unsigned {
               list->Add({fileId, baseId});
               return FCDEP_OK;
           }) == FCDEP_OK;
}

void FcDepSort(TArray<FcDepPair>* list, FcSortSet** setPtr, bool noDependencies) {
    ASSERT(list && setPtr);
    DepState& st = State();
    CCritSectLock lock(&st.lock);
    if (!*setPtr)
        *setPtr = new FcSortSet;
    FcSortSet* set = *setPtr;
    set->Begin(st.count);
    const uintptr_t mark = noDependencies ? PTRFLAGBIT : 0;
    for (unsigned i = list->Count(); i--;) {
        if (LookupFileDepend* rec = Find(st, (*list)[i].baseId)) {
            ASSERT_TEXT(((uintptr_t)rec & PTRFLAGBIT) == 0, "((unsigned_ptr) dep & PTRFLAGBIT) == 0");
            set->stack.Add((uintptr_t)rec | mark);
        }
    }
    list->Trunc(0);
    auto emit = [&](const LookupFileDepend* rec, FcSortSet::Slot* slot) {
        if (slot->state != FcSortSet::EMITTED) {
            slot->state = FcSortSet::EMITTED;
            list->Add({rec->fileId, rec->GetValue()});
        }
    };
    while (set->stack.Count()) {
        uintptr_t top = set->stack.Pop();
        const LookupFileDepend* rec = (const LookupFileDepend*)(top & ~PTRFLAGBIT);
        FcSortSet::Slot* slot = set->Lookup(rec->GetValue());
        if ((top & PTRFLAGBIT) || !rec->depCount) {
            emit(rec, slot);
            continue;
        }
        // Emitted: its dependencies were before it. Expanding: it is its own
        // ancestor, a cycle the table must not have; its marked entry below
        // emits it, so the walk ends.
        if (slot->state == FcSortSet::EMITTED)
            continue;
        if (slot->state == FcSortSet::EXPANDING) {
            LogPrintfThrottled(LOG_ERROR, __FILE__, __LINE__, "FcDep: cyclic dependency at %#x (file %#x)",
                               rec->GetValue(), rec->fileId);
            continue;
        }
        slot->state = FcSortSet::EXPANDING;
        set->stack.Add(top | PTRFLAGBIT);
        for (unsigned i = 0; i < rec->depCount; ++i) {
            unsigned depId = st.depArray[rec->depIndex + i];
            if (LookupFileDepend* dep = Find(st, depId))
                set->stack.Add((uintptr_t)dep);
            else
                LogPrintfThrottled(LOG_ERROR, __FILE__, __LINE__, "FcDep (%#x, %#x:%#x)", depId, rec->fileId,
                                   rec->GetValue());
        }
    }
}

void FcDepFreeSortSet(FcSortSet* set) {
    delete set;
}

void FcDepListAll(TArray<FcDepPair>* list) {
    ASSERT(list);
    DepState& st = State();
    CCritSectLock lock(&st.lock);
    list->ReserveExtra(st.depArray.Count() / 2 + st.count);
    for (LookupFileDepend* rec = st.table.Head(); rec; rec = st.table.Next(rec))
        list->Add({rec->fileId, rec->GetValue()});
}

void FcDepFreeAll() {
    DepState& st = State();
    CCritSectLock lock(&st.lock);
    while (LookupFileDepend* rec = st.table.Head()) {
        st.table.Unlink(rec);
        rec->~LookupFileDepend();
        st.pool.Free(rec);
    }
    st.pool.Destroy();
    st.depArray.Clear();
    st.count = 0;
}

unsigned FcDepCount() {
    DepState& st = State();
    CCritSectLock lock(&st.lock);
    return st.count;
}
