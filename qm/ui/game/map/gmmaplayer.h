// The layers of the world map window, drawn in list order over one camera:
// the map view (the world map around the current map) or, in whole-map
// mode, the mission's own full-map image cut into 256 x 256 blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gr/grmodel.h"
#include "qm/ui/game/map/gmmapcamera.h"
#include "qm/ui/game/map/gmmapview.h"

class CMapLayer {
public:
    virtual ~CMapLayer() = default;
    virtual void Update(float) {}
    virtual bool OnMouseDown(const void*) { return false; }
    virtual void OnMouseMove(const void*) {}
    virtual void OnBroadcast(unsigned, const void*) {}
    virtual void OnZoomChanged() {}
    virtual void Render() {}
    virtual void RenderOver() {}
};

// The explored square a notification rewrites around the player: 5000 game units.
const float GM_MAP_EXPLORED_REACH = 52.083332f;

class CMapViewLayer : public CMapLayer {
public:
    // trail: whether the mission shows the trail; io null reads the archive.
    CMapViewLayer(CMapCamera* camera, bool trail, CMapChunkIo* io = nullptr);
    ~CMapViewLayer() override;
    void Update(float seconds) override;
    void OnBroadcast(unsigned id, const void* data) override;
    void Render() override { m_view.Render(); }
    void RenderOver() override { m_view.RenderMarker(); }
    const CMapView& View() const { return m_view; }

private:
    CMapCamera* m_camera;
    CMapView m_view;
    void SetChallenge(int32_t id, float x, float y);
};

// The blocks of a DXT1 image (8 bytes a 4 x 4 block, rows of width / 4):
// block (column, row) of 256 x 256 texels, the rest of its 64 x 64 blocks zero.
struct GmMapImageBlocks {
    unsigned columns = 0, rows = 0;
    std::vector<std::vector<uint8_t>> blocks;  // row-major, 32768 bytes each
};
GmMapImageBlocks GmMapCutImage(const uint8_t* dxt1, unsigned width, unsigned height);

class CMapImageLayer : public CMapLayer {
public:
    // The mission's full-map image file (0 none).
    CMapImageLayer(CMapCamera* camera, uint32_t imageFile);
    ~CMapImageLayer() override;
    void Update(float seconds) override;
    void Render() override;
    bool HasImage() const { return m_image != nullptr; }
    unsigned EdgeBuilds() const { return m_edgeBuilds; }

private:
    CMapCamera* m_camera;
    HGrModel m_edge = nullptr, m_image = nullptr;
    float m_covered[4] = {};
    unsigned m_edgeBuilds = 0;
};
