// The archive files of the agent widgets' art (the content generator's
// agenthudart writes them).
#pragma once

const unsigned GM_AGENT_ART_DOT = 220401;    // 32 x 32: four 16 x 16 condition icons
const unsigned GM_AGENT_ART_COMBO = 220402;  // 32 x 32: three 16 x 16 combo marks
const unsigned GM_AGENT_ART_CLEAR = 220403;  // 64 x 16: the clear button at rest, under the mouse, pressed
