// The process-wide table of interned sound names.
#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/str.h"
#include "engine/map/sound/soundint.h"

namespace {

struct SoundName {
    THashKeyStr key;  // owns the copy that callers are handed
    THashLink link;
    std::atomic<long> refs{0};
};

// Built at the first call, so the order in which static objects of different files are constructed
// does not matter.
THashTable<SoundName, THashKeyStr>& Table() {
    static THashTable<SoundName, THashKeyStr> s_table(&SoundName::link);
    return s_table;
}

SoundName* Find(const wchar_t name[]) {
    const THashKeyStr key(name);
    return Table().Find(key);
}

}  // namespace

const wchar_t* SoundNameAddRef(const wchar_t name[]) {
    if (!name)
        return nullptr;
    SoundName* entry = Find(name);
    if (!entry) {
        entry = new SoundName;
        entry->key.SetStringCopy(name);
        Table().Insert(entry);
    }
    ++entry->refs;
    // Equal names get the same pointer, which stays valid until the last reference is released.
    return entry->key.GetString();
}

void SoundNameRelease(const wchar_t* name) {
    if (!name)
        return;
    SoundName* entry = Find(name);
    ASSERT_TEXT(entry, "obj");
    // The postfix form yields the count before the decrement: 1 means this was the last reference,
    // and the entry then leaves the table before its memory goes.
    const long prevCount = entry->refs--;
    ASSERT(prevCount);
    if (prevCount == 1) {
        Table().Unlink(entry);
        delete entry;
    }
}

// Takes no reference, so asking leaves the count as it was.
unsigned SoundNameRefs(const wchar_t name[]) {
    const SoundName* entry = Find(name);
    return entry ? (unsigned)entry->refs : 0;
}
