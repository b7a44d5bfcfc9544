// The input method's reading window: its strings in a row, or a column with
// one highlighted.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctlinti.h"

namespace {

const unsigned READING_MAX = 20;
const unsigned TEXT_FLAGS_ROW = 20;
const unsigned TEXT_FLAGS_COLUMN = 16;
const float ROW_GAP = 3;
const float COLUMN_GAP = 2;
const unsigned COLUMN_MIN_LINES = 4;
const float COLUMN_EXTRA = 6;
const unsigned FILL_BACKGROUND = 0, FILL_HIGHLIGHT = 1;
const unsigned LAYER_HIGHLIGHT = 4;

struct Reading {
    unsigned row = 0;
    unsigned count = 0;
    unsigned highlighted = 0;
    TArray<wchar_t> strings[READING_MAX];

    Reading() {
        for (TArray<wchar_t>& s : strings) {
            s = TArray<wchar_t>(128);
            s.Add(0);
        }
    }
};

FrameVec2 MeasureOne(FrameId id, const TArray<wchar_t>& s, unsigned flags, float width) {
    return FrameMeasureText(id, s.Ptr(), flags, {0, 0, width, CTL_TEXT_NO_LIMIT}, FRAME_TEXT_STYLE_DEFAULT);
}

void Update(FrameId id, Reading* r, const FrameMsgImeReading& msg) {
    r->row = msg.words[0];
    r->highlighted = msg.words[2];
    r->count = 0;
    const wchar_t* next = (const wchar_t*)msg.text;
    const wchar_t* end = next ? next + msg.words[3] / sizeof(wchar_t) : nullptr;
    const unsigned wanted = std::min(msg.words[1], READING_MAX);  // the rest is left out
    while (r->count < wanted && next && next < end) {
        const wchar_t* s = next;
        while (next < end && *next)
            ++next;
        TArray<wchar_t>& out = r->strings[r->count++];
        out.Assign(s, (unsigned)(next - s));
        out.Add(0);
        if (next < end)
            ++next;
    }
    FrameInvalidateContent(id);
    FrameContentSizeChanged(id);
}

void Build(FrameId id, const Reading* r, const FrameMsgBuildContent& b) {
    if (b.invalidLayers & 1)
        FrameAddFill(id, FILL_BACKGROUND, 0, b.frame, 0);
    if (!(b.invalidLayers & (1u << FRAME_LAYER_TEXT)))
        return;
    if (r->row) {
        float x = 0;
        for (unsigned i = 0; i < r->count; ++i) {
            const FrameVec2 s = MeasureOne(id, r->strings[i], TEXT_FLAGS_ROW, CTL_TEXT_NO_LIMIT);
            FrameSendTextMsg(id, CTL_IME_MSG_READING_TEXT, r->strings[i].Ptr(), TEXT_FLAGS_ROW,
                             {x, 0, x + s.x, b.clientHeight}, FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0, nullptr);
            x += s.x + ROW_GAP;
        }
        return;
    }
    float y = b.clientHeight;
    for (unsigned i = 0; i < r->count; ++i) {
        const FrameVec2 s = MeasureOne(id, r->strings[i], TEXT_FLAGS_COLUMN, b.clientWidth);
        const FrameRect line = {0, y - s.y, b.clientWidth, y};
        if (i == r->highlighted)
            FrameAddFill(id, FILL_HIGHLIGHT, 0, line, LAYER_HIGHLIGHT);
        FrameSendTextMsg(id, CTL_IME_MSG_READING_TEXT, r->strings[i].Ptr(), TEXT_FLAGS_COLUMN, line,
                         FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0, nullptr);
        y -= s.y + COLUMN_GAP;
    }
}

FrameVec2 Measure(FrameId id, const Reading* r) {
    const float fontH = FrameGetFontHeight(id);
    FrameVec2 result = {0, 0};
    for (unsigned i = 0; i < r->count; ++i) {
        const FrameVec2 s = MeasureOne(id, r->strings[i], r->row ? TEXT_FLAGS_ROW : TEXT_FLAGS_COLUMN, CTL_TEXT_NO_LIMIT);
        if (r->row)
            result = {result.x + s.x, std::max(result.y, s.y)};
        else
            result = {std::max(result.x, s.x), result.y + s.y};
    }
    const float gaps = r->count ? (float)(r->count - 1) : 0;
    if (r->row)
        return {result.x + ROW_GAP * gaps, std::max(result.y, fontH)};
    result = {std::max(fontH, result.x), result.y + COLUMN_GAP * gaps};
    if (r->count < COLUMN_MIN_LINES)
        result.y += fontH * (float)(COLUMN_MIN_LINES - r->count) + COLUMN_EXTRA;
    return result;
}

void Create(const FrameMsgHdr*, Reading*, void*) {}

bool Handle(const FrameMsgHdr* hdr, Reading* r, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_GET_MARGINS:
        ASSERT_TEXT(p2, "clientBorder");
        *(FrameRect*)p2 = {3, 2, 3, 2};
        return false;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        if (fill->fill == FILL_BACKGROUND || fill->fill == FILL_HIGHLIGHT)
            CtlAddSolidQuad(id, fill->rect, fill->fill == FILL_BACKGROUND ? 0x80000000 : 0xc8c83232, fill->layer);
        return false;
    }
    case FRAME_MSG_BUILD_CONTENT: Build(id, r, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = Measure(id, r); break;
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidateContent(id);
        FrameContentSizeChanged(id);
        break;
    case CTL_IME_MSG_UPDATE: Update(id, r, *(const FrameMsgImeReading*)p1); break;
    case CTL_IME_MSG_READING_TEXT: FrameAddTextEx(id, *(const FrameMsgText*)p1); break;
    default: break;
    }
    return true;
}

}  // namespace

int CtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Reading> procs = {Create, Handle};
    return CtlRecordProc(hdr, p1, p2, procs);
}
