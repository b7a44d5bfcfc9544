// The chunk images of the view's window: asked for as the window covers them,
// built one a step as their files arrive, faded in, and dropped a while after
// the window has left them.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/map/gmmapint.h"

void CMapChunkCache::Init(unsigned world, uint32_t chunkCX, uint32_t chunkCY, CMapChunkIo* io) {
    m_materialFlags = 1;
    m_world = world;
    m_chunks[0] = chunkCX, m_chunks[1] = chunkCY;
    m_io = io;
}

void CMapChunkCache::Destroy() {
    while (!m_table.empty())
        Delete(m_table.begin()->second);
    m_pending.clear();
    m_fading.clear();
}

void CMapChunkCache::Delete(MapChunk* chunk) {
    if (chunk->file)
        m_io->CloseFile(chunk->file);
    if (chunk->model)
        m_io->CloseModel(chunk->model);
    for (std::vector<MapChunk*>* list : {&m_pending, &m_fading})
        list->erase(std::remove(list->begin(), list->end(), chunk), list->end());
    m_table.erase({chunk->column, chunk->row});
    delete chunk;
}

const MapChunk* CMapChunkCache::Find(uint32_t column, uint32_t row) const {
    const auto it = m_table.find({column, row});
    return it == m_table.end() ? nullptr : it->second;
}

void CMapChunkCache::RequestChunks(int64_t column, int64_t row, unsigned columns, unsigned rows, float now) {
    for (int64_t r = row; r < row + rows; ++r)
        for (int64_t c = column; c < column + columns; ++c) {
            if (c < 0 || r < 0 || c >= m_chunks[0] || r >= m_chunks[1])
                continue;
            const std::pair<uint32_t, uint32_t> key = {(uint32_t)c, (uint32_t)r};
            auto it = m_table.find(key);
            if (it == m_table.end()) {
                if (!m_materialFlags)
                    continue;
                MapChunk* chunk = new MapChunk{key.first, key.second, FADE, nullptr, now, nullptr};
                it = m_table.emplace(key, chunk).first;
                // A chunk the world has no file for stays without one, so it is
                // not asked for again while it is in use.
                chunk->file = m_io->Open(m_world, key.first, key.second);
                if (chunk->file)
                    m_pending.push_back(chunk);
            }
            it->second->lastUsed = now;
        }
}

bool CMapChunkCache::BuildChunkModel(MapChunk* chunk) {
    ASSERT_TEXT(chunk->file, "chunk->file");
    ASSERT_TEXT(!chunk->model, "!chunk->model");
    if (!m_materialFlags || !m_io->IsLoaded(chunk->file))
        return false;
    bool refused = false;
    const bool decoded = m_io->Build(chunk, m_materialFlags & 1, &refused);
    if (refused)
        m_materialFlags = 0;
    else if (decoded && (m_materialFlags & 1))
        m_materialFlags = 2;
    if (!decoded) {
        m_io->CloseFile(chunk->file);
        chunk->file = nullptr;
    }
    return true;
}

void CMapChunkCache::Update(float elapsed) {
    // At most one chunk is finished a step, so streaming costs one image a frame.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        MapChunk* chunk = *it;
        if (!BuildChunkModel(chunk))
            continue;
        m_pending.erase(it);
        if (chunk->model)
            m_fading.push_back(chunk);
        break;
    }
    for (auto it = m_fading.begin(); it != m_fading.end();) {
        (*it)->fade -= elapsed;
        it = (*it)->fade <= 0 ? m_fading.erase(it) : it + 1;
    }
}

void CMapChunkCache::Evict(float now) {
    std::vector<MapChunk*> old;
    for (const auto& [key, chunk] : m_table)
        if (now - chunk->lastUsed >= KEEP)
            old.push_back(chunk);
    for (MapChunk* chunk : old)
        Delete(chunk);
}

void CMapChunkCache::UpdateExplored(const float rect[4]) {
    const GmMapRange r = GmMapExploredChunks(rect);
    for (const auto& [key, chunk] : m_table)
        if (chunk->model && key.first >= r.x0 && key.first < r.x1 && key.second >= r.y0 && key.second < r.y1)
            m_io->Reshape(chunk);
}
