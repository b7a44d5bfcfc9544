// The labels: their creation, their three timers (title, subtitle, fade-out),
// their two centred lines, and the map's name label's texts by icon kind.
#include "qm/ui/game/gmlabel.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Shows a title and subtitle that fade in, stay and fade out, driven by timers. Make hides the
// existing labels and creates a frame run by GmLabelProc, whose create message adds it to s_live,
// makes both lines and starts the title timer. That timer then starts the other two, and the last
// one fades the label out and destroys it. Stay and fade times travel in the frame's own word,
// while s_live is shared by all labels and lets GmLabelHideAll find them.
enum : unsigned { TIMER_TITLE, TIMER_SUBTITLE, TIMER_FADE_OUT };
const unsigned TEXT_STYLES = 0x24100;
const unsigned STYLE_TITLE = 10, STYLE_SUBTITLE = 9, STYLE_SUBTITLE_FLAGGED = 8;
const float SUBTITLE_AFTER = 1;    // seconds after the title
const float LINE_GAP = 12;
const float DEFAULT_STAY = 4, SHOW_FADE = 2, HIDE_SECONDS = 1;
const float MAP_DELAY = 3, MAP_STAY = 6;
const unsigned MISSION_NO_LABEL = 646;

// The frame ids of every label that exists, sorted.
TArray<FrameId> s_live;

// Binary search for the first index whose id is not below the given one, or the count if there is
// none. In 3, 7, 9, the id 7 gives 1, 8 gives 2 and 10 gives 3.
unsigned LowerBound(FrameId id) {
    unsigned lo = 0, hi = s_live.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (s_live[mid] < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void AddLive(FrameId id) {
    const unsigned at = LowerBound(id);
    s_live.SetCount(s_live.Count() + 1);
    // Moves from the end downwards, so that no id is overwritten before it has been copied.
    for (unsigned i = s_live.Count() - 1; i > at; --i)
        s_live[i] = s_live[i - 1];
    s_live[at] = id;
}

void RemoveLive(FrameId id) {
    const unsigned at = LowerBound(id);
    // A missing id is normal: GmLabelHideAll empties the list before the labels it fades out are
    // destroyed.
    if (at >= s_live.Count() || s_live[at] != id)
        return;
    for (unsigned i = at; i + 1 < s_live.Count(); ++i)
        s_live[i] = s_live[i + 1];
    s_live.SetCount(s_live.Count() - 1);
}

// Stay and fade in the frame's word, each to the nearest whole second.
uint32_t Pack(float stay, float fade) {
    // Each time gets 16 bits, so it is clamped to 65535 first. A stay of 4 and a fade of 2 pack as
    // 0x00040002; 2.5 rounds to 3, and 0.4 becomes 0.
    const auto whole = [](float s) { return (uint32_t)std::lround(std::clamp(s, 0.0f, 65535.0f)); };
    return whole(stay) << 16 | whole(fade);
}
float Stay(uintptr_t word) {
    return (float)(word >> 16 & 0xFFFF);
}
float Fade(uintptr_t word) {
    return (float)(word & 0xFFFF);
}

FrameId MakeLine(FrameId label, unsigned code, const wchar_t* text, unsigned style, uint32_t colour) {
    const FrameId line = FrameCreate(label, TEXT_STYLES, code, CtlTextProc, (uintptr_t)text);
    FrameSetTextStyle(line, style);
    // Lines start invisible and OnTimer fades them in one by one. A colour of 0 means that none is
    // set.
    FrameSetOpacity(line, 0);
    if (colour)
        FrameSendMsg(line, CTLTEXT_MSG_SET_COLOR, &colour, nullptr);
    return line;
}

void Create(const FrameMsgHdr* hdr, const GmLabelCreate* c) {
    ASSERT_TEXT(c, "data.createParam");
    const FrameId f = hdr->frameId;
    FrameSetMouseFlags(f, 0, 0xFFFFFFFF);
    AddLive(f);
    MakeLine(f, GMLABEL_CHILD_TITLE, c->title, STYLE_TITLE, c->colour);
    MakeLine(f, GMLABEL_CHILD_SUBTITLE, c->subtitle, c->subtitleStyle, c->colour);
    *hdr->param = Pack(c->stay, c->fade);
    // Started after the word above is filled, since OnTimer reads the times from it. The delay is
    // needed only here and so is not packed.
    FrameSetTimer(f, TIMER_TITLE, c->delay);
}

void OnTimer(const FrameMsgHdr* hdr, unsigned code) {
    const FrameId f = hdr->frameId;
    const float fade = Fade(*hdr->param);
    switch (code) {
    case TIMER_TITLE:
        FrameFadeOpacity(FrameGetChild(f, GMLABEL_CHILD_TITLE), 0, 1, fade, 0);
        FrameSetTimer(f, TIMER_SUBTITLE, SUBTITLE_AFTER);
        // The stay counts from the start of the title's fade-in, not its end. With a stay of 4 and
        // a fade of 2, the subtitle starts at 1 second, the fade-out at 4, and the label is gone
        // at 6.
        FrameSetTimer(f, TIMER_FADE_OUT, Stay(*hdr->param));
        break;
    case TIMER_SUBTITLE: FrameFadeOpacity(FrameGetChild(f, GMLABEL_CHILD_SUBTITLE), 0, 1, fade, 0); break;
    case TIMER_FADE_OUT: FrameFadeOpacity(f, 1, 0, fade, FRAME_FADE_DESTROY); break;
    default: break;
    }
}

// Two centred lines, the title above, 12 apart.
void Layout(FrameId f, float w, float h) {
    const FrameId title = FrameGetChild(f, GMLABEL_CHILD_TITLE);
    const FrameId subtitle = FrameGetChild(f, GMLABEL_CHILD_SUBTITLE);
    ASSERT_TEXT(title, "textId");
    ASSERT_TEXT(subtitle, "subTextId");
    const FrameVec2 s0 = FrameMeasure(title, {w, h}), s1 = FrameMeasure(subtitle, {w, h});
    const float block = s0.y + s1.y + LINE_GAP;
    // Y grows upwards, so the subtitle is placed first and the title above it. For a height of 100
    // with lines of 30 and 20, the block is 62: the subtitle sits at 19 and the title at 51,
    // leaving 19 free at both ends.
    const FrameVec2 at1 = {(w - s1.x) / 2, h / 2 - block / 2};
    FrameSetRect(subtitle, at1, s1);
    FrameSetRect(title, {(w - s0.x) / 2, at1.y + s1.y + LINE_GAP}, s0);
}

FrameId Make(FrameId parent, unsigned code, const GmLabelCreate& c) {
    // Must come before the creation, which adds the new label to the list and would have it hidden
    // too.
    GmLabelHideAll();
    const FrameId label = FrameCreate(parent, 0, code, GmLabelProc, (uintptr_t)&c);
    if (label)
        FrameSetPosition(label, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP, 0, 0, 0, 0});
    return label;
}

}  // namespace

// Gives the text id of the line under the map's name, or 0 for kinds without one, which
// GmLabelShowMapName shows with the name alone.
unsigned GmLabelMapSubtitle(unsigned iconKind) {
    switch (iconKind) {
    case 0: return 819;
    case 1:
    case 12:
    case 15: return 23682;
    case 2:
    case 14: return 23681;
    case 5:
    case 6: return 31435;
    case 7: return 818;
    case 8: return 1213;
    case 9: return 820;
    case 10: return 32240;
    case 11: return 31434;
    case 13: return 32241;
    case 18: return 71287;
    case 19: return 77605;
    default: return 0;
    }
}

bool GmLabelMapWanted(unsigned mission, unsigned iconKind, unsigned map) {
    if (mission == MISSION_NO_LABEL || mission >= MISSIONS)
        return false;
    // These three kinds get a label on any map; other kinds only when the map is the outpost one.
    return iconKind == 2 || iconKind == 14 || iconKind == 18 || map == MISSION_MAP_OUTPOST;
}

FrameId GmLabelShow(FrameId parent, unsigned childCode, const GmLabelRequest* r) {
    ASSERT(r);
    // A null and an empty subtitle count as the same, and the flag changes the style only when
    // there is text.
    const bool subtitle = r->subtitle && r->subtitle[0];
    // The title starts without delay, and a stay of 0 or less takes the default of 4 seconds.
    const GmLabelCreate c = {r->title, r->subtitle, subtitle && r->flag ? STYLE_SUBTITLE_FLAGGED : STYLE_SUBTITLE,
                             r->colour, 0, r->stay > 0 ? r->stay : DEFAULT_STAY, SHOW_FADE};
    return Make(parent, childCode, c);
}

FrameId GmLabelShowMapName(FrameId view) {
    // Done before the checks, so the old map's label goes even when the new map gets none. The
    // second call in Make then finds an empty list.
    GmLabelHideAll();
    const unsigned mission = MissionCliGetMission();
    // Rejects an index out of range before it is used to fetch the record.
    if (mission >= MISSIONS)
        return 0;
    // The record's own icon kind: the missions' unlock state that turns some
    // kinds into others is not in the program yet.
    const ConstMissionClientData& record = ConstMissionGetClientData(mission);
    const unsigned kind = record.words[CONST_MISSION_WORD_TYPE];
    if (!GmLabelMapWanted(mission, kind, MissionCliGetMap()))
        return 0;
    const unsigned KIND_GUILD_HALL = 4;
    if (kind == KIND_GUILD_HALL)
        LogPrintf(LOG_INFO, "GmLabel: the guild hall's subtitle waits for the guilds");
    // Both buffers must outlive the call to Make, because the create record holds only pointers
    // into them.
    TArray<wchar_t> title, subtitle;
    TextBufferEncodeId(&title, record.words[CONST_MISSION_WORD_NAME]);
    if (const unsigned text = GmLabelMapSubtitle(kind))
        TextBufferEncodeId(&subtitle, text);
    const GmLabelCreate c = {title.Ptr(), subtitle.Count() ? subtitle.Ptr() : nullptr, STYLE_SUBTITLE, 0,
                             MAP_DELAY, MAP_STAY, SHOW_FADE};
    LogPrintf(LOG_INFO, "GmLabel: the map's name label of mission %u", mission);
    return Make(view, 0, c);
}

void GmLabelHideAll() {
    for (const FrameId label : s_live) {
        // Stops the pending timers first, or one could still fire and start another fade while the
        // label is going.
        for (unsigned timer : {TIMER_TITLE, TIMER_SUBTITLE, TIMER_FADE_OUT})
            FrameKillTimer(label, timer);
        FrameFadeOpacity(label, 1, 0, HIDE_SECONDS, FRAME_FADE_DESTROY);
    }
    // Cleared only after the loop, which walks this same array. From here on, the fading labels
    // are no longer tracked and a later call does not restart their fade.
    s_live.Clear();
}

int GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr, *(const GmLabelCreate* const*)p1); return 0;
    case FRAME_MSG_FILL: return 0;  // no background: the world shows through
    case FRAME_MSG_DESTROY: RemoveLive(hdr->frameId); return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        Layout(hdr->frameId, m.clientWidth, m.clientHeight);
        return 0;
    }
    case FRAME_MSG_TIMER: OnTimer(hdr, ((const FrameMsgTimer*)p1)->code); return 0;
    default: return FrameDefProc(hdr, p1, p2);
    }
}
