// The tag over another player's character in an outpost: the size of the
// player's party with the party icon, or, for a player alone or with one
// more, the player's name. It takes part in the avoidance pass and, although
// it keeps the background flag, draws no background.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

// Child codes within the tag's frame. Create makes either the name alone or the icon with the
// size, so at most one of the two text children exists; the later lookups rely on that.
const unsigned CHILD_SIZE = 4, CHILD_NAME = 5, CHILD_ICON = 6;
const unsigned SIZE_STYLE = 0xA4000, NAME_STYLE = 0xA300, ICON_STYLE = 0x300;
const unsigned TEXT_PARTY_SIZE = 4;  // "+%num1%"
const unsigned SIZE_EFFECT = 16;
const unsigned ICON_ART = 9125;

// One list shared by all party tags, held from AtPartyInit to AtPartyShutdown. Null means that no
// art was loaded.
HFrameImageList s_iconList;

class CAtParty : public CAtAvoid {
public:
    using CAtAvoid::CAtAvoid;
    uint32_t m_colour = 0;
};

// Finds whichever text Create made, so that measuring and layout need not know which form the tag
// has; 0 if there is neither.
FrameId TextChild(FrameId frame) {
    const FrameId size = FrameGetChild(frame, CHILD_SIZE);
    return size ? size : FrameGetChild(frame, CHILD_NAME);
}

CAtBase* Create(FrameId frame, const AtPartyMsg& msg) {
    CAtParty* tag = new CAtParty(frame);
    tag->m_agent = CharCliPlayerGetAgent(msg.player);
    // A local copy, because the message is const and FrameSendMsg takes a plain pointer.
    uint32_t colour = msg.colour;
    if (AtPartyShowsName(msg.size)) {
        // The player's name as it is: another player's text is never markup.
        const FrameId name = FrameCreate(frame, NAME_STYLE, CHILD_NAME, CtlTextProc, 0);
        const wchar_t* text = CharCliPlayerGetName(msg.player);
        CtlTextSetText(name, text ? text : L"");
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, &colour, nullptr);
    } else {
        const FrameId icon = FrameCreate(frame, ICON_STYLE, CHILD_ICON, CtlImageListProc, 0);
        // Without the art the icon child still exists but gets no image, and AtPartyMeasure keeps
        // room for it all the same.
        if (s_iconList)
            CtlImageListSetImage(icon, s_iconList, 0);
        const FrameId size = FrameCreate(frame, SIZE_STYLE, CHILD_SIZE, CtlTextProc, 0);
        TextParam params[2] = {};
        params[0].kind = 1;
        params[0].number = msg.size;
        CtlTextSetCodedText(size, TextEncodeParams(TEXT_PARTY_SIZE, params));
        FrameSendMsg(size, CTLTEXT_MSG_SET_COLOR, &colour, nullptr);
        // The effect travels as the pointer's own value, unlike the colour above, which is passed
        // by address.
        FrameSendMsg(size, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)SIZE_EFFECT, nullptr);
    }
    // Runs over the codes of both forms; those this tag lacks come back as 0 and are skipped.
    for (unsigned code : {CHILD_SIZE, CHILD_NAME, CHILD_ICON})
        if (const FrameId child = FrameGetChild(frame, code))
            FrameSetMouseFlags(child, 0, (unsigned)-1);
    tag->m_colour = colour;
    FrameSetTextStyle(frame, 0);
    tag->Hide();
    tag->m_flags |= AT_FLAG_BACKGROUND | AT_FLAG_CLICKABLE | AT_FLAG_OVER_HEAD;
    tag->SetMouse();
    return tag;
}

// Used by both measuring and layout, so the two work from the same text child.
FrameVec2 TextSize(FrameId frame, FrameVec2 limit) {
    const FrameId text = TextChild(frame);
    return text ? FrameMeasure(text, limit) : FrameVec2{0, 0};
}

void Layout(FrameId frame, const FrameMsgLayout& layout) {
    const FrameId text = TextChild(frame), icon = FrameGetChild(frame, CHILD_ICON);
    const FrameVec2 size = TextSize(frame, {layout.clientWidth, layout.clientHeight});
    const AtPartyPlaces places = AtPartyLayout(size, text != 0, {layout.clientWidth, layout.clientHeight});
    if (text)
        FrameSetRect(text, places.text, size);
    if (icon)
        FrameSetRect(icon, places.icon, {AT_PARTY_ICON, AT_PARTY_ICON});
}

}  // namespace

// Sizes 0 and 1 give the name, 2 and above the icon with the number.
bool AtPartyShowsName(uint32_t partySize) {
    return partySize <= 1;
}

AtPartyPlaces AtPartyLayout(FrameVec2 textSize, bool hasText, FrameVec2 frameSize) {
    AtPartyPlaces places;
    places.text = {2, (frameSize.y - textSize.y) * 0.5f};
    // One pixel after the text, which starts at 2: a text 20 wide ends at 22 and the icon starts
    // at 23. AtPartyMeasure must keep to the same spacing.
    places.icon = {hasText ? textSize.x + 3 : 2, (frameSize.y - AT_PARTY_ICON) * 0.5f};
    return places;
}

FrameVec2 AtPartyMeasure(FrameVec2 textSize, bool hasIcon) {
    FrameVec2 s = textSize;
    if (hasIcon) {
        // The icon and the pixel between it and the text. With a text 20 wide and the margins
        // below, the width is AT_PARTY_ICON + 25, which leaves 2 pixels to the right of the icon.
        s.x += AT_PARTY_ICON + 1;
        // Side by side, the taller of the two sets the height.
        s.y = s.y > AT_PARTY_ICON ? s.y : AT_PARTY_ICON;
    }
    return {s.x + 4, s.y + 4};
}

void AtPartyInit() {
    // A second call without AtPartyShutdown between would lose the handle already held.
    ASSERT_TEXT(!s_iconList, "!s_iconList");
    if (!FrameIsInitialized())  // the art needs the device
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(ICON_ART, path, FILE_PSEUDO_PATH_CHARS);
    s_iconList = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 0}, {16, 16}, {16, 16}, path, 1);
}

void AtPartyShutdown() {
    HandleCloseSafe(HandleToRec(s_iconList));
    // Lets AtPartyInit run again and keeps Create from using the closed list.
    s_iconList = nullptr;
}

int AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Comes before the mouse step, which looks up the tag object that Create makes.
    if (AtFrameLife<AtPartyMsg>(hdr, p1, Create))
        return 0;
    if (AtBaseMouse(AtObject<CAtParty>(hdr), hdr, p1))
        return 0;
    switch (hdr->msgId) {
    // Ends here so that the base procedure never gets this message.
    case FRAME_MSG_BUILD_CONTENT: return 0;
    case FRAME_MSG_LAYOUT: Layout(hdr->frameId, *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = AtPartyMeasure(TextSize(hdr->frameId, {m.innerWidth, m.innerHeight}),
                                   FrameGetChild(hdr->frameId, CHILD_ICON) != 0);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
