/*
 * Builds the messages for speech, the mission clock, experience and progress, and registers their
 * layouts. Each builder writes its values in the order AddHudDefs declares them, so the two must
 * change together. HudWorld only gathers one message of each sort; sending them is left to the
 * caller.
 */
#include "tools/standin/servers/sihud.h"

#include <cstring>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_SPEECH = 0xa6,
    S_MISSION_CLOCK = 0x1f6,
    S_EXPERIENCE = 0x1f7,
    S_PROGRESS = 0x400,
};
const unsigned PROGRESS_LABEL_CHARS = 64, PROGRESS_TIP_CHARS = 128;

// Copies the float's bit pattern, as the message fields are 32-bit integers. A plain conversion
// would turn 0.6 into 0, where this gives 0x3F19999A.
uint32_t Bits(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof(u));
    return u;
}
const uint32_t v = MSG_FIELD_U32;
const uint32_t text = MsgFieldText(TEXT_CHARS);

}  // namespace

void AddHudDefs(Defs* defs) {
    const uint32_t speech[] = {S_SPEECH, v, text};
    const uint32_t clock[] = {S_MISSION_CLOCK, v, v, text};
    defs->Add(speech, 3);
    const uint32_t experience[] = {S_EXPERIENCE, v, v, v, v};
    defs->Add(clock, 4);
    defs->Add(experience, 5);
    const uint32_t progress[] = {S_PROGRESS, v, v, v, v, v, v, MsgFieldText(PROGRESS_LABEL_CHARS),
                                 MsgFieldText(PROGRESS_TIP_CHARS)};
    // Nine entries: the message number, six values and two texts, each text with its own room.
    defs->Add(progress, 9);
}

MsgBuilder HudProgress(uint32_t id, uint32_t style, float rate, float value, uint32_t fill, uint32_t border,
                       const std::wstring& codedLabel, const std::wstring& tip) {
    return MsgBuilder(S_PROGRESS)
        .V(id)
        .V(style)
        .V(Bits(rate))
        .V(Bits(value))
        .V(fill)
        .V(border)
        .S(codedLabel, PROGRESS_LABEL_CHARS)
        .S(tip, PROGRESS_TIP_CHARS);
}

MsgBuilder HudSpeech(uint32_t agent, const std::wstring& coded) {
    return MsgBuilder(S_SPEECH).V(agent).S(coded, TEXT_CHARS);
}

MsgBuilder HudMissionClock(uint32_t boxed, uint32_t noClock, const std::wstring& coded) {
    return MsgBuilder(S_MISSION_CLOCK).V(boxed).V(noClock).S(coded, TEXT_CHARS);
}

MsgBuilder HudExperience(uint32_t experience, uint32_t level, uint32_t start, uint32_t end) {
    return MsgBuilder(S_EXPERIENCE).V(experience).V(level).V(start).V(end);
}

// The experience bar comes out a quarter full: (1500 - 1000) / (3000 - 1000). The progress record
// has rate 0 and value 0.6, and both pass through Bits in HudProgress.
std::vector<MsgBuilder> HudWorld() {
    return {HudSpeech(WORLD_AGENT_STANDING, CodedLiteral(HUD_FIGURE_LINE)),
            HudMissionClock(1, 0, CodedLiteral(HUD_CLOCK_TEXT)),
            HudExperience(HUD_EXPERIENCE, HUD_LEVEL, HUD_LEVEL_START, HUD_LEVEL_END),
            HudProgress(HUD_PROGRESS_ID, 0, 0, HUD_PROGRESS_VALUE, HUD_PROGRESS_FILL, 0xFFFFFFFF,
                        CodedLiteral(HUD_PROGRESS_LABEL), L"")};
}

}  // namespace standin
