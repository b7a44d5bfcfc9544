// A row of the animation monitor: the agent's id, name, sequence and
// animation in their columns. It grows to its tallest texts and never
// shrinks, so rows do not jump as the names change.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmanim.h"

namespace {

// Shows one agent's line of the animation monitor as four text children whose codes are the column
// numbers. The children start empty; UI_MSG_ANIM_REPORT leads to Set, which fills them, so a row
// needs a report after its creation. Measuring and layout both take their widths from
// GmAnimGetColumn. The texts live in the children, and the row itself keeps only the largest
// height it has measured.
const unsigned TEXT_STYLES = 0x300;
const unsigned TEXT_EFFECT = 8;
const unsigned STR_AGENT_ID = 4;
// Indexed by column, so a failed check tells which one it was: a negative width in column 1
// reports "nameSize.x >= 0".
const char* const SIZE_ASSERTS[GM_ANIM_COLUMNS] = {"agentSize.x >= 0", "nameSize.x >= 0", "sequenceSize.x >= 0",
                                                   "animationSize.x >= 0"};
const char* const MEASURE_ASSERTS[GM_ANIM_COLUMNS] = {"maxAgentSize.x >= 0", "maxNameSize.x >= 0",
                                                      "maxSequenceSize.x >= 0", "maxAnimationSize.x >= 0"};

class CGmAnimRow : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
            const FrameId text = FrameCreate(m_frameId, TEXT_STYLES, c, CtlTextProc, 0);
            FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)&GM_ANIM_ROW_COLOR, nullptr);
            FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)TEXT_EFFECT, nullptr);
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        const float width = client.x1 - client.x0, height = client.y1 - client.y0;
        for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
            const GmAnimColumn column = GmAnimGetColumn(c, width);
            ASSERT_TEXT(column.width >= 0, SIZE_ASSERTS[c]);
            // The column's x counts from the row's left edge. With client.x0 at 10 and a width of
            // 200, column 2 starts at 10 + 90 = 100 and is 32 wide.
            FrameSetRect(Text(c), {client.x0 + column.x, client.y0}, {column.width, height});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure* msg = (const FrameMsgMeasure*)p1;
        float tallest = 0;
        for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
            const GmAnimColumn column = GmAnimGetColumn(c, msg->innerWidth);
            ASSERT_TEXT(column.width >= 0, MEASURE_ASSERTS[c]);
            // A text is measured at its column's width, not the row's, since that is the width
            // layout gives it.
            tallest = std::max(tallest, FrameMeasure(Text(c), {column.width, 0}).y);
        }
        // Tallest texts of 14, 28 and 14 in turn give heights of 14, 28 and 28.
        m_largestHeight = std::max(m_largestHeight, tallest);
        *msg->result = {msg->innerWidth, m_largestHeight};
    }
    void Set(const GmAnimReport& report) {
        const TextParam id[] = {{1, report.agent, nullptr}, {}};
        CtlTextSetCodedText(Text(GM_ANIM_COLUMN_AGENT), TextEncodeParams(STR_AGENT_ID, id));
        // The name is outside text: plain, never markup.
        CtlTextSetCodedText(Text(GM_ANIM_COLUMN_NAME), report.name);
        CtlTextSetCodedText(Text(GM_ANIM_COLUMN_SEQUENCE), report.sequence);
        CtlTextSetCodedText(Text(GM_ANIM_COLUMN_ANIMATION), report.animation);
    }

private:
    FrameId Text(unsigned column) const { return FrameGetChild(m_frameId, column); }

    // Starts at 0, so the first measure sets it. It lasts as long as the row, and a row made anew
    // starts over.
    float m_largestHeight = 0;
};

}  // namespace

int GmAnimMonitorRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Set works on the row's existing instance, so the row must be created before a report is sent
    // to it; the monitor's OnReport keeps that order.
    if (hdr->msgId == UI_MSG_ANIM_REPORT) {
        ASSERT_TEXT(p1, "report");
        UiCtlInstance::Ptr<CGmAnimRow>(*hdr)->Set(*(const GmAnimReport*)p1);
        return 0;
    }
    return UiCtlInstanceProc<CGmAnimRow>(hdr, p1, p2);
}
