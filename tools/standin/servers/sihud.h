// The stand-in game server's texts over agents and the HUD's rows, in a
// table of their own: a line of speech of the standing figure and of the
// walker (0xa6, the character channel's speech of an agent), the mission
// clock's row (0x1f6) and the character's experience within its level
// (0x1f7, the project's own numbers) and a mission progress record (0x400,
// the project's own), sent once when a test asks.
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
// A mission progress record: id, style, rate and value (fractions), the
// fill and border colours, the coded label and the plain tip.
MsgBuilder HudProgress(uint32_t id, uint32_t style, float rate, float value, uint32_t fill, uint32_t border,
                       const std::wstring& codedLabel, const std::wstring& tip);  // 0x400
const wchar_t HUD_PROGRESS_LABEL[] = L"Bridge held";
// Its bar three fifths full, its fill green.
const uint32_t HUD_PROGRESS_ID = 1, HUD_PROGRESS_FILL = 0xFF30C050;
const float HUD_PROGRESS_VALUE = 0.6f;
// What the server sends when asked: the figure's line, the clock's row, the
// experience and the progress record.
std::vector<MsgBuilder> HudWorld();

}  // namespace standin
