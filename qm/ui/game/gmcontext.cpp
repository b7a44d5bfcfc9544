// The game UI context. The tournament, guild, help guide, observer and
// person contexts it would make beside itself join as their windows do.
#include "qm/ui/game/gmcontext.h"

#include "base/os/win32/core/ederror.h"

namespace {

const unsigned HERO_COMMANDERS_RESERVED = 7;
const float MAP_ZOOM = 1.0f;
const uint32_t PARTY_BATTLE = 11;

GmContext* s_context;

// The count is 1, not 0, so that the array holds a terminator and can be read as an empty string.
void EmptyText(TArray<wchar_t>* text) {
    text->SetCount(1);
    (*text)[0] = 0;
}

}  // namespace

// Serves both creation and reset, so a new field must be given its value here, or a reset would
// keep the old one.
void GmContextInit(GmContext* context) {
    ASSERT(context);
    for (uint32_t& word : context->deckBuilder)
        word = 0;
    context->heroCommanders.SetCount(0);
    for (uint32_t& hero : context->heroCommanderSlot)
        hero = 0;
    context->mapZoom = MAP_ZOOM;
    context->partyBattle = PARTY_BATTLE;
    EmptyText(&context->battleName15);
    EmptyText(&context->battleName4);
    context->partySearchTab = 0;
}

void GmContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    GmContext* context = new GmContext{};
    context->heroCommanders.Reserve(HERO_COMMANDERS_RESERVED, 0);
    GmContextInit(context);
    // Set last, once the context is filled in.
    s_context = context;
}

void GmContextDestroy() {
    delete s_context;
    // Makes a second destroy a delete of null, and lets GmContextCreate pass its assert again.
    s_context = nullptr;
}

void GmContextReset() {
    ASSERT_TEXT(s_context, "s_context");
    GmContextInit(s_context);
}

// The pointer stays good across a reset, which refills the same object, but not across a destroy.
GmContext* GmContextGet() {
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}
