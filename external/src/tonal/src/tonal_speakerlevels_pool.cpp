#include "external/src/tonal/src/tonal_speakerlevels_pool.h"

#include <cstring>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_speakerlevels_pool"

namespace tonal {

namespace {

// The row of each speaker 0..7 by speaker mode; -1 where the mode has no such speaker.
constexpr int8_t kRows[8][8] = {
    /* 0 raw */ {-1, -1, -1, -1, -1, -1, -1, -1},
    /* 1 mono */ {0, -1, -1, -1, -1, -1, -1, -1},
    /* 2 stereo */ {0, 1, -1, -1, -1, -1, -1, -1},
    /* 3 quad */ {0, 1, -1, -1, 2, 3, -1, -1},
    /* 4 surround */ {0, 1, 2, -1, 4, 5, -1, -1},
    /* 5 5.1 */ {0, 1, 2, 3, 4, 5, -1, -1},
    /* 6 7.1 */ {0, 1, 2, 3, 4, 5, 6, 7},
    /* 7 prologic */ {0, 1, 2, 3, 4, 5, -1, -1},
};

bool ModeHasTable(int32_t mode) {
    return mode >= SPEAKERMODE_MONO && mode <= SPEAKERMODE_PROLOGIC;
}

}  // namespace

int32_t SpeakerLevelRows(int32_t speakerMode, int32_t outputChannels) {
    int32_t rows = outputChannels;
    if (ModeHasTable(speakerMode))
        for (int8_t row : kRows[speakerMode])
            if (row + 1 > rows)
                rows = row + 1;
    return rows;
}

void SpeakerLevelsPool::tie(SystemI* owner) {
    system = owner;
    rows = SpeakerLevelRows(owner->speakerMode, owner->outputChannels);
    columns = owner->maxInputChannels;
}

TonalResult SpeakerLevelsPool::rowOf(int32_t speaker, int32_t* row) const {
    if (!system || speaker < 0)
        return RESULT_INVALID_POSITION;
    int32_t at = speaker;
    if (ModeHasTable(system->speakerMode))
        at = speaker < 8 ? kRows[system->speakerMode][speaker] : -1;
    if (at < 0 || at >= rows)
        return RESULT_INVALID_POSITION;
    *row = at;
    return RESULT_OK;
}

TonalResult SpeakerLevelsPool::take(float** block) {
    *block = nullptr;
    if (!system)
        return RESULT_UNINITIALIZED;
    if (!slots) {
        slotCount = system->numChannels;
        slots = static_cast<Slot*>(TONAL_CALLOC(uint32_t(slotCount) * uint32_t(sizeof(Slot))));
        if (!slots)
            return RESULT_MEMORY;
    }
    const uint32_t bytes = uint32_t(rows) * uint32_t(columns) * uint32_t(sizeof(float));
    Slot* empty = nullptr;
    for (int32_t i = 0; i < slotCount; ++i) {
        Slot& slot = slots[i];
        if (slot.block && !slot.inUse) {
            memset(slot.block, 0, bytes);
            slot.inUse = 1;
            *block = slot.block;
            return RESULT_OK;
        }
        if (!slot.block && !empty)
            empty = &slot;
    }
    if (!empty)
        return RESULT_MEMORY;
    empty->block = static_cast<float*>(TONAL_CALLOC(bytes));
    if (!empty->block)
        return RESULT_MEMORY;
    empty->inUse = 1;
    *block = empty->block;
    return RESULT_OK;
}

void SpeakerLevelsPool::giveBack(const float* block) {
    for (int32_t i = 0; i < slotCount; ++i)
        if (slots[i].block == block)
            slots[i].inUse = 0;
}

void SpeakerLevelsPool::release() {
    for (int32_t i = 0; i < slotCount; ++i)
        if (slots[i].block)
            TONAL_FREE(slots[i].block);
    if (slots)
        TONAL_FREE(slots);
    slots = nullptr;
    slotCount = 0;
    system = nullptr;
}

TonalResult SpeakerLevelsPool::setRow(float* block, int32_t row, const float* levels, int32_t count) {
    if (!block || !levels || row < 0 || row >= rows)
        return RESULT_INVALID_PARAM;
    if (count < 0 || count > columns)
        return RESULT_TOO_MANY_CHANNELS;
    float* at = block + row * columns;
    for (int32_t i = 0; i < count; ++i) {
        const float level = levels[i];
        at[i] = level > 1.0f ? 1.0f : (level >= 0.0f ? level : 0.0f);  // NaN gives 0
    }
    return RESULT_OK;
}

TonalResult SpeakerLevelsPool::getRow(const float* block, int32_t row, float* levels, int32_t count) const {
    if (!levels || count <= 0 || row < 0 || row >= rows)
        return RESULT_INVALID_PARAM;
    if (count > columns)
        return RESULT_TOO_MANY_CHANNELS;
    for (int32_t i = 0; i < count; ++i)
        levels[i] = block ? block[row * columns + i] : 0.0f;
    return RESULT_OK;
}

}  // namespace tonal
