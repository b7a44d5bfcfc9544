// The gadget table's entries and the map's gadgets, in the gadget slot of
// each context.
#include "qm/gadget/cli/gadgetcli.h"

#include <new>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"

namespace {

// Keeps two tables per context, gadget entries by table index and map gadgets by agent id, behind
// checks on what the store accepts. The setters refuse bad input before touching a table, then
// find or create the record and overwrite it. The getters only look up and create no record,
// though the first call in a context creates its empty tables. A gadget holds just the index of
// its entry, so either may arrive first and a gadget's entry may be absent.
struct Entry {
    THashKeyVal<uint32_t> key;  // first: the table reads the key there
    GadgetCliEntry entry;
    THashLink link;
};

struct Gadget {
    THashKeyVal<uint32_t> key;
    unsigned index;
    TArray<wchar_t> name;  // empty: none
    THashLink link;
};

// Owns its records: Get allocates them with ALLOC and placement new, so they must leave through
// Remove, which pairs the destructor with ExeHeapFree.
template <class T>
class TById {
public:
    TById() { m_table.Init(&T::link); }
    ~TById() { Clear(); }
    TById(const TById&) = delete;
    TById& operator=(const TById&) = delete;

    T* Find(uint32_t id) const { return m_table.Find(THashKeyVal<uint32_t>(id)); }
    T* Get(uint32_t id) {
        T* found = Find(id);
        if (!found) {
            found = new (ALLOC(sizeof(T))) T();
            found->key.SetValue(id);
            m_table.Insert(found);
        }
        return found;
    }
    void Remove(T* found) {
        m_table.Unlink(found);
        found->~T();
        ExeHeapFree(found);
    }
    // Each Remove unlinks the head, so the loop ends once the table is empty.
    void Clear() {
        while (T* found = m_table.Head())
            Remove(found);
    }

private:
    THashTable<T, THashKeyVal<uint32_t>> m_table;
};

struct GadgetCliContext {
    TById<Entry> entries;
    TById<Gadget> gadgets;
};

void* Create() {
    return new GadgetCliContext;
}

void Destroy(void* value) {
    delete (GadgetCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_GADGET, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_GADGET, Destroy);

GadgetCliContext* Context() {
    return (GadgetCliContext*)PropGetOrCreate(PROP_SLOT_GADGET, Create);
}

}  // namespace

bool GadgetCliSetEntry(unsigned index, const GadgetCliEntry& entry) {
    if (index >= GADGET_ENTRIES) {
        LogPrintf(LOG_ERROR, "GadgetCli: refused gadget entry %u", index);
        return false;
    }
    Context()->entries.Get(index)->entry = entry;
    return true;
}

// All checks run before Get, so a refused call adds no gadget and leaves an earlier one as it was.
bool GadgetCliSetGadget(AgentId agent, unsigned index, const wchar_t name[]) {
    if (!agent || agent >= AGENT_ID_LIMIT || index >= GADGET_ENTRIES || (name && !TextValidateCoded(name))) {
        LogPrintf(LOG_ERROR, "GadgetCli: refused gadget agent %u of entry %u", agent, index);
        return false;
    }
    Gadget* gadget = Context()->gadgets.Get(agent);
    gadget->index = index;
    // Clearing first means that a repeat with a null name drops the old one. The terminator is
    // stored too, so a one-word name gives a count of 2.
    gadget->name.Clear();
    if (name)
        gadget->name.Append(name, StrLen(name) + 1);
    return true;
}

void GadgetCliForgetGadget(AgentId agent) {
    GadgetCliContext* context = Context();
    if (Gadget* gadget = context->gadgets.Find(agent))
        context->gadgets.Remove(gadget);
}

void GadgetCliClear() {
    GadgetCliContext* context = Context();
    context->gadgets.Clear();
    context->entries.Clear();
}

// The pointer leads into the stored record: a later set of the same index changes it in place, and
// GadgetCliClear ends it.
const GadgetCliEntry* GadgetCliGetEntry(unsigned index) {
    const Entry* found = index < GADGET_ENTRIES ? Context()->entries.Find(index) : nullptr;
    return found ? &found->entry : nullptr;
}

// On false, *index is left untouched; a null index just asks whether the agent is known.
bool GadgetCliGetIndex(AgentId agent, unsigned* index) {
    const Gadget* gadget = Context()->gadgets.Find(agent);
    if (gadget && index)
        *index = gadget->index;
    return gadget != nullptr;
}

const wchar_t* GadgetCliGetName(AgentId agent) {
    const Gadget* gadget = Context()->gadgets.Find(agent);
    return gadget && gadget->name.Count() ? gadget->name.Ptr() : nullptr;
}
