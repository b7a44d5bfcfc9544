// The effect models the character views show (archive files of the agent
// views' own): released blows, hits, gains, level-ups, emotes, dances and
// the tiers of gestures. A file the archive lacks shows nothing.
#pragma once

#include <cstdint>

const unsigned AV_FILE_RELEASE_EFFECT = 0x00FFFC01;  // an attack's release, in link group 0
const unsigned AV_FILE_IMPACT_FIRST = 0x00FFFC02;    // the impact of kinds 0, 1 and 2
const unsigned AV_FILE_GAIN = 0x00FFFC05;
const unsigned AV_FILE_HURT = 0x00FFFC06;
const unsigned AV_FILE_LEVEL_UP = 0x00FFFC07;
const unsigned AV_FILE_GESTURE_TIER_FIRST = 0x00FFFC08;  // tiers 1 and 2
const unsigned AV_FILE_DANCER_FIRST = 0x00FFFC0A;        // professions 7 and 8, each by appearance slot 6
const unsigned AV_FILE_DANCE_EFFECT_FIRST = 0x00FFFC0E;  // professions 9 and 10
const unsigned AV_FILE_EMOTE_DEFAULT = 0x00FFFC10;       // professions without their own
const unsigned AV_FILE_EMOTE_FIRST = 0x00FFFC10;         // + the profession, 1 to 10 (but 3)

// Effect records the skills show.
const unsigned AV_EFFECT_SKILL_ATTACK = 620;  // a skill of type 14
const unsigned AV_EFFECT_CHANT_SHORT = 1587;  // a skill of type 27, below 1.5 s
const unsigned AV_EFFECT_CHANT_LONG = 1588;
