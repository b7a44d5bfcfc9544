// The skill monitor's and the warm-up display's rules of layout and timing.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/ui/game/gmskillmonitor.h"

// The bar's height is held to h where it shares the widget's box, but not where it lies outside
// it. With an icon and a bar of 20, 200 x 40 gives the icon {0, 0, 40, 40} and the bar {40, 10,
// 200, 30}; 40 x 40 gives the bar {0, 40, 40, 60} in the lower half and {0, -20, 40, 0} in the
// upper.
GmSkillProgressLayout GmSkillProgressGetLayout(float w, float h, float barHeight, bool lowerHalf, bool icon) {
    GmSkillProgressLayout l = {};
    const float s = icon ? std::min(w, h) : 0;
    if (icon)
        l.icon = {0, h - s, s, h};
    if (!icon) {
        const float bh = std::min(barHeight, h);
        l.bar = {0, (h - bh) / 2, w, (h + bh) / 2};
    } else if (h > 0 && w / h >= 1.2f) {
        const float bh = std::min(barHeight, h);
        l.bar = {s, (h - bh) / 2, w, (h + bh) / 2};
    } else if (lowerHalf) {
        l.bar = {0, h, s, h + barHeight};
    } else {
        l.bar = {0, h - s - barHeight, s, h - s};
    }
    return l;
}

unsigned GmSkillProgressBarMax(float seconds) {
    return seconds > 0 ? (unsigned)std::ceil(seconds * 1000) : 0;
}

// A code outside the range also goes to first, so the result is in the range whatever comes in.
unsigned GmSkillNextCode(unsigned code, unsigned first, unsigned last) {
    return code >= first && code < last ? code + 1 : first;
}

bool GmSkillIsWarmupCode(unsigned code) {
    return code >= GM_SKILL_WARMUP_FIRST && code <= GM_SKILL_WARMUP_LAST;
}

bool GmSkillIsFastBoostCode(unsigned code) {
    return code >= GM_SKILL_FAST_BOOST_FIRST && code <= GM_SKILL_FAST_BOOST_LAST;
}

bool GmSkillSubMonitorOffset(unsigned code, float w, float h, FrameVec2* offset) {
    if (GmSkillIsWarmupCode(code)) {
        *offset = {0, 0};
        return true;
    }
    if (GmSkillIsFastBoostCode(code)) {
        // 100 x 40 gives {20, -20}.
        const float s = std::min(w, h);
        *offset = {s / 2, -s / 2};
        return true;
    }
    return false;
}

bool GmSkillWarmupTakes(float seconds) {
    return seconds >= GM_SKILL_WARMUP_MIN_SECONDS;
}

bool GmSkillReadActivation(unsigned msg, const void* payload, const char* window, GmSkillActivation* out) {
    // The size is checked before any word is read; only a start has the third word, its seconds.
    // Skill 0 passes here, so callers that need a skill test for it.
    const unsigned need = msg == UI_MSG_ACTIVATION_STARTED ? 12 : 8;
    if (!payload || FrameGetBroadcastBytes() < need) {
        LogPrintf(LOG_ERROR, "%s: notification %#x without its agent and skill dropped", window, msg);
        return false;
    }
    const uint32_t* w = (const uint32_t*)payload;
    // The agent views raise these ids too, from what their animations carry.
    if (w[1] >= SKILLS) {
        LogPrintf(LOG_ERROR, "%s: notification %#x of skill %u, past the skills, dropped", window, msg, w[1]);
        return false;
    }
    *out = {w[0], w[1], msg == UI_MSG_ACTIVATION_STARTED ? ((const float*)payload)[2] : 0};
    return true;
}

FrameVec2 GmSkillWarmupMeasure(float width, float height) {
    // The floor is applied last and wins over the offered height: 400 x 50 gives 32, 100 x 50
    // gives 20, and so does 400 x 10.
    return {width, std::max(std::min(0.08f * width, height), 20.0f)};
}
