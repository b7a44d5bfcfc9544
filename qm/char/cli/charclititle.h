// The player's titles as the services tell them: each title's points and
// tiers, the tiers' ranks, and the title tier each player shows with its
// name; and the requests to show a title or none. Game thread only.
#pragma once

#include <cstdint>

const unsigned CHAR_TITLES = 48;
// (void*)title index: a title changed or was added.
const unsigned UI_MSG_TITLE_CHANGED = 0x10000065;
// {u32 player, u32 tier}: the title tier a player shows changed.
const unsigned UI_MSG_TITLE_DISPLAYED = 0x10000064;

const uint32_t CHAR_TITLE_FLAG_TENTHS = 0x1;  // points in tenths; flags & 3 == 2: against the next tier
const int32_t CHAR_TITLE_NO_NEXT = -1;
struct CharCliTitle {
    uint32_t flags;
    uint32_t points;  // 0: not held
    uint32_t currentTier, tierStart;
    uint32_t nextTier;
    int32_t nextTierPoints;  // CHAR_TITLE_NO_NEXT: none
    uint32_t maxPoints;
    uint32_t firstDisplayTier;
    uint32_t nameText, descText;  // text ids
};
struct CharCliTitleTier {
    uint32_t flags;  // bit 0: the rank in tenths
    uint32_t rank;   // 0: none
    uint32_t points;
};

// The next held title from *cursor (start at 0); -1 at the end.
int CharCliTitleEnum(unsigned* cursor);
// The title is below CHAR_TITLES (asserted); zero while unknown.
CharCliTitle CharCliTitleGet(unsigned title);
// The order the titles first arrived in (0 for one never given).
uint32_t CharCliTitleGetArrival(unsigned title);
// A tier of CHAR_TITLE_TIERS or more reads as zero.
CharCliTitleTier CharCliTitleTierGet(unsigned tier);
// A title of CHAR_TITLES or more, or a tier of CHAR_TITLE_TIERS or more, is
// refused with a log line; a change raises UI_MSG_TITLE_CHANGED.
bool CharCliTitleSet(unsigned title, const CharCliTitle& record);
bool CharCliTitleTierSet(unsigned tier, const CharCliTitleTier& record);
// The title tier a player shows (0 for none or a player not known).
uint32_t CharCliPlayerGetTitleTier(uint32_t player);
void CharCliPlayerSetTitleTier(uint32_t player, uint32_t tier);

// Character messages 0x5e {title} and 0x5f {}.
void CharCliRequestDisplayTitle(unsigned title);
void CharCliRequestHideTitle();

// The services' messages (the project's own numbers): a tier {tier, flags,
// rank, points, name text, female name text}, a title {title, the record's
// words}, and a player's shown tier {player, tier}.
const uint32_t CHAR_S_TITLE_TIER = 0x20a, CHAR_S_TITLE = 0x20b, CHAR_S_TITLE_DISPLAYED = 0x20c;
const uint32_t CHAR_C_TITLE_DISPLAY = 0x5e, CHAR_C_TITLE_HIDE = 0x5f;
struct MsgRecvDef;
const MsgRecvDef* CharCliTitleChannelGetRecvDefs(unsigned* count);
void CharCliTitleChannelRegister();  // with the character channel

void CharCliTitleReset();
