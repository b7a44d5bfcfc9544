// The screen effects the notifications raise: the post-processing rows of
// the character client's screen effects, the tint of the character's death
// and its end, and the camera shakes that weaken with the distance.
#include <cmath>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sndmain.h"
#include "qm/agentview/agentview.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmviewnotifyint.h"
#include "qm/ui/game/gmwalk.h"

namespace {

// One look at full strength. The zoom scale is centred on 1, which means no zoom, and the tint
// bytes run red, green, blue without alpha.
struct EffectRow {
    float zoomBlend, zoomScale, waveAmplitude, waveFrequency, waveSpeed, tintAmount;
    uint8_t tint[3];
};
// Indexed by row. Notifications reach only the first SCREEN_EFFECT_KINDS rows, because their kind
// is the index; the later rows need a direct call to GmViewScreenEffectRow.
const EffectRow EFFECTS[] = {
    {0.6f, 1.01f, 0.015f, 3.4f, 2, 0.75f, {0x00, 0x5C, 0xFF}},
    {0.8f, 1.02f, 0.04f, 0.75757f, 1, 0, {0xFF, 0xFF, 0xFF}},
    {0.6f, 1.01f, 0.01f, 2.5757f, 0.5f, 1, {0x43, 0x95, 0x00}},
    {0.6f, 1.01f, 0.01f, 1.7575f, 0.5f, 1, {0x78, 0x78, 0xFC}},
    {0.8f, 1.02f, 0.04f, 1.2f, 2, 1, {0x1C, 0xF0, 0xF8}},
    {0.9f, 1.04f, 0.04f, 0.75757f, 1, 0, {0xFF, 0xFF, 0xFF}},
    {0.7f, 1.04f, 0.02f, 1.6f, 1, 0.75f, {0x12, 0x5F, 0xED}},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1, {0x43, 0x95, 0x00}},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1, {0x78, 0x78, 0xFC}},
};
static_assert(std::size(EFFECTS) == GMVIEW_SCREEN_EFFECT_ROWS);

const unsigned SCREEN_EFFECT_KINDS = 4;  // of the character client's effect
const float EFFECT_SECONDS = 1, DEATH_SECONDS = 4, RESURRECT_SECONDS = 1, DEATH_SATURATION = 0.4f;
const float SHAKE_FALLOFF = 0.0032f;  // amplitude lost per unit of distance
const uint32_t SOUND_FLAGS = 65;
const wchar_t SOUND_DEATH[] = {0x1298, 0x0104, 0}, SOUND_RESURRECT[] = {0x1299, 0x0104, 0};

uint32_t Color(const uint8_t rgb[3]) {
    // Opaque alpha on top, then red, green and blue: the first row's tint becomes 0xFF005CFF.
    return 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
}

// The shake an agent's or a point's blow gives at the focus agent's distance.
void ShakeAt(float amplitude, float seconds, float distance) {
    // Distance weakens the amplitude but leaves the duration alone. An amplitude of 1 at distance
    // 200 gives 1 - 0.64 = 0.36, and from 312.5 on there is no shake.
    const float v = amplitude - SHAKE_FALLOFF * distance;
    if (v > 0)
        GmCamShake(v, seconds);
}

}  // namespace

void GmViewScreenEffectRow(unsigned row, float t) {
    ASSERT(row < GMVIEW_SCREEN_EFFECT_ROWS);
    const EffectRow& e = EFFECTS[row];
    const uint32_t color = Color(e.tint);
    // Strength moves the scale away from 1 instead of multiplying it: the first row at 0.5 gives
    // blend 0.3 and scale 1.005. Wave frequency and speed below stay unscaled.
    PostProcSetZoomTarget(t * e.zoomBlend, 1 + t * (e.zoomScale - 1));
    PostProcSetTintTarget(t * e.tintAmount, &color, 1);
    PostProcSetWave(t * e.waveAmplitude, e.waveFrequency, e.waveSpeed);
    PostProcBeginTransition(EFFECT_SECONDS);
}

void GmNoteScreenEffect(const GmNote& note) {
    const uint32_t kind = note.Word(0);
    const float strength = note.Float(1);
    if (kind >= SCREEN_EFFECT_KINDS)
        return GmNoteDrop(note, "no such screen effect");
    // A NaN would pass the zero test below and spread into the zoom, tint and wave values.
    if (!std::isfinite(strength))
        return GmNoteDrop(note, "the strength is no number");
    if (!PostProcIsEnabled())
        return;
    // Zero strength ends the transition for any valid kind, rather than starting a row with
    // neutral values.
    if (strength == 0) {
        PostProcEndTransition(EFFECT_SECONDS);
        return;
    }
    // Kind 0 is linear and the others are squared, so 0.5 becomes 0.25 and weak strengths fade
    // faster.
    GmViewScreenEffectRow(kind, kind == 0 ? strength : strength * strength);
}

void GmNoteShakeFromAgent(const GmNote& note) {
    const AgentId focus = AvGetFocusAgent(), agent = note.Word(2);
    if (!AvValidate(focus) || !AvValidate(agent))
        return;
    Coord3f a, b;
    AvGetPosition(&a, focus);
    AvGetPosition(&b, agent);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    ShakeAt(note.Float(0), note.Float(1), std::sqrt(dx * dx + dy * dy + dz * dz));
}

void GmNoteShakeFromPoint(const GmNote& note) {
    const AgentId focus = AvGetFocusAgent();
    if (!AvValidate(focus))
        return;
    // The record holds only x and y for the point, so height does not count in this distance.
    float a[2];
    AvGetPosition2D(a, focus);
    const float dx = a[0] - note.Float(2), dy = a[1] - note.Float(3);
    ShakeAt(note.Float(0), note.Float(1), std::sqrt(dx * dx + dy * dy));
}

void GmNoteDied(const GmNote&) {
    GmCamSetMode(CAM_MODE_REVOLVE, 1);
    // Observers get the camera change but neither tint nor sound.
    if (MissionCliIsObserver())
        return;
    const uint32_t black = 0xFF000000u;
    // The tint amount is 0, so the last argument carries the change; the effect rows pass 1 there.
    PostProcSetTintTarget(0, &black, DEATH_SATURATION);
    PostProcBeginTransition(DEATH_SECONDS);
    SndPlay(SOUND_DEATH, SOUND_FLAGS);
}

void GmNoteResurrected(const GmNote&) {
    GmCamSetMode(CAM_MODE_REVOLVE, 0);
    GmWalkStopAutoRun();
    if (MissionCliIsObserver())
        return;
    // This call names no effect: it is the same one a zero-strength screen effect makes, with its
    // own duration.
    PostProcEndTransition(RESURRECT_SECONDS);
    SndPlay(SOUND_RESURRECT, SOUND_FLAGS);
}
