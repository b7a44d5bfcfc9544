// The stand-in game server's texts over agents and the HUD's rows, in a
// table of their own: a line of speech of the standing figure and of the
// walker (0xa6, the character channel's speech of an agent), the mission
// clock's row (0x1f6) and the character's experience within its level
// (0x1f7, the project's own numbers), sent once when a test asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

void AddHudDefs(Defs* defs);

MsgBuilder HudSpeech(uint32_t agent, const std::wstring& coded);                          // 0xa6
MsgBuilder HudMissionClock(uint32_t boxed, uint32_t noClock, const std::wstring& coded);  // 0x1f6
MsgBuilder HudExperience(uint32_t experience, uint32_t level, uint32_t start, uint32_t end);  // 0x1f7

const wchar_t HUD_FIGURE_LINE[] = L"Well met, traveller, the bridge awaits";  // shown 3.85 s
const wchar_t HUD_CLOCK_TEXT[] = L"Hold the bridge";
// The character's experience: a quarter of the way through level 3.
const uint32_t HUD_EXPERIENCE = 1500, HUD_LEVEL = 3, HUD_LEVEL_START = 1000, HUD_LEVEL_END = 3000;
// What the server sends when asked: the figure's line, the clock's row and the experience.
std::vector<MsgBuilder> HudWorld();

}  // namespace standin
