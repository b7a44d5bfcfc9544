// Combat music: once a second the fight around the camera is measured (the
// hostile characters within 2400 units, weighted by level, against the
// summed level of the party that counts for alerts), and the music scripts
// learn through sound variables when combat music is wanted. Other modules
// pick one of the fixed music states (AvMusicSetState). Game thread only;
// between AvMusicInit and AvMusicDestroy (a map's world).
#pragma once

#include <cstdint>

// The sound variables the music scripts read, and the callback they may call.
const uint32_t AV_MUSIC_VAR_COMBAT = 0x8F249BB0;  // 1 while combat music is wanted
const uint32_t AV_MUSIC_VAR_GLOW = 0xCCBDD8BD;    // when it stops: a glowing foe was near
const uint32_t AV_MUSIC_VAR_STRONG = 0x44F40CE5;  // when it stops: the fight was fierce (1.5)
const uint32_t AV_MUSIC_CALLBACK_END = 0x4F262824;
const unsigned AV_MUSIC_ZONE_CALM = 0, AV_MUSIC_ZONE_COMBAT = 2;

const float AV_MUSIC_CHECK_SECONDS = 1;
const float AV_MUSIC_REACH = 2400, AV_MUSIC_NEAR = 1200;
const float AV_MUSIC_ALERT_SECONDS = 30, AV_MUSIC_QUIET_SECONDS = 5;
const uint32_t AV_MUSIC_FILTER_PARTY = 0x1F981;    // living characters of relations 1 and 6, and players
const uint32_t AV_MUSIC_FILTER_HOSTILE = 0x1F808;  // living characters of relation 3

void AvMusicInit();
void AvMusicDestroy();
void AvMusicUpdate(float seconds);
// A combat event of a character: the last one is now.
void AvMusicResetCombatTimer();

// What the tests read.
struct AvMusicState {
    float check;  // seconds since the last measurement
    float intensity;
    bool combat;
    float combatTimer;  // seconds since the last combat event
};
const AvMusicState& AvMusicGetState();
