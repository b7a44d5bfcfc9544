// The skill bar: eight slots in a grid that follows the bar's shape, the
// border art of its lock state and docking edge, and the agent it shows.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdraw.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmskill.h"

namespace {

// Masks the bar's own styles for the slots: the border and single row bits stay with the bar.
const unsigned SLOT_STYLES = SKILL_SLOT_STYLE_ALWAYS_TIP | SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON | SKILL_SLOT_STYLE_USABLE;
// Both values lie one past the last valid index of BORDERS. Create replaces them before it sends
// the first mode, and Build asserts that they are gone.
const unsigned EDGE_NONE = 4, TYPE_NONE = 2;
const int BORDER_TEX_OP = 7;
const uint32_t BORDER_LAYER_FLAGS = 26;

// The border art by lock type and edge: its file and outsets (left, bottom, right, top).
struct Border {
    unsigned file;
    float outsets[4];
};
// Opposite edges share one file and differ in the outsets: bottom has 11 below and 7 above, top
// has 7 below and 11 above, and left and right swap the same two numbers sideways.
const Border BORDERS[SKILL_BAR_MODE_TYPES][SKILL_BAR_MODE_EDGES] = {
    {{143021, {16, 11, 16, 7}}, {143022, {11, 16, 7, 16}}, {143022, {7, 16, 11, 16}}, {143021, {16, 7, 16, 11}}},
    {{143023, {16, 11, 16, 7}}, {143024, {11, 16, 7, 16}}, {143024, {7, 16, 11, 16}}, {143023, {16, 7, 16, 11}}},
};

// One per bar frame, held in the frame's parameter. Agent 0 means that no agent has been set yet.
struct Bar {
    FrameId frame;
    AgentId agent;
    uint32_t edge;
    uint32_t type;
};

Bar* Get(const FrameMsgHdr* hdr) {
    // Gives null before Create has stored the bar and after FRAME_MSG_DESTROY has cleared it, so
    // each handler tests the result.
    return hdr->param ? (Bar*)*hdr->param : nullptr;
}

// Tells each slot the mode and has the bar's content rebuilt, since Build picks the border art by
// the same two fields. Call it after any change of edge or type.
void SendMode(const Bar* b) {
    GmSkillBarMode mode = {b->edge, b->type};
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameSendMsg(FrameGetChild(b->frame, i), SKILL_SLOT_MSG_SET_MODE, &mode, nullptr);
    FrameInvalidateContent(b->frame);
}

void Create(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    // Placed in memory from the exe heap, so it has to be released with ExeHeapFree and not with
    // delete.
    Bar* b = new (ExeHeapAlloc(sizeof(Bar), 0, __FILE__, __LINE__)) Bar{hdr->frameId, 0, EDGE_NONE, TYPE_NONE};
    *hdr->param = (uintptr_t)b;
    // The index is both the slot's child code and its creation parameter; the other functions find
    // slot i by that code.
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameCreate(b->frame, hdr->styles & SLOT_STYLES, i, GmSkillSlotProc, i);
    // The lock type is read from the map once, here; later messages change only the edge.
    b->type = MissionCliGetMap() == MISSION_MAP_OUTPOST ? 1 : 0;
    b->edge = 0;
    SendMode(b);
    FrameRegisterBroadcast(b->frame, UI_MSG_SKILL_BAR);
}

void AdoptControlled(Bar* b, unsigned styles);

void SetAgent(Bar* b, AgentId agent) {
    // Setting the same agent again sends nothing to the slots.
    if (b->agent == agent)
        return;
    b->agent = agent;
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameSendMsg(FrameGetChild(b->frame, i), SKILL_SLOT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
}

void Build(const Bar* b, unsigned styles, const FrameMsgBuildContent& build) {
    if (!(styles & SKILL_BAR_STYLE_BORDER) || !(build.invalidLayers & 1))
        return;
    ASSERT(b->type < SKILL_BAR_MODE_TYPES && b->edge < SKILL_BAR_MODE_EDGES);
    const Border& border = BORDERS[b->type][b->edge];
    // The outsets are counted in pixels and the frame in its own units: at a pixel size of 0.5, an
    // outset of 16 widens the rectangle by 8.
    const float px = FrameGetPixelSize();
    const FrameRect r = {build.frame.x0 - border.outsets[0] * px, build.frame.y0 - border.outsets[1] * px,
                         build.frame.x1 + border.outsets[2] * px, build.frame.y1 + border.outsets[3] * px};
    FrameAddArtBorderThirds(b->frame, r, UiArtPath(border.file).path, {64, 64}, BORDER_TEX_OP, BORDER_LAYER_FLAGS, 0);
}

// Fills the grid row by row from the top left. With four columns of size 50 in a height of 100,
// slot 0 gets (0, 50) and slot 5 gets (50, 0).
void Layout(const Bar* b, unsigned styles, const FrameMsgLayout& layout) {
    const GmSkillBarGrid grid =
        GmSkillBarGetGrid(layout.clientWidth, layout.clientHeight, (styles & SKILL_BAR_STYLE_SINGLE_ROW) != 0);
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        const float x = (float)(i % grid.columns) * grid.size;
        // y grows upward and a slot is placed by its lower edge, which is why the row number is
        // raised by one.
        const float y = layout.clientHeight - (float)(i / grid.columns + 1) * grid.size;
        FrameSetRect(FrameGetChild(b->frame, i), {x, y}, {grid.size, grid.size});
    }
}

void AdoptControlled(Bar* b, unsigned styles) {
    // An agent set explicitly is never replaced here, and a bar without the usable style waits for
    // SKILL_BAR_MSG_SET_AGENT.
    if (!b->agent && (styles & SKILL_SLOT_STYLE_USABLE))
        SetAgent(b, CharCliAgentGetControlled());
}

}  // namespace

GmSkillBarGrid GmSkillBarGetGrid(float width, float height, bool singleRow) {
    // Written as a negation so that a height that is not a number is caught along with zero and
    // negative ones, before the division below.
    if (!(height > 0))
        return {8, 1, 0};
    if (singleRow)
        return {8, 1, height < width / 8 ? height : width / 8};
    const float aspect = width / height;
    unsigned columns = 1;
    float best = INFINITY;
    for (unsigned c : {1u, 2u, 4u, 8u}) {
        // c columns leave 8 / c rows, so the grid's aspect is c * c / 8: 0.125, 0.5, 2 or 8. A bar
        // of 400 x 100 has aspect 4, the nearest is 2, and it gets four columns. On a tie the
        // smaller column count stays.
        const float distance = std::fabs((float)(c * c) / 8 - aspect);
        if (distance < best) {
            best = distance;
            columns = c;
        }
    }
    const unsigned rows = 8 / columns;
    // The tighter direction decides, so the squares fit both ways: 400 x 100 with 4 x 2 slots
    // gives min(50, 100) = 50.
    const float size = height / (float)rows < width / (float)columns ? height / (float)rows : width / (float)columns;
    return {columns, rows, size};
}

// Compares the bar's centre with the parent's. Only a bar taller than wide docks to a side; a
// square one counts as wide. A centre exactly in the middle gives left or bottom.
unsigned GmSkillBarEdge(FrameVec2 position, FrameVec2 size, FrameVec2 parentSize) {
    if (size.y > size.x)
        return position.x + size.x / 2 > parentSize.x / 2 ? 2 : 1;
    return position.y + size.y / 2 > parentSize.y / 2 ? 3 : 0;
}

int GmSkillBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Create(hdr);
        if (Bar* b = Get(hdr))
            AdoptControlled(b, hdr->styles);
        break;
    case FRAME_MSG_DESTROY:
        if (Bar* b = Get(hdr)) {
            ExeHeapFree(b);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Bar* b = Get(hdr))
            Build(b, hdr->styles, *(const FrameMsgBuildContent*)p1);
        return 0;
    case FRAME_MSG_MOVED:
        if (Bar* b = Get(hdr)) {
            const FrameMsgMoved& moved = *(const FrameMsgMoved*)p1;
            const unsigned edge = GmSkillBarEdge(moved.position, moved.size, moved.parentSize);
            // The mode is sent only when the edge really changes, so dragging along one edge does
            // not redraw the border at each move.
            if (edge != b->edge) {
                b->edge = edge;
                SendMode(b);
            }
        }
        break;
    case FRAME_MSG_LAYOUT:
        if (const Bar* b = Get(hdr))
            Layout(b, hdr->styles, *(const FrameMsgLayout*)p1);
        return 0;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Uses the same grid as Layout, so the answer fits the slots closely: 400 x 100 is
        // answered with 200 x 100, and laying that out again gives the same 4 x 2 grid.
        const GmSkillBarGrid grid =
            GmSkillBarGetGrid(m.innerWidth, m.innerHeight, (hdr->styles & SKILL_BAR_STYLE_SINGLE_ROW) != 0);
        *m.result = {(float)grid.columns * grid.size, (float)grid.rows * grid.size};
        return 0;
    }
    case SKILL_BAR_MSG_GET_SLOT_SIZE: {
        ASSERT(p2);
        // Layout gives all slots one size, so slot 0 speaks for the rest.
        FrameGetGeometry(FrameGetChild(hdr->frameId, 0), nullptr, (FrameVec2*)p2, nullptr, nullptr);
        return 0;
    }
    case SKILL_BAR_MSG_SET_AGENT:
        if (Bar* b = Get(hdr))
            SetAgent(b, (AgentId)(uintptr_t)p1);
        return 0;
    case UI_MSG_SKILL_BAR:
        // A usable bar without an agent takes the controlled character's
        // once the server names its bar.
        if (Bar* b = Get(hdr))
            AdoptControlled(b, hdr->styles);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
