// The agent texts made, updated and removed on the agent views'
// notifications; agent ids come from the server, so one that cannot name a
// child is refused with a log line.
#include "qm/ui/game/gmviewtexts.h"

#include <cstddef>

#include "base/rtl/log.h"
#include "qm/agentview/avmsg.h"
#include "qm/ui/game/agenttext/agenttext.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewnotify.h"

namespace {

const unsigned AGENT_LIMIT = 0x1000000;
const unsigned NAME_STYLE = 0x100;
const int FLOATER_DEPTH = -7;
const unsigned NAME_UPDATE = 0x1000001C;  // to a name frame

// Zero and values from 0x1000000 up are refused; 0xFFFFFF is the last one accepted. The text in
// what only serves the log line.
bool Named(uint32_t agent, const char* what) {
    if (agent && agent < AGENT_LIMIT)
        return true;
    LogPrintf(LOG_ERROR, "Game view: %s for agent %u dropped", what, (unsigned)agent);
    return false;
}

}  // namespace

// The view hands its bubble record to the bubble frames as it is.
static_assert(sizeof(GmViewMonologue) == sizeof(AtMonologMsg) && offsetof(GmViewMonologue, text) == offsetof(AtMonologMsg, text) &&
              offsetof(GmViewMonologue, kind) == offsetof(AtMonologMsg, shorten));
// And its party tag record.
static_assert(sizeof(GmViewPartyTag) == sizeof(AtPartyMsg) && offsetof(GmViewPartyTag, word) == offsetof(AtPartyMsg, size) &&
              offsetof(GmViewPartyTag, color) == offsetof(AtPartyMsg, colour));

void GmViewTextsCreate(FrameId) {
    AtInit();
    // The two procs are registered under the ids by which the notifications ask for them when they
    // create bubbles and party tags.
    GmViewSetNotifyProc(GMVIEW_PROC_MONOLOGUE, AtMonologProc);
    GmViewSetNotifyProc(GMVIEW_PROC_PARTY_TAG, AtPartyProc);
}

void GmViewTextsDestroy() {
    AtShutdown();
}

// True means that the message belongs to the texts, even when its data was refused; false is
// returned only for an id not handled here. The caller cannot tell from the result whether a frame
// was made.
bool GmViewTextsMessage(FrameId view, unsigned msgId, void* data) {
    switch (msgId) {
    case AV_MSG_FLOATING_VALUE: {
        const AvFloatingValue* v = (const AvFloatingValue*)data;
        if (!v || !Named(v->agent, "a number"))
            return true;
        // Unlike names, earlier numbers under the same code are not destroyed first, so several
        // can float over one agent at once.
        const FrameId f = FrameCreate(view, 0, GmViewAgentTextCode(GMVIEW_CHILD_FLOATERS, v->agent),
                                      AtModelNumberProc, (uintptr_t)v);
        FrameSetDepthLayer(f, FLOATER_DEPTH);
        return true;
    }
    case AV_MSG_LABEL_SHOWN: {
        const AvLabelMsg* m = (const AvLabelMsg*)data;
        if (!m || !m->text || !Named(m->agent, "a name"))
            return true;
        const unsigned code = GmViewAgentTextCode(GMVIEW_CHILD_NAMES, m->agent);
        // An agent has one name at most: a label shown a second time replaces the first.
        GmViewDestroyChildren(view, code);
        FrameCreate(view, NAME_STYLE, code, AtNameProc, (uintptr_t)m);
        return true;
    }
    case AV_MSG_LABEL_UPDATED: {
        const AvLabelMsg* m = (const AvLabelMsg*)data;
        if (!m || !m->text || !Named(m->agent, "a name"))
            return true;
        // An update for an agent without a name frame is ignored; it does not create one.
        if (const FrameId name = FrameGetChild(view, GmViewAgentTextCode(GMVIEW_CHILD_NAMES, m->agent)))
            FrameSendMsg(name, NAME_UPDATE, data, nullptr);
        return true;
    }
    case AV_MSG_LABEL_HIDDEN: {
        // Here data is the agent id itself and not a pointer to a record, so it must not be
        // dereferenced.
        const uint32_t agent = (uint32_t)(uintptr_t)data;
        // An id that is refused is logged and the message still counts as handled.
        if (Named(agent, "a name's end"))
            GmViewDestroyChildren(view, GmViewAgentTextCode(GMVIEW_CHILD_NAMES, agent));
        return true;
    }
    default: return false;
    }
}

void GmViewTextsPreRender(float seconds) {
    const GmViewState& v = IGmView();
    // The eye and the view's width are handed over first, so that the two updates below work with
    // this frame's camera.
    AtSetView(v.eye, v.viewSize[0]);
    AtFloatersUpdate(seconds);
    AtAvoidUpdate();
}
