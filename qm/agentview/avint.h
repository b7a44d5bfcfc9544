// Values the agent views' files share: the model flags their attached and
// ghost models take, the emote and ghost codes of the server's words, and the
// mission types that keep a player's body.
#pragma once

#include <cstdint>
#include <limits>

const float INF = std::numeric_limits<float>::infinity();

const uint32_t LINK_FLAGS = 3;    // a linked model follows its parent's pose and visibility
const uint32_t RENDER_FLAGS = 2;  // attached and ghost models

const uint32_t GHOST_KIND_FOLLOW = 0x4;
const uint32_t GHOST_FLAG_FOCUS = 0x4;
const uint32_t EMOTE_LOOP = 0x10;

const unsigned MISSION_TYPE_ARENA = 3, MISSION_TYPE_ARENA_B = 19;
