// Property contexts: the state of one running game context, one slot per
// module, and the product's identity.
//
// Each thread has a current context; none means the process-wide default
// context. Modules register a factory (fills the slot when a context is made)
// and a destroy callback for their slot while globals are initialised.
#pragma once

const unsigned PROP_SLOTS = 24;

// Slot owners. Slots 4, 7, 13, 18, 20, 21 and 23 are free.
const unsigned PROP_SLOT_RANDOM = 0;
const unsigned PROP_SLOT_TIME = 1;
const unsigned PROP_SLOT_AGENT = 2;
const unsigned PROP_SLOT_EVENT = 3;
const unsigned PROP_SLOT_MAP = 5;  // set by its module, no factory
const unsigned PROP_SLOT_TEXT = 6;
const unsigned PROP_SLOT_FILECLI = 8;  // set by its module, destroy callback only
const unsigned PROP_SLOT_MSGPROP = 9;
const unsigned PROP_SLOT_ACCOUNT = 10;
const unsigned PROP_SLOT_CHAR = 11;
const unsigned PROP_SLOT_CINEMATIC = 12;
const unsigned PROP_SLOT_GADGET = 14;
const unsigned PROP_SLOT_GUILD = 15;
const unsigned PROP_SLOT_ITEM = 16;
const unsigned PROP_SLOT_MISSION = 17;
const unsigned PROP_SLOT_PARTY = 19;
const unsigned PROP_SLOT_TRADE = 22;

// PropContextCreate flags.
const unsigned PROP_CONTEXT_INTERACTIVE = 1;
const unsigned PROP_CONTEXT_NO_SLOTS = 2;  // leave every slot empty

struct PropContext {
    void* slots[PROP_SLOTS];  // null when empty
    unsigned notInteractive;  // 1 when made without PROP_CONTEXT_INTERACTIVE
};
#if !defined(_WIN64)
static_assert(sizeof(PropContext) == 100);
#endif

using FPropCreate = void* (*)();
using FPropDestroy = void (*)(void* value);

// The calling thread's current context, or null when it uses the default.
PropContext* PropContextGet();
void PropContextSet(PropContext* context);  // null: the default
bool PropIsDefault();

// Called only while globals are initialised; return the slot, so a module can
// register with a static initialiser.
unsigned PropRegisterCreate(unsigned slot, FPropCreate create);
unsigned PropRegisterDestroy(unsigned slot, FPropDestroy destroy);

// Factories run in slot order with the new context current, so they may read
// lower slots. Destroy callbacks run in reverse slot order with the dying
// context current. Destroying the thread's current context leaves the thread
// on the default context.
PropContext* PropContextCreate(unsigned flags);
void PropContextDestroy(PropContext* context);

// Slots of the current context (the default when the thread has none).
void* PropGet(unsigned slot);
void PropSet(unsigned slot, void* value);
// A module's state in its slot: a context made with the module's factory has
// it; the default context gets it from the factory on first use. Asserts
// that a context made without slots is not asked.
void* PropGetOrCreate(unsigned slot, FPropCreate create);
bool PropIsInteractive();

// Product identity.
const wchar_t* ProductGetCode();       // L"ve1"
unsigned ProductGetId();               // 1
const wchar_t* ProductGetShortName();  // L"Qm": prefix of file and window-class names
const wchar_t* ProductGetName();       // L"Quillmoor"
unsigned BuildGetNumber();
