// The attribute tip: what an attribute is, its level against its rank, and
// what a step down returns or a step up costs; the tip of the attribute
// list's names, levels and point buttons.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// The tip's sections; without any, the attribute's name and description.
const unsigned GM_TIP_ATTRIB_LEVEL = 0x1000, GM_TIP_ATTRIB_DECREASE = 0x2000, GM_TIP_ATTRIB_INCREASE = 0x4000;

// Where the points are spent: in an outpost, or on a map whose state allows
// a refund (the mission's state bit 0), and the mission's flags.
struct GmAttribPlace {
    bool outpost;
    bool refundAllowed;
    uint32_t missionFlags;
};
// The mission client's answer for the current map.
GmAttribPlace GmAttribGetPlace();

// The tip's coded text into the buffer; the attribute is below CHAR_ATTRIBS (asserted).
const wchar_t* GmTipCharAttribText(AgentId agent, unsigned attribute, unsigned sections, const GmAttribPlace& place,
                                   TArray<wchar_t>* buffer);

// Installs (again) the tip on a frame: the frame's anchor point takes the
// tip's aligned point (FRAME_TIP_* flags), moved by dx.
void GmTipCharAttribSet(FrameId frame, AgentId agent, unsigned attribute, unsigned sections, unsigned anchor,
                        unsigned align, float dx);
