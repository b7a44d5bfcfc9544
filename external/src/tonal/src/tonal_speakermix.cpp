#include "external/src/tonal/src/tonal_speakermix.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tonal {

namespace {

constexpr int8_t kModeSpeakers[8][9] = {
    {-1},
    {SPEAKER_FL, -1},
    {SPEAKER_FL, SPEAKER_FR, -1},
    {SPEAKER_FL, SPEAKER_FR, SPEAKER_BL, SPEAKER_BR, -1},
    {SPEAKER_FL, SPEAKER_FR, SPEAKER_C, SPEAKER_BL, SPEAKER_BR, -1},
    {SPEAKER_FL, SPEAKER_FR, SPEAKER_C, SPEAKER_LFE, SPEAKER_BL, SPEAKER_BR, -1},
    {SPEAKER_FL, SPEAKER_FR, SPEAKER_C, SPEAKER_LFE, SPEAKER_BL, SPEAKER_BR, SPEAKER_SL, SPEAKER_SR, -1},
    {SPEAKER_FL, SPEAKER_FR, -1},
};

// Levels by speaker and input column; rows the mode lacks are dropped later.
using Full = float[SPEAKER_MIX_LEVELS][SPEAKER_MIX_MAX_INPUTS];

bool Mono(const float* v, int32_t inputs, Full m) {
    const float mix = std::sqrt(v[SPEAKER_FL] * v[SPEAKER_FL] + 0.5f * v[SPEAKER_C] * v[SPEAKER_C] +
                                0.25f * v[SPEAKER_BL] * v[SPEAKER_BL]);
    switch (inputs) {
    case 1:
    case 2:
        m[0][0] = mix;
        return true;
    case 4:
        m[0][0] = v[SPEAKER_FL];
        m[0][2] = 0.5f * v[SPEAKER_BL];
        return true;
    case 6:
    case 8:
        for (int32_t i = 0; i < inputs; ++i)
            m[0][i] = v[i];
        return true;
    default:
        return false;
    }
}

bool Stereo(const float* v, int32_t inputs, Full m) {
    const float c = 0.5f * v[SPEAKER_C] * v[SPEAKER_C];
    switch (inputs) {
    case 1:
    case 2:
        m[SPEAKER_FL][0] = std::sqrt(v[SPEAKER_FL] * v[SPEAKER_FL] + 0.25f * v[SPEAKER_BL] * v[SPEAKER_BL] + c);
        m[SPEAKER_FR][inputs - 1] =
            std::sqrt(v[SPEAKER_FR] * v[SPEAKER_FR] + 0.25f * v[SPEAKER_BR] * v[SPEAKER_BR] + c);
        return true;
    case 8:
        m[SPEAKER_FL][6] = 0.75f * v[SPEAKER_SL];
        m[SPEAKER_FR][7] = 0.75f * v[SPEAKER_SR];
        [[fallthrough]];
    case 6:
        for (int32_t s : {SPEAKER_FL, SPEAKER_FR}) {
            m[s][2] = 0.5f * v[SPEAKER_C];
            m[s][3] = 0.5f * v[SPEAKER_LFE];
        }
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_FL][4] = 0.5f * v[SPEAKER_BL];
        m[SPEAKER_FR][5] = 0.5f * v[SPEAKER_BR];
        return true;
    case 4:
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_FL][2] = 0.5f * v[SPEAKER_BL];
        m[SPEAKER_FR][3] = 0.5f * v[SPEAKER_BR];
        return true;
    default:
        return false;
    }
}

bool Quad(const float* v, int32_t inputs, Full m) {
    switch (inputs) {
    case 1:
        m[SPEAKER_FL][0] = v[SPEAKER_FL] + v[SPEAKER_C];
        m[SPEAKER_FR][0] = v[SPEAKER_FR] + v[SPEAKER_C];
        m[SPEAKER_BL][0] = v[SPEAKER_BL];
        m[SPEAKER_BR][0] = v[SPEAKER_BR];
        return true;
    case 2:
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_BL][0] = v[SPEAKER_BL];
        m[SPEAKER_BR][1] = v[SPEAKER_BR];
        return true;
    case 4:
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_BL][2] = 0.5f * v[SPEAKER_BL];
        m[SPEAKER_BR][3] = 0.5f * v[SPEAKER_BR];
        return true;
    case 8:
        m[SPEAKER_FL][6] = m[SPEAKER_BL][6] = 0.5f * v[SPEAKER_SL];
        m[SPEAKER_FR][7] = m[SPEAKER_BR][7] = 0.5f * v[SPEAKER_SR];
        [[fallthrough]];
    case 6:
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_FL][2] = m[SPEAKER_FR][2] = 0.5f * v[SPEAKER_C];
        for (int32_t s : {SPEAKER_FL, SPEAKER_FR, SPEAKER_BL, SPEAKER_BR})
            m[s][3] = 0.25f * v[SPEAKER_LFE];
        m[SPEAKER_BL][4] = v[SPEAKER_BL];
        m[SPEAKER_BR][5] = v[SPEAKER_BR];
        return true;
    default:
        return false;
    }
}

// Modes 4, 5 and 6: five speakers, 5.1 and 7.1.
bool Surround(const float* v, int32_t mode, int32_t inputs, Full m) {
    switch (inputs) {
    case 1:
        for (int32_t s = 0; s < SPEAKER_MIX_LEVELS; ++s)
            m[s][0] = v[s];
        return true;
    case 2:
    case 4: {
        const int32_t back = inputs == 4 ? 2 : 0;
        const float backScale = inputs == 4 && mode == 6 ? 0.5f : 1.0f;
        const float sideScale = inputs == 4 ? 0.5f : 1.0f;
        m[SPEAKER_FL][0] = v[SPEAKER_FL];
        m[SPEAKER_FR][1] = v[SPEAKER_FR];
        m[SPEAKER_C][0] = m[SPEAKER_C][1] = 0.5f * v[SPEAKER_C];
        m[SPEAKER_LFE][0] = m[SPEAKER_LFE][1] = 0.5f * v[SPEAKER_LFE];
        m[SPEAKER_BL][back] = backScale * v[SPEAKER_BL];
        m[SPEAKER_BR][back + 1] = backScale * v[SPEAKER_BR];
        m[SPEAKER_SL][back] = sideScale * v[SPEAKER_SL];
        m[SPEAKER_SR][back + 1] = sideScale * v[SPEAKER_SR];
        return true;
    }
    case 6:
        for (int32_t s = 0; s < 6; ++s)
            m[s][s] = v[s];
        if (mode == 6) {
            m[SPEAKER_SL][0] = m[SPEAKER_SL][4] = 0.5f * v[SPEAKER_SL];
            m[SPEAKER_SR][1] = m[SPEAKER_SR][5] = 0.5f * v[SPEAKER_SR];
        }
        return true;
    case 8:
        for (int32_t s = 0; s < (mode == 6 ? 8 : 6); ++s)
            m[s][s] = v[s];
        if (mode != 6) {
            m[SPEAKER_FL][6] = m[SPEAKER_BL][6] = 0.5f * v[SPEAKER_SL];
            m[SPEAKER_FR][7] = m[SPEAKER_BR][7] = 0.5f * v[SPEAKER_SR];
        }
        return true;
    default:
        return false;
    }
}

// Two-channel matrix surround works on squared levels.
bool MatrixSurround(const float* v, int32_t inputs, Full m) {
    float q[SPEAKER_MIX_LEVELS];
    for (int32_t s = 0; s < SPEAKER_MIX_LEVELS; ++s)
        q[s] = v[s] * v[s];
    switch (inputs) {
    case 1:
        m[SPEAKER_FL][0] = q[SPEAKER_FL] + 0.707f * q[SPEAKER_C] - 0.872f * q[SPEAKER_BL] - 0.49f * q[SPEAKER_BR];
        m[SPEAKER_FR][0] = q[SPEAKER_FR] + 0.707f * q[SPEAKER_C] + 0.49f * q[SPEAKER_BL] + 0.872f * q[SPEAKER_BR];
        return true;
    case 2:
        m[SPEAKER_FL][0] = q[SPEAKER_FL] + 0.707f * q[SPEAKER_C] - 0.872f * q[SPEAKER_BL];
        m[SPEAKER_FL][1] = 0.707f * q[SPEAKER_C] - 0.49f * q[SPEAKER_BR];
        m[SPEAKER_FR][0] = 0.707f * q[SPEAKER_C] + 0.49f * q[SPEAKER_BL];
        m[SPEAKER_FR][1] = q[SPEAKER_FR] + 0.707f * q[SPEAKER_C] + 0.872f * q[SPEAKER_BR];
        return true;
    case 4:
        m[SPEAKER_FL][0] = q[SPEAKER_FL];
        m[SPEAKER_FR][1] = q[SPEAKER_FR];
        m[SPEAKER_FL][2] = 0.5f * q[SPEAKER_BL];
        m[SPEAKER_FR][3] = 0.5f * q[SPEAKER_BR];
        return true;
    case 6:
        m[SPEAKER_FL][0] = q[SPEAKER_FL];
        m[SPEAKER_FR][1] = q[SPEAKER_FR];
        m[SPEAKER_FL][2] = m[SPEAKER_FR][2] = 0.5f * q[SPEAKER_C];
        m[SPEAKER_FL][3] = m[SPEAKER_FR][3] = 0.5f * v[SPEAKER_LFE];
        m[SPEAKER_FL][4] = q[SPEAKER_BL];
        m[SPEAKER_FR][5] = q[SPEAKER_BR];
        return true;
    default:
        return false;
    }
}

}  // namespace

const int8_t* SpeakerMixRows(int32_t speakerMode) {
    return speakerMode >= 0 && speakerMode < 8 ? kModeSpeakers[speakerMode] : kModeSpeakers[0];
}

TonalResult SpeakerMixMatrix(const float levels[SPEAKER_MIX_LEVELS], int32_t mode, int32_t inputs, int32_t maskKind,
                             float* matrix, int32_t* rows, int32_t* columns) {
    Full m;
    memset(m, 0, sizeof(m));
    bool made = false;
    if (inputs >= 1 && inputs <= SPEAKER_MIX_MAX_INPUTS && mode >= 1 && mode <= 7) {
        if (mode == 1) {
            made = Mono(levels, inputs, m);
        } else if (maskKind == SPEAKER_MASK_CENTRE) {
            for (int32_t c = 0; c < inputs; ++c) {
                if (mode == 4 || mode == 5 || mode == 6)
                    m[SPEAKER_C][c] = levels[SPEAKER_C];
                else
                    m[SPEAKER_FL][c] = m[SPEAKER_FR][c] = levels[SPEAKER_C] * 0.707f;
            }
            made = true;
        } else if (maskKind == SPEAKER_MASK_PAIRS || inputs > 8) {
            for (int32_t c = 0; c < inputs; ++c)
                m[c & 1][c] = levels[c & 1];
            made = true;
        } else if (mode == 2) {
            made = Stereo(levels, inputs, m);
        } else if (mode == 3) {
            made = Quad(levels, inputs, m);
        } else if (mode == 7) {
            made = MatrixSurround(levels, inputs, m);
        } else {
            made = Surround(levels, mode, inputs, m);
        }
    }
    int32_t rowCount = 0;
    if (made) {
        for (const int8_t* s = SpeakerMixRows(mode); *s >= 0; ++s, ++rowCount)
            memcpy(matrix + rowCount * inputs, m[*s], sizeof(float) * uint32_t(inputs));
    }
    if (rows)
        *rows = rowCount;
    *columns = made ? inputs : 0;
    return RESULT_OK;
}

}  // namespace tonal
