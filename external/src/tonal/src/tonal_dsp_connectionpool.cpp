/*
 * Hands out DSPConnection records from preallocated blocks, so a take normally costs no more than
 * moving a list node. Each record has its own node, which sits on either the free or the used
 * list; take moves it one way and giveBack the other. When the free list runs dry, take fills an
 * unused block slot, and memory goes back to the heap only in destroy. create has to run first,
 * because it sets the sizes allocateBlock reads and the system whose commandQueueLock guards the
 * lists.
 */
#include "external/src/tonal/src/tonal_dsp_connection.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_connectionpool"

namespace tonal {

namespace {

// 244 bytes a record on the 32-bit build; wider pointers need more.
constexpr uint32_t RECORD = sizeof(DSPConnection) > 244 ? uint32_t(sizeof(DSPConnection)) : 244u;

}  // namespace

TonalResult DSPConnectionPool::create(SystemI* owner, int32_t count, int32_t rowCount, int32_t inputChannelCount) {
    // A connection holds at most 16 rows of at most 16 levels.
    if (count < 0 || rowCount < 1 || rowCount > DSP_MAX_LEVEL_ROWS || inputChannelCount < 0 ||
        inputChannelCount > DSP_MAX_LEVEL_ROWS)
        return RESULT_INVALID_PARAM;
    // The slots are cleared without freeing, so a pool that still holds blocks needs destroy
    // before another create.
    for (Block& block : blocks)
        block = {};
    rows = rowCount;
    inputChannels = inputChannelCount;
    // Rounds to a multiple of 128 strictly above count: 0 and 127 give 128, while 128 gives 256. A
    // block therefore never has zero records.
    perBlock = ((count + 128) / 128) * 128;
    used.init();
    used.owner = nullptr;
    free.init();
    free.owner = nullptr;
    system = owner;
    return allocateBlock(&blocks[0]);
}

TonalResult DSPConnectionPool::allocateBlock(Block* block) {
    const int32_t columns = rows > inputChannels ? rows : inputChannels;
    const int32_t height = rows > 2 ? rows : 2;
    block->raw = TONAL_CALLOC(uint32_t(perBlock) * RECORD + 16u);
    block->nodes = static_cast<TonalLink*>(TONAL_CALLOC(uint32_t(perBlock) * uint32_t(sizeof(TonalLink))));
    block->levelsRaw =
        static_cast<float*>(TONAL_CALLOC(uint32_t(perBlock) * uint32_t(columns) * uint32_t(height) * 3u * 4u));
    // No node has joined the free list yet, so a failed block offers no records.
    if (!block->raw || !block->nodes || !block->levelsRaw)
        return RESULT_MEMORY;
    block->levels = block->levelsRaw;
    // The 16 extra bytes leave room to round the start up to a 16-byte boundary; raw keeps the
    // address that must be freed.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(block->raw) + 15) & ~uintptr_t(15);
    block->connections = reinterpret_cast<DSPConnection*>(base);
    float* level = block->levels;
    for (int32_t k = 0; k < perBlock; ++k) {
        auto* connection = reinterpret_cast<DSPConnection*>(base + uintptr_t(k) * RECORD);
        connection->inputLink.init();
        connection->outputLink.init();
        connection->inputLink.owner = connection->outputLink.owner = connection;
        connection->rows = int16_t(rows);
        connection->columns = int16_t(columns);
        TonalLink* node = &block->nodes[k];
        node->owner = connection;
        free.append(node);
        connection->poolNode = node;
        // Each row takes three runs of columns floats. With 2 rows and 6 input channels, columns
        // is 6: target[0] starts at float 0, current[0] at 6, delta[0] at 12 and target[1] at 18.
        for (int32_t r = 0; r < DSP_MAX_LEVEL_ROWS; ++r) {
            if (r >= rows) {
                connection->target[r] = connection->current[r] = connection->delta[r] = nullptr;
                continue;
            }
            connection->target[r] = level;
            level += columns;
            connection->current[r] = level;
            level += columns;
            connection->delta[r] = level;
            level += columns;
        }
    }
    return RESULT_OK;
}

TonalResult DSPConnectionPool::take(DSPConnection** connection, bool lock) {
    if (!system)
        return RESULT_UNINITIALIZED;
    if (!connection)
        return RESULT_INVALID_PARAM;
    if (lock)
        TonalCritSectionEnter(system->commandQueueLock);
    TonalResult result = RESULT_OK;
    if (free.empty()) {
        Block* empty = nullptr;
        for (Block& block : blocks)
            if (!block.raw) {
                empty = &block;
                break;
            }
        // A slot counts as unused while its raw is null; with none left the pool cannot grow.
        result = empty ? allocateBlock(empty) : RESULT_INTERNAL;
    }
    if (result == RESULT_OK) {
        TonalLink* node = free.next;
        node->unlink();
        used.append(node);
        auto* made = static_cast<DSPConnection*>(node->owner);
        made->inputLink.owner = made->outputLink.owner = made;
        *connection = made;
    }
    if (lock)
        TonalCritSectionLeave(system->commandQueueLock);
    return result;
}

TonalResult DSPConnectionPool::giveBack(DSPConnection* connection, bool lock) {
    if (!connection)
        return RESULT_INVALID_PARAM;
    if (lock)
        TonalCritSectionEnter(system->commandQueueLock);
    connection->inputLink.unlink();
    connection->outputLink.unlink();
    connection->inputUnit = connection->outputUnit = nullptr;
    // poolNode leads straight to the list node, so no search of the used list is needed.
    connection->poolNode->unlink();
    free.append(connection->poolNode);
    if (lock)
        TonalCritSectionLeave(system->commandQueueLock);
    return RESULT_OK;
}

void DSPConnectionPool::destroy() {
    for (Block& block : blocks) {
        if (block.raw)
            TONAL_FREE(block.raw);
        if (block.levelsRaw)
            TONAL_FREE(block.levelsRaw);
        if (block.nodes)
            TONAL_FREE(block.nodes);
        block = {};
    }
    // The nodes lived in the freed blocks, so both list heads must forget them.
    used.init();
    free.init();
}

}  // namespace tonal
