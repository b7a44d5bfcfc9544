// The agent layer: the dots rebuilt in one dynamic geometry every render
// step, in the categories' order.
#include "qm/ui/game/mapwindow/gmmapagent.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/compass/compassgroups.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/mapwindow/gmmapwindow.h"

namespace {

const unsigned DOTS_FILE = 50465, RING_FILE = 50466;
const unsigned OVER_PASS = 6;
const uint32_t LAYER = 402;
// DOT is half a dot's width, so a dot is 14 across at zoom 1. DOT_BOTTOM is the texture's v at the
// dot's lower edge.
const float DOT = 7, DOT_BOTTOM = 0.484375f;
const uint32_t RING_COLOUR = 0xffffff00;
const float TIP_OFFSET = 32;
const unsigned TIP_ANCHOR = 10;

}  // namespace

// Writes the corners in the order top left, top right, bottom left, bottom right, in model space
// with y up. Dividing by the zoom keeps the dot's size on screen constant: at zoom 2 the half
// width is 3.5 map units. The texture holds two dots side by side, and the second style takes the
// right half. The zoom must not be 0.
void GmMapAgentQuad(uint32_t c, unsigned flags, float x, float y, float zoom, GmMapAgentVertex out[4]) {
    if (flags & GM_MAP_AGENT_DIMMED)
        c = CompassDotColor(c, GM_MAP_AGENT_DIMMED);
    const float s = DOT / zoom, ua = flags & GM_MAP_AGENT_SECOND ? 0.5f : 0, ub = ua + 0.5f;
    out[0] = {x - s, y + s, 0, c, ua, 0};
    out[1] = {x + s, y + s, 0, c, ub, 0};
    out[2] = {x - s, y - s, 0, c, ua, DOT_BOTTOM};
    out[3] = {x + s, y - s, 0, c, ub, DOT_BOTTOM};
}

// Both kinds of click select. A single click also carries the flag that forbids interaction, which
// a double click leaves out.
uint32_t GmMapAgentSelectFlags(bool doubleClick) {
    return doubleClick ? UiMsgGameSelect::FLAG_DBL_CLICK | UiMsgGameSelect::FLAG_DUE_TO_CLICK
                       : UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT;
}

// Without an initialized frame system nothing is created. The handles may also stay null when a
// material fails to load, so the other methods test them before use.
CMapAgentLayer::CMapAgentLayer(CMapCamera* camera, FrameId frame) : m_camera(camera), m_frame(frame) {
    if (!FrameIsInitialized())
        return;
    m_dots = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 0);
    HGrMaterial dots = GmMapFileMaterial(DOTS_FILE, GR_TEXTURE_NO_MIPMAPS, LAYER);
    if (m_dots && dots) {
        const HGrGeometry geometry = GrGeometry(m_dots);
        m_model = GrModelCreate(1, &geometry, &dots, nullptr, nullptr);
    }
    if (dots)
        GrMaterialClose(dots);
    HGrMaterial ring = GmMapFileMaterial(RING_FILE, GR_TEXTURE_NO_MIPMAPS, LAYER);
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    if (ring) {
        m_highlight = GrBuildQuadModel(unit, 0, GR_BUILD_TEX_UNIT, ring);
        GrMaterialClose(ring);
    }
    for (HGrModel m : {m_model, m_highlight})
        if (m) {
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetWorldTransform(m, 0);
            GrModelSetRenderPass(m, OVER_PASS);
        }
    // Colour 0 hides the ring until Update finds the focus agent among the dots.
    if (m_highlight)
        GrModelSetColor(m_highlight, 0);
}

// The tip belongs to the frame, not to the layer, so it has to be taken down here or it would stay
// up.
CMapAgentLayer::~CMapAgentLayer() {
    if (m_hovered)
        FrameClearTip(m_frame);
    for (HGrModel m : {m_model, m_highlight})
        if (m)
            GrModelClose(m);
    if (m_dots)
        GrDynasetClose(m_dots);
}

// Fills three parallel arrays, where index i is the same agent in each, then writes one quad per
// entry. FindAgent and Render work from these arrays, so they show the state of the last Update.
// Later groups come later in the buffer and draw over earlier ones.
void CMapAgentLayer::Update(float) {
    m_ids.clear(), m_positions.clear(), m_flags.clear();
    for (const CompassGroup& group : COMPASS_GROUP) {
        m_scratch.SetCount(0);
        AvForEachAgent(group.filter, &m_scratch);
        for (const AgentId agent : m_scratch) {
            // Agents that do not validate are left out before their position is asked for.
            if (!AvValidate(agent))
                continue;
            Coord3f p;
            AvGetPosition(&p, agent);
            const GmMapPoint m = GmMapPointToWorld(m_camera->MapRect(), p.x, p.y);
            m_ids.push_back(agent);
            // Map y grows downward and model y upward, hence the sign. FindAgent must allow for it
            // when it compares with map points.
            m_positions.push_back({m.x, -m.y});
            m_flags.push_back(group.style);
        }
    }
    // This comes after the arrays are filled, so agents can still be found under the mouse without
    // any geometry.
    if (!m_dots)
        return;
    const unsigned n = (unsigned)m_ids.size();
    const float zoom = m_camera->GetZoom();
    const AgentId focus = AvGetFocusAgent();
    if (m_highlight)
        GrModelSetColor(m_highlight, 0);
    // The bounds start inside out, so the first position sets both ends.
    Coord3f lo = {INFINITY, INFINITY, 0}, hi = {-INFINITY, -INFINITY, 0};
    // With no agents nothing is locked, and the old vertices stay in the buffer. Render relies on
    // the empty id list to avoid drawing them.
    GmMapAgentVertex* v = n ? (GmMapAgentVertex*)GrDynasetLockVertices(m_dots, 4 * n) : nullptr;
    for (unsigned i = 0; v && i < n; ++i) {
        const GmMapPoint& p = m_positions[i];
        GmMapAgentQuad(AvGetAgentColor(m_ids[i], 0), m_flags[i], p.x, p.y, zoom, v + 4 * i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        if (m_ids[i] == focus && m_highlight) {
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrTransformTranslate(GR_TRANSFORM_WORLD, {p.x, p.y, 0});
            // The ring is a quad of side 1, so the scale is its width: 21 / zoom around a dot of
            // 14 / zoom.
            GrTransformScaleUniform(GR_TRANSFORM_WORLD, 3 * DOT / zoom);
            GrModelSetWorldTransform(m_highlight, 0);
            GrModelSetColor(m_highlight, RING_COLOUR);
        }
    }
    if (!v)
        return;
    GrDynasetUnlockVertices(m_dots, lo, hi);
    uint16_t* index = GrDynasetLockIndices(m_dots, 6 * n);
    // Two triangles per dot share the edge between corners 1 and 2; the second dot gets 4, 5, 6,
    // 6, 5, 7. Indices have 16 bits, which covers 16384 dots.
    for (unsigned i = 0; index && i < n; ++i)
        for (unsigned k = 0; k < 6; ++k)
            index[6 * i + k] = (uint16_t)(4 * i + (unsigned)"\0\1\2\2\1\3"[k]);
    GrDynasetUnlockIndices(m_dots);
}

// Takes frame coordinates and returns the nearest agent closer than a dot's half width, or 0. The
// comparison is strict, so of two agents at the same distance the earlier in the list wins.
AgentId CMapAgentLayer::FindAgent(float a, float b) const {
    const GmMapPoint q = m_camera->FrameToMap(a, b);
    const float reach = DOT / m_camera->GetZoom();
    float best = reach * reach;
    AgentId found = 0;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        // The stored y is already negated, so adding q.y gives the difference.
        const float dx = m_positions[i].x - q.x, dy = m_positions[i].y + q.y, d = dx * dx + dy * dy;
        // An agent may have gone since the last Update, so it is validated again.
        if (d < best && AvValidate(m_ids[i]))
            best = d, found = m_ids[i];
    }
    return found;
}

// Returns false when no dot is hit, which tells the caller that the click was not used.
bool CMapAgentLayer::OnMouseDown(const void* mouse) {
    const FrameMsgMouse& m = *(const FrameMsgMouse*)mouse;
    const AgentId agent = FindAgent(m.x, m.y);
    if (!agent)
        return false;
    UiMsgGameSelect select = {GmMapAgentSelectFlags(m.doubleClick & 1), agent};
    FrameBroadcast(UI_MSG_GAME_SELECT, &select, 0);
    LogPrintf(LOG_INFO, "MapWindow: agent %u selected", agent);
    return true;
}

void CMapAgentLayer::OnMouseMove(const void* mouse) {
    const FrameMsgMouse& m = *(const FrameMsgMouse*)mouse;
    const AgentId agent = FindAgent(m.x, m.y);
    // While the mouse stays on one agent the tip is neither rebuilt nor moved.
    if (agent == m_hovered)
        return;
    const wchar_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
    if (name && *name) {
        m_hovered = agent;
        // A player's name is shown as it is, never read as markup.
        const wchar_t* text = TextEncodeLiteral(name);
        // The size is in bytes and includes the terminating zero.
        FrameSetTip(m_frame, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
        const float w = m_camera->VisibleSize()[0], h = m_camera->VisibleSize()[1];
        // Turns -1 to 1 into 0 to w across and -h to 0 upward. In a 400 by 300 view the centre
        // becomes (200, -150), and the offset makes it (232, -182), to the right of the pointer
        // and below it.
        FrameUpdateTip(m_frame, TIP_ANCHOR, TIP_ANCHOR,
                       {(m.x + 1) / 2 * w + TIP_OFFSET, (m.y + 1) / 2 * h - h - TIP_OFFSET});
    } else if (m_hovered) {
        m_hovered = 0;
        FrameClearTip(m_frame);
    }
}

void CMapAgentLayer::Render() {
    if (!m_model || m_ids.empty())
        return;
    m_camera->ApplyTransforms();
    GrModelSetCamera(m_model);
    GrDeviceRender(nullptr, 1, &m_model, 0);
    // Drawn after the dots so that the ring lies over them.
    if (m_highlight) {
        GrModelSetCamera(m_highlight);
        GrDeviceRender(nullptr, 1, &m_highlight, 0);
    }
}
