// The open book's context: made with the window and freed with it.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/book/bk.h"

namespace {
BkContext* s_context;
}  // namespace

void BkContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new BkContext{0, ITEM_BOOKS, 0, 0, 0, CONST_BOOK_TYPES, 0, 0};
}

void BkContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

BkContext* BkContextGet() {
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}

bool BkContextExists() {
    return s_context != nullptr;
}
