// The hero flags on the world map window: the flag for all heroes and one
// for each of the first three heroes, drawn where the services confirmed
// them, 32 frame units at every zoom; a flag near a visible map marker takes
// the sheet's second row.
#pragma once

#include <cstdint>

#include "engine/gr/grmodel.h"
#include "qm/ui/game/map/gmmaplayer.h"

const unsigned GM_MAP_FLAGS = 4;
// Within this many game units of a visible marker a flag stands "near" it.
const float GM_MAP_FLAG_NEAR = 384;

class CMapFlagLayer : public CMapLayer {
public:
    explicit CMapFlagLayer(CMapCamera* camera);
    ~CMapFlagLayer() override;
    void OnBroadcast(unsigned id, const void* data) override;
    void OnZoomChanged() override;
    void Render() override;

    // A point of the current map in game units; (+inf, +inf) takes the flag down.
    void SetFlag(unsigned flag, float x, float y);
    bool IsShown(unsigned flag) const;
    bool IsNear(unsigned flag) const { return m_flags[flag].near; }
    float X(unsigned flag) const { return m_flags[flag].x; }
    float Y(unsigned flag) const { return m_flags[flag].y; }

private:
    struct Flag {
        HGrModel model = nullptr;
        float x, y;
        bool near = false;
    };
    CMapCamera* m_camera;
    Flag m_flags[GM_MAP_FLAGS];

    void Build(unsigned flag);
    void Place(unsigned flag);
};
