// The map markers of the current map on the world map window: each marker's
// icon in a cell of a page of 16 (a 128 x 128 texture), one geoset a page,
// invisible where the map is not explored; the hovered marker's tip, and the
// marker the agent view is focused on highlighted.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/game/map/gmmaplayer.h"

const unsigned GM_MAP_MARKER_PAGE_CELLS = 16;
// Slots are never given back: a server naming ever new markers stops getting
// pages here (its markers after this many are dropped with a log line).
const unsigned GM_MAP_MARKER_SLOTS_MAX = 1024;

class CMapMarkerLayer : public CMapLayer {
public:
    CMapMarkerLayer(CMapCamera* camera, FrameId frame);
    ~CMapMarkerLayer() override;
    void Update(float seconds) override;
    bool OnMouseDown(const void* mouse) override;
    void OnMouseMove(const void* mouse) override;
    void OnBroadcast(unsigned id, const void* data) override;
    void OnZoomChanged() override;
    void Render() override;

    // The visible marker nearest a normalized point of the frame, within 13
    // frame units; 0 when none.
    uint32_t FindMarker(float a, float b) const;
    void UpdateMarker(uint32_t id);
    unsigned PageCount() const { return (unsigned)m_pages.size(); }
    unsigned SlotCount() const { return m_nextSlot; }
    unsigned Submodels() const { return m_modelPages; }
    bool IsShown(uint32_t id) const;
    uint32_t Hovered() const { return m_hovered; }

private:
    struct Entry {
        uint32_t slot;
        bool visible;
    };
    struct Page {
        HGrGeoset geoset;
        HGrMaterial material;
        HGrTexture texture;
    };
    CMapCamera* m_camera;
    FrameId m_frame;
    // By marker id: the server's ids are not indices.
    std::unordered_map<uint32_t, Entry> m_slots;
    std::vector<uint32_t> m_slotIds;  // the marker of each slot
    HGrModel m_model = nullptr;
    unsigned m_modelPages = 0;
    bool m_pagesAdded = false;
    uint32_t m_nextSlot = 0;
    std::vector<Page> m_pages;
    HGrModel m_highlight = nullptr;
    uint32_t m_hovered = 0;

    void CloseGeoset(uint32_t slot);
    void DrawIcon(uint32_t slot, const CharCliMarker& marker);
    void BuildPage(unsigned page);
};
