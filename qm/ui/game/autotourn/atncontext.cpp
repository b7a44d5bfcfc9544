// The tournament UI context: per tournament the instance the player looked
// at last, kept by the server's 32-bit ids in a hash map (an id costs one
// entry whatever its value).
#include <unordered_map>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/autotourn/autotourn.h"

namespace {

struct AtnContext {
    std::unordered_map<uint32_t, uint32_t> instances;
};
AtnContext* s_context = nullptr;

}  // namespace

void AtnContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new AtnContext();
}

void AtnContextDestroy() {
    delete s_context;
    s_context = nullptr;
}

void AtnContextReset() {
    ASSERT_TEXT(s_context, "s_context");
    s_context->instances.clear();
}

uint32_t AtnContextGetInstance(uint32_t tournamentId) {
    ASSERT_TEXT(s_context, "s_context");
    const auto i = s_context->instances.find(tournamentId);
    return i == s_context->instances.end() ? 0 : i->second;
}

void AtnContextSetInstance(uint32_t tournamentId, uint32_t instance) {
    ASSERT_TEXT(s_context, "s_context");
    s_context->instances[tournamentId] = instance;
}
