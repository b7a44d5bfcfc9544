// The name over an agent, with its optional description below: plain text
// (a player's name is never read as markup), faded with the camera's
// distance, stacked by the avoidance pass.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"  // opacity
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

const unsigned CHILD_NAME = 0, CHILD_DESC = 1;
const float NAME_WIDTH = 400;
const float DESC_GAP = 5;
const int DARK_DEPTH = -3;
const unsigned AT_MSG_NAME_UPDATE = 0x1000001C;  // the game view forwards a name's update
const unsigned PREF_FLAG_NAMES_UNFADED = 60;     // names keep their full opacity at any distance

class CAtName : public CAtAvoid {
public:
    using CAtAvoid::CAtAvoid;
};

// Null and empty count alike as no text, so a record may carry either when there is no
// description.
bool HasText(const wchar_t* text) {
    return text && text[0];
}

void SetColour(FrameId text, uint32_t colour) {
    // A colour without alpha leaves the control's own.
    if (colour >> 24)
        FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, &colour, nullptr);
}

// Runs on creation and on every later update, so it must set each thing the record governs,
// including what a former record switched on. It changes the clickable flag without telling the
// frame, so both callers follow it with SetMouse.
void Apply(CAtName* name, const AvLabelMsg& msg) {
    const FrameId frame = name->m_frame;
    const FrameId nameText = FrameGetChild(frame, CHILD_NAME), desc = FrameGetChild(frame, CHILD_DESC);
    ASSERT_TEXT(nameText && desc, "name && desc");
    ASSERT_TEXT(msg.text, "create.name");
    CtlTextSetCodedText(nameText, msg.text);
    SetColour(nameText, msg.color);
    const bool described = HasText(msg.secondaryText);
    // The description's frame is kept and merely hidden. Its shown state is what Layout and
    // Measure test, so it has to be right before the frame is measured again.
    FrameShow(desc, described);
    if (described) {
        CtlTextSetCodedText(desc, msg.secondaryText);
        SetColour(desc, msg.secondaryColor);
    }
    FrameSetDepthLayer(frame, msg.priority);
    // Just the three flags that come from the record are rebuilt; hidden, over-head and marker
    // outlive an update. With flags 0x35 and a record of priority -3 with neither full nor full2,
    // 0x24 remains; priority -2 would give 0x26.
    const uint32_t keep = name->m_flags & ~(AT_FLAG_BACKGROUND | AT_FLAG_DARK | AT_FLAG_CLICKABLE);
    name->m_flags = keep | (msg.priority > DARK_DEPTH ? AT_FLAG_DARK : 0) | (msg.full ? AT_FLAG_BACKGROUND : 0) |
                    (msg.full2 ? AT_FLAG_CLICKABLE : 0);
}

// Works on the squared distance throughout, so no root is taken. An agent 2000 units from the eye
// gives 4000000, which is 0.375 of the fade range and an opacity of about 0.83.
void Fade(CAtName* name) {
    // Without a valid agent there is no position to measure from, and the opacity stays as last
    // set.
    if (!AvValidate(name->m_agent))
        return;
    Coord3f p;
    AvGetPosition(&p, name->m_agent);
    const Coord3f d = p - IAtView().eye;
    FrameSetOpacity(name->m_frame, AtNameOpacity(d.x * d.x + d.y * d.y + d.z * d.z));
}

// Unfaded, a name stays fully opaque and needs no tick; faded, it follows
// the camera's distance every tick, from now on.
void SetFading(CAtName* name, bool unfaded) {
    if (unfaded) {
        FrameUnregisterBroadcast(name->m_frame, FRAME_MSG_TICK);
        FrameSetOpacity(name->m_frame, 1);
    } else {
        FrameRegisterBroadcast(name->m_frame, FRAME_MSG_TICK);
        // Sets the opacity at once, so that the name does not wait for the next tick.
        Fade(name);
    }
}

CAtBase* Create(FrameId frame, const AvLabelMsg& msg) {
    CAtName* name = new CAtName(frame);
    name->m_agent = msg.agent;
    // Both children must exist before Apply, which asserts them and fills them with text.
    for (unsigned code : {CHILD_NAME, CHILD_DESC}) {
        const FrameId text = FrameCreate(frame, 0, code, CtlTextProc, 0);
        FrameSetMouseFlags(text, 0, (unsigned)-1);
    }
    Apply(name, msg);
    // The marker is the top bit of the character's flags, read as the sign. It is taken once,
    // here, and lasts because Apply keeps it.
    if ((int32_t)AvCharGetFlags(msg.agent) < 0)
        name->m_flags |= AT_FLAG_MARKER;
    // Over the head, so that the figure stays in sight under its name.
    name->m_flags |= AT_FLAG_OVER_HEAD;
    // The name starts hidden; Project shows it once its agent is in view.
    name->Hide();
    name->SetMouse();
    SetFading(name, PrefGetFlag(PREF_FLAG_NAMES_UNFADED) != 0);
    FrameRegisterBroadcast(frame, PREF_MSG_FLAG_CHANGED);
    return name;
}

// Heights run upwards from the bottom: the name sits at the top and the description fills what is
// left. In a client area 40 high, a name 14 high starts at 25 and the description gets 20.
void Layout(FrameId frame, const FrameMsgLayout& layout) {
    const FrameId name = FrameGetChild(frame, CHILD_NAME), desc = FrameGetChild(frame, CHILD_DESC);
    const float w = layout.clientWidth, h = layout.clientHeight;
    const FrameVec2 s = FrameMeasure(name, {w - 2 < NAME_WIDTH ? w - 2 : NAME_WIDTH, h - 1});
    FrameSetRect(name, {1, h - s.y - 1}, s);
    if (FrameIsShown(desc))
        FrameSetRect(desc, {1, 1}, {w - 2, h - s.y - 1 - DESC_GAP});
}

void Measure(FrameId frame, const FrameMsgMeasure& m) {
    const FrameId name = FrameGetChild(frame, CHILD_NAME), desc = FrameGetChild(frame, CHILD_DESC);
    ASSERT_TEXT(name && desc, "name && desc");
    // A width of zero or less, or one above the limit, is replaced by NAME_WIDTH.
    const FrameVec2 limit = {m.innerWidth > 0 && m.innerWidth < NAME_WIDTH ? m.innerWidth : NAME_WIDTH,
                             m.innerHeight};
    const FrameVec2 s0 = FrameMeasure(name, limit);
    const FrameVec2 s1 = FrameIsShown(desc) ? FrameMeasure(desc, limit) : FrameVec2{0, 0};
    // The margins mirror Layout's: one unit at either side, and one above the name. A name 14 high
    // over a description 20 high asks for 40, from which Layout gives the description its 20 back.
    // The two must change together.
    m.result->x = (s0.x > s1.x ? s0.x : s1.x) + 2;
    m.result->y = s0.y + s1.y + (s1.y != 0 ? DESC_GAP : 0) + 1;
}

}  // namespace

int AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (AtFrameLife<AvLabelMsg>(hdr, p1, Create))
        return 0;
    // The slot is filled only after Create has returned, and is zeroed on destroy, so the cases
    // below test for null before they use the object.
    CAtName* name = AtObject<CAtName>(hdr);
    if (AtBaseMouse(name, hdr, p1))
        return 0;
    switch (hdr->msgId) {
    case FRAME_MSG_LAYOUT: Layout(hdr->frameId, *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMsgMeasure*)p1); return 0;
    case FRAME_MSG_TICK:
        if (name)
            Fade(name);
        return 0;
    case PREF_MSG_FLAG_CHANGED: {
        const PrefMsg* msg = (const PrefMsg*)p1;
        // The broadcast tells of other preferences too; those are passed over.
        if (name && msg && msg->pref == PREF_FLAG_NAMES_UNFADED)
            SetFading(name, msg->datum != 0);
        return 0;
    }
    case AT_MSG_NAME_UPDATE:
        // The update names its agent, and a name takes only its own agent's.
        if (name && p1 && ((const AvLabelMsg*)p1)->agent == name->m_agent) {
            Apply(name, *(const AvLabelMsg*)p1);
            name->SetMouse();
            FrameInvalidateLayers(hdr->frameId, name->m_flags & AT_FLAG_MARKER ? 0x21 : 0x01);
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
