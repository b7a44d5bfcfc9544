// The observed agents on the world map window while the client observes a
// match: every agent of interest a small dot of its colour (those of the
// first three categories dimmed, the fourth with the second dot image), the
// agent the observer follows ringed in yellow; the pointer over a dot shows
// the agent's name, a click selects it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "qm/ui/game/map/gmmaplayer.h"

struct GmMapAgentVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
const unsigned GM_MAP_AGENT_DIMMED = 1, GM_MAP_AGENT_SECOND = 2;
// An agent's dot, 7 frame units each way at the zoom, about (x, y) (y up).
void GmMapAgentQuad(uint32_t colour, unsigned flags, float x, float y, float zoom, GmMapAgentVertex out[4]);
// The select flags of a click on a dot: 3 for a double click, else 6.
uint32_t GmMapAgentSelectFlags(bool doubleClick);

class CMapAgentLayer : public CMapLayer {
public:
    CMapAgentLayer(CMapCamera* camera, FrameId frame);
    ~CMapAgentLayer() override;
    void Update(float seconds) override;
    bool OnMouseDown(const void* mouse) override;
    void OnMouseMove(const void* mouse) override;
    void Render() override;

    // The drawn agent nearest a normalized point of the frame within its dot; 0 when none.
    AgentId FindAgent(float a, float b) const;
    unsigned Count() const { return (unsigned)m_ids.size(); }

private:
    CMapCamera* m_camera;
    FrameId m_frame;
    std::vector<AgentId> m_ids;
    std::vector<GmMapPoint> m_positions;  // world-map points, y up, parallel to m_ids
    std::vector<unsigned> m_flags;        // the category flags of each
    TArray<AgentId> m_scratch;
    HGrDynaset m_dots = nullptr;
    HGrModel m_model = nullptr, m_highlight = nullptr;
    AgentId m_hovered = 0;
};
