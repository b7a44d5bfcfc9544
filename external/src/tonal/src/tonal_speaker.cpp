#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

// Integer angle of (x, z): whole degrees clockwise from straight ahead.
int32_t SpeakerAngle(float x, float z) {
    int32_t X = int32_t(x * 256.0f) * 1024;
    int32_t Z = int32_t(z * 256.0f) * 1024;
    if (X == 0 && Z == 0)
        return 0;
    int32_t A = (X < 0 ? -X : X) + 1;
    int32_t a;
    if (Z >= 0) {
        int32_t r = (Z - A) / ((A + Z) >> 10);
        a = 804 - ((r * 804) >> 10);
    } else {
        int32_t r = (Z + A) / ((A - Z) >> 10);
        a = 2412 - ((r * 804) >> 10);
    }
    if (X < 0)
        a = -a;
    int32_t degrees = a * 180 / 3216;
    if (degrees < 0)
        degrees += 360;
    else if (degrees >= 360)
        degrees -= 360;
    return degrees;
}

namespace {

struct Placement {
    int32_t speaker;
    float x, z;
};

// Speaker modes: output channels (0 keeps the count), the speakers placed and
// how many speakers are ordered (0: none; -1: by the channel count).
struct ModeLayout {
    int32_t channels;
    int32_t placements;
    Placement placed[7];
    int32_t ordered;
};

constexpr Placement kFront[] = {{0, -1, 1}, {1, 1, 1}, {2, 0, 1}, {4, -1, -1}, {5, 1, -1}};

const ModeLayout kModes[] = {
    /* 0 raw */ {0, 0, {}, 0},
    /* 1 mono */ {1, 0, {}, 1},
    /* 2 stereo */ {2, 2, {{0, -1, 0}, {1, 1, 0}}, 2},
    /* 3 quad */ {4, 4, {{0, -1, 1}, {1, 1, 1}, {4, -1, -1}, {5, 1, -1}}, 6},
    /* 4 surround */ {5, 5, {kFront[0], kFront[1], kFront[2], kFront[3], kFront[4]}, 6},
    /* 5 5.1 */ {6, 5, {kFront[0], kFront[1], kFront[2], kFront[3], kFront[4]}, 6},
    /* 6 7.1 */ {8, 7, {kFront[0], kFront[1], kFront[2], kFront[3], kFront[4], {6, -1, 0}, {7, 1, 0}}, 8},
    /* 7 prologic */ {2, 5, {kFront[0], kFront[1], kFront[2], kFront[3], kFront[4]}, 6},
};

constexpr float kDefaultPositions[8][2] = {{-1, 1}, {1, 1}, {0, 1}, {0, 0}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}};

}  // namespace

void SystemI::placeSpeaker(int32_t index, float x, float z) {
    Speaker& speaker = speakers[index];
    speaker.index = index;
    speaker.x = x;
    speaker.y = 0.0f;
    speaker.z = z;
    speaker.angle = SpeakerAngle(x, z);
    speaker.active = 1;
}

void SystemI::orderSpeakers(int32_t count) {
    for (Speaker*& entry : speakerOrder)
        entry = nullptr;
    if (count > 8)
        count = 8;
    bool picked[8] = {};
    for (int32_t pass = 0; pass < count; ++pass) {
        int32_t best = -1, bestAngle = 361;
        for (int32_t i = 0; i < count; ++i) {
            const Speaker& s = speakers[i];
            if (!s.active || i == 3 || (i == 2 && speakerMode == SPEAKERMODE_QUAD) || picked[i])
                continue;
            if (s.angle < bestAngle) {
                bestAngle = s.angle;
                best = i;
            }
        }
        if (best < 0)
            break;
        picked[best] = true;
        speakerOrder[pass] = &speakers[best];
    }
}

void SystemIPlaceDefaultSpeakers(SystemI* system) {
    for (int32_t i = 0; i < 8; ++i)
        system->placeSpeaker(i, kDefaultPositions[i][0], kDefaultPositions[i][1]);
}

TonalResult SystemI::setSpeakerMode(int32_t mode) {
    if (initialised)
        return RESULT_INITIALIZED;
    speakerMode = mode;
    if (mode < SPEAKERMODE_RAW || mode > SPEAKERMODE_PROLOGIC) {
        orderSpeakers(outputChannels);
        return RESULT_OK;
    }
    const ModeLayout& layout = kModes[mode];
    if (layout.channels)
        outputChannels = layout.channels;
    for (int32_t i = 0; i < layout.placements; ++i)
        placeSpeaker(layout.placed[i].speaker, layout.placed[i].x, layout.placed[i].z);
    if (layout.ordered)
        orderSpeakers(layout.ordered);
    return RESULT_OK;
}

}  // namespace tonal
