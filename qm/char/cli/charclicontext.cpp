/*
 * Ties the character client's shared context to its property slot, which creates it on first
 * request and deletes it through the registered destroy function.
 */
#include "base/rtl/prop.h"
#include "qm/char/cli/charcliint.h"

namespace {

void* Create() {
    return new CharCliContext;
}

void Destroy(void* value) {
    delete (CharCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_CHAR, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_CHAR, Destroy);

}  // namespace

CharCliContext* ICharCliContext() {
    return (CharCliContext*)PropGetOrCreate(PROP_SLOT_CHAR, Create);
}
