// The speech bubble over an agent: one line shown for a while (its own
// duration, else by its length), then faded out in a second. The line is
// decoded by the frame's text system, kept as decoded for the chat filter's
// changes and shown processed; it is drawn as literal text, never markup.
// The bubble takes part in the avoidance pass like the names.
#include "base/rtl/exe/file.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

const uint32_t AT_FLAG_SHORTEN = 0x08;
const uint32_t AT_FLAG_TIMED = 0x80;  // the line came with its duration
const unsigned MSG_FILTER_LEVEL = 0x1000013D;
const unsigned TIMER_FADE = 0;
const float FADE_SECONDS = 1;
const float WIDTH_LIMIT = 256;
const unsigned BUBBLE_ART = 144538, ART_SIZE = 64;
const int ART_TEXTURE_OP = 7;
const uint32_t TEXT_COLOUR = 0xFFFFFFFF;
// The art: 4-pixel borders, a 10-pixel strip at the bottom that holds the
// tail, the tail 8 pixels wide in the middle of it.
const unsigned ART_COLUMNS[6] = {0, 4, 28, 36, 60, 64};
const unsigned ART_ROWS[4] = {0, 4, 54, 64};  // from the top
const float BORDER = 4, TAIL_WIDTH = 8, TAIL_STRIP = 10;

class CAtMonolog : public CAtAvoid {
public:
    using CAtAvoid::CAtAvoid;
    std::wstring m_text;     // as shown
    std::wstring m_decoded;  // as said, for the filter's changes
};

void Process(CAtMonolog* m) {
    m->m_text = AtMonologText(m->m_decoded.c_str(), PrefGetFilterLevel(), (m->m_flags & AT_FLAG_SHORTEN) != 0);
}

CAtBase* Create(FrameId frame, const AtMonologMsg& msg) {
    CAtMonolog* m = new CAtMonolog(frame);
    m->m_agent = msg.agent;
    if (msg.shorten)
        m->m_flags |= AT_FLAG_SHORTEN;
    if (msg.ms) {
        FrameSetTimer(frame, TIMER_FADE, (float)msg.ms / 1000);
        m->m_flags |= AT_FLAG_TIMED;
    }
    m->m_flags |= AT_FLAG_OVER_HEAD;
    FrameRegisterBroadcast(frame, MSG_FILTER_LEVEL);
    FrameEnable(frame, false);
    FrameSetMouseFlags(frame, 0, (unsigned)-1);
    return m;
}

void Decoded(CAtMonolog* m, const wchar_t text[]) {
    m->m_decoded = text ? text : L"";
    Process(m);
    if (!(m->m_flags & AT_FLAG_TIMED))
        FrameSetTimer(m->m_frame, TIMER_FADE, AtMonologSeconds(m->m_text.size()));
    m->Show();
    FrameContentSizeChanged(m->m_frame);
    FrameInvalidateContent(m->m_frame);
}

void Measure(const CAtMonolog* m, FrameId frame, const FrameMsgMeasure& measure) {
    if (m->m_text.empty())
        return;
    const float width = measure.innerWidth < WIDTH_LIMIT ? measure.innerWidth : WIDTH_LIMIT;
    const FrameVec2 s =
        FrameMeasureText(frame, m->m_text.c_str(), 0, {0, 0, width, measure.innerHeight}, FRAME_TEXT_STYLE_DEFAULT);
    *measure.result = {s.x + 2, s.y + 2};
}

void DrawBubble(const CAtMonolog* m, FrameId frame, const FrameMsgBuildContent& b) {
    const FrameRect& r = b.frame;
    const float tail = AtMonologTail(m->m_anchor.x, m->m_position.x, m->m_rect.x1 - m->m_rect.x0, r.x1 - r.x0);
    const float xs[6] = {r.x0, r.x0 + BORDER, r.x0 + tail, r.x0 + tail + TAIL_WIDTH, r.x1 - BORDER, r.x1};
    const float ys[4] = {r.y1, r.y1 - BORDER, r.y0 + TAIL_STRIP, r.y0};
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(BUBBLE_ART, path, FILE_PSEUDO_PATH_CHARS);
    for (unsigned c = 0; c < 5; ++c)
        for (unsigned row = 0; row < 3; ++row) {
            const FrameArtRegion region = {{ART_COLUMNS[c], ART_ROWS[row]},
                                           {ART_COLUMNS[c + 1] - ART_COLUMNS[c], ART_ROWS[row + 1] - ART_ROWS[row]},
                                           ART_TEXTURE_OP,
                                           0};
            FrameAddArtFile(frame, {xs[c], ys[row + 1], xs[c + 1], ys[row]}, path, {ART_SIZE, ART_SIZE}, region,
                            FRAME_LAYER_BACKGROUND);
        }
}

}  // namespace

int AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (AtFrameLife<AtMonologMsg>(hdr, p1, Create)) {
        // Asked once the object is in its slot: the decoder may answer at once.
        if (hdr->msgId == FRAME_MSG_CREATE)
            if (const wchar_t* text = (*(const AtMonologMsg* const*)p1)->text)
                FrameRequestText(hdr->frameId, text, 0);
        return 0;
    }
    CAtMonolog* m = AtObject<CAtMonolog>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {4, 10, 4, 4}; return 0;
    case FRAME_MSG_TEXT_READY:
        if (m)
            Decoded(m, ((const FrameMsgTextReady*)p1)->text);
        return 0;
    case FRAME_MSG_MEASURE:
        if (m)
            Measure(m, hdr->frameId, *(const FrameMsgMeasure*)p1);
        return 0;
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == TIMER_FADE)
            FrameFadeOpacity(hdr->frameId, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
        return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& b = *(const FrameMsgBuildContent*)p1;
        if (!m)
            return 0;
        if (b.invalidLayers & 1u << FRAME_LAYER_BACKGROUND)
            DrawBubble(m, hdr->frameId, b);
        if ((b.invalidLayers & 1u << FRAME_LAYER_TEXT) && !m->m_text.empty())
            FrameAddText(hdr->frameId, m->m_text.c_str(), 0, {0, 0, b.clientWidth, b.clientHeight}, 0, TEXT_COLOUR,
                         nullptr, FRAME_LAYER_TEXT);
        return 0;
    }
    case MSG_FILTER_LEVEL:
        if (m && !m->m_text.empty() && !m->m_decoded.empty()) {
            Process(m);
            FrameContentSizeChanged(hdr->frameId);
            FrameInvalidateContent(hdr->frameId);
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
