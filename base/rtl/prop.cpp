/*
 * Keeps a thread-local pointer to the current context and sends slot reads and writes either to
 * that context or, when the pointer is null, to one static default context. Two tables, indexed by
 * slot, hold the factories and destroy callbacks that modules register. Creating or destroying a
 * context switches the thread to it for the duration of the callbacks, then switches back. The
 * default context skips that creation path: its slots are filled by PropSet or on demand by
 * PropGetOrCreate, and emptied at exit.
 */
#include "base/rtl/prop.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

// Filled only while globals are initialised, before any thread starts.
static FPropCreate s_create[PROP_SLOTS];
static FPropDestroy s_destroy[PROP_SLOTS];

static PropContext s_defaultContext;  // interactive, slots filled by their modules
static thread_local PropContext* s_current;

static PropContext* GetContextSafe() {
    PropContext* context = s_current;
    return context ? context : &s_defaultContext;
}

PropContext* PropContextGet() {
    return s_current;
}

void PropContextSet(PropContext* context) {
    s_current = context;
}

bool PropIsDefault() {
    return !s_current;
}

// Both tables are zero-initialised before any dynamic initialiser runs, so modules may register
// from their own static initialisers in whatever order their files are initialised. A slot takes
// one factory; a second registration asserts.
unsigned PropRegisterCreate(unsigned slot, FPropCreate create) {
    ASSERT(slot < PROP_SLOTS);
    ASSERT(!s_create[slot]);
    s_create[slot] = create;
    return slot;
}

unsigned PropRegisterDestroy(unsigned slot, FPropDestroy destroy) {
    ASSERT(slot < PROP_SLOTS);
    ASSERT(!s_destroy[slot]);
    s_destroy[slot] = destroy;
    return slot;
}

PropContext* PropContextCreate(unsigned flags) {
    ASSERT(!(flags & ~(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_SLOTS)));
    // Zeroed memory matters: a slot without a factory must read as null, because DestroySlots and
    // PropGetOrCreate test for that.
    PropContext* context = (PropContext*)ExeHeapAlloc(sizeof(PropContext), EXE_ALLOC_ZERO, __FILE__, __LINE__);
    // The interactive flag is bit 0, so the subtraction inverts it: flags 1 or 3 give 0, flags 0
    // or 2 give 1.
    context->notInteractive = 1 - (flags & PROP_CONTEXT_INTERACTIVE);
    if (!(flags & PROP_CONTEXT_NO_SLOTS)) {
        PropContext* previous = s_current;
        // Factories reach slots through PropGet and PropSet, which follow s_current. Without the
        // switch they would read and write the caller's context.
        s_current = context;
        for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
            if (FPropCreate create = s_create[slot])
                context->slots[slot] = create();
        }
        s_current = previous;
    }
    return context;
}

// Runs the destroy callbacks from the top slot down with the context current.
// With clear set, each callback that ran is unregistered.
static void DestroySlots(PropContext* context, bool clear) {
    // The decrement happens in the test, so the body sees 23 down to 0 and the unsigned counter
    // ends the loop without wrapping inside it.
    for (unsigned slot = PROP_SLOTS; slot--;) {
        FPropDestroy destroy = s_destroy[slot];
        if (!destroy || !context->slots[slot])
            continue;
        destroy(context->slots[slot]);
        if (clear)
            s_destroy[slot] = nullptr;
    }
}

void PropContextDestroy(PropContext* context) {
    ASSERT(context);
    PropContext* previous = s_current;
    s_current = context;
    DestroySlots(context, false);
    // A thread that destroys its own current context falls back to the default.
    s_current = previous == context ? nullptr : previous;
    // Fires for the static default context, which was not allocated and must not reach
    // ExeHeapFree.
    ASSERT(context != GetContextSafe());
    ExeHeapFree(context);
}

static void PropDefaultContextDestroy() {
    // The exiting thread must have no context of its own, otherwise the next check asserts.
    PropContext* context = GetContextSafe();
    ASSERT(context == &s_defaultContext);
    DestroySlots(context, true);
}

// Empties the default context among the exit-time destructors.
static struct CPropExit {
    ~CPropExit() { PropDefaultContextDestroy(); }
} s_propExit;

void* PropGet(unsigned slot) {
    ASSERT(slot < PROP_SLOTS);
    return GetContextSafe()->slots[slot];
}

void PropSet(unsigned slot, void* value) {
    ASSERT(slot < PROP_SLOTS);
    GetContextSafe()->slots[slot] = value;
}

void* PropGetOrCreate(unsigned slot, FPropCreate create) {
    ASSERT(create);
    void* value = PropGet(slot);
    // A context other than the default is not filled late: an empty slot there falls through to
    // the assert below, as does a factory that returns null.
    if (!value && PropIsDefault()) {
        value = create();
        PropSet(slot, value);
    }
    ASSERT(value);
    return value;
}

bool PropIsInteractive() {
    return !GetContextSafe()->notInteractive;
}

const wchar_t* ProductGetCode() {
    return L"ve1";
}

unsigned ProductGetId() {
    return 1;
}

const wchar_t* ProductGetShortName() {
    return L"Qm";
}

const wchar_t* ProductGetName() {
    return L"Quillmoor";
}

unsigned BuildGetNumber() {
    return 36975;
}
