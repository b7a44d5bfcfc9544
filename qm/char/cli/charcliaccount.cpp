// The account record the game server sends.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "qm/char/cli/charcliint.h"

const CharCliAccountName* CharCliAccountNameGet() {
    const CharCliContext* context = ICharCliContext();
    return context->hasAccount ? &context->account : nullptr;
}

void CharCliAccountNameSet(const wchar_t name[], const uint32_t values[CHAR_ACCOUNT_VALUES]) {
    CharCliContext* context = ICharCliContext();
    // An empty name still counts as an account; only a null one clears it.
    context->hasAccount = name != nullptr;
    context->account = {};
    context->accountName.Clear();
    if (!name)
        return;
    ASSERT(values);
    context->accountName.Append(name, StrLen(name) + 1);
    // Taken after the append, which may move the storage. The record borrows this pointer from the
    // context's array, so whoever changes that array must set it again.
    context->account.name = context->accountName.Ptr();
    for (unsigned i = 0; i < CHAR_ACCOUNT_VALUES; ++i)
        context->account.values[i] = values[i];
}
