/*
 * Turns the messages of a web link frame into one stored target and builds that target's address
 * whenever it is needed. Creation allocates a WebLink record, keeps its pointer in the frame's
 * param slot and adds the child button; destruction frees the record and clears the slot. The
 * messages that set a target go through SetType, write the record and end in BuildTooltip. A click
 * runs the same BuildUrl on the same record and passes the result to UiOpenUrl, so the tooltip and
 * the opened page cannot name different targets.
 */
#include "qm/ui/uictlweblink.h"

#include <cstdio>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/text/text.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiint.h"

namespace {

// LINK_TYPES is the count and also stands for a record without a target: a new record carries it,
// and BuildUrl asserts that it has been replaced.
enum : unsigned {
    LINK_URL_ID,
    LINK_QUEST,
    LINK_GUILD,
    LINK_MAP,
    LINK_SKILL,
    LINK_PROFESSION,
    LINK_TYPES,
};
const unsigned CHILD_BUTTON = 0;
const unsigned URL_ID_WIKI = 20;
const unsigned URL_ID_DEFAULT = 4;
const unsigned URL_CHARS = 256;
const unsigned CAPTION_TEXT_ID = 3;
const unsigned TIP_STYLE_WIDE = 0x2000;
const unsigned TIP_TEXT_ID = 8;
const unsigned MISSION_TYPE_EXPLORABLE = 2;
const unsigned MISSION_MAPS = 2;

// One per frame, allocated at creation and owned through the frame's param slot until the destroy
// message.
struct WebLink {
    FrameId frameId;
    unsigned pageIsAvailable;
    unsigned linkType;
    // Filled for LINK_GUILD only. Its count includes the terminating null, so the pointer serves
    // as a C string.
    TArray<wchar_t> guildName;
    unsigned value;
    // Zero for each type but LINK_MAP, where it carries missionMap.
    unsigned value2;
};

// The guild's page name: spaces as underscores, UTF-8, escaped for an address.
void GuildPageName(const WebLink& link, char page[], unsigned chars) {
    TArray<wchar_t> name;
    name.SetCount(link.guildName.Count());
    // The stored terminator is copied along with the rest: "Red Moon" becomes "Red_Moon" in 9
    // elements, ready for the UTF-8 conversion.
    for (unsigned i = 0; i < name.Count(); ++i)
        name[i] = link.guildName[i] == L' ' ? L'_' : link.guildName[i];
    const unsigned utf8Bytes = StrUtf8Bytes(name.Ptr());
    TArray<char> utf8;
    utf8.SetCount(utf8Bytes);
    StrToUtf8(utf8.Ptr(), name.Ptr(), utf8Bytes);
    TArray<char> escaped;
    escaped.SetCount(UrlEscapedSize(utf8.Ptr()));
    UrlEscape(escaped.Ptr(), utf8.Ptr(), escaped.Count());
    snprintf(page, chars, "Guild:%s", escaped.Ptr());
}

void BuildUrl(const WebLink& link, char url[], unsigned chars) {
    ASSERT_TEXT(url, "urlText");
    ASSERT_TEXT(chars, "charCount");
    url[0] = 0;
    ASSERT_TEXT(LINK_TYPES != link.linkType, "LINK_TYPES != m_linkType");
    char page[URL_CHARS];
    switch (link.linkType) {
    // A page of the URL table has no wiki page name, so this case builds the address itself and
    // returns before the wiki build at the end.
    case LINK_URL_ID:
        UrlBuild(link.value, chars, url);
        ASSERT_TEXT(url[0], "urlText[0]");
        return;
    case LINK_QUEST:
        snprintf(page, sizeof(page), "Game_link:Quest_%u", link.value);
        break;
    case LINK_GUILD:
        GuildPageName(link, page, sizeof(page));
        break;
    // Map 0 is the outpost page whatever the mission type. For the other map, type 2 gives the
    // explorable page, and any other type, the 0 passed to UI_HOOK_OR included, gives the mission
    // page. Value 30 with value2 1 and type 2 becomes Game_link:Explorable_30.
    case LINK_MAP:
        if (!link.value2)
            snprintf(page, sizeof(page), "Game_link:Outpost_%u", link.value);
        else if (UI_HOOK_OR(0u, missionGetType, link.value) == MISSION_TYPE_EXPLORABLE)
            snprintf(page, sizeof(page), "Game_link:Explorable_%u", link.value);
        else
            snprintf(page, sizeof(page), "Game_link:Mission_%u", link.value);
        break;
    case LINK_SKILL:
        snprintf(page, sizeof(page), "Game_link:Skill_%u", link.value);
        break;
    case LINK_PROFESSION:
        snprintf(page, sizeof(page), "Game_link:Skills_for_profession_%u", link.value);
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'm_linkType'");
    }
    UrlBuild(URL_ID_WIKI, page, chars, url);
    ASSERT_TEXT(url[0], "urlText[0]");
}

// Needs the child button to exist, and has to run again after each change of the target, because
// the tip is given finished text and not the record.
void BuildTooltip(const WebLink& link) {
    char url[URL_CHARS];
    BuildUrl(link, url, sizeof(url));
    char shown[URL_CHARS];
    UiWebLinkTipText(url, shown, sizeof(shown));
    wchar_t wide[URL_CHARS];
    OsStrFromAnsi(wide, shown, URL_CHARS);
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, wide}, {}};
    const wchar_t* coded = TextEncodeParams(TIP_TEXT_ID, params);
    // The game's tip panel takes its place once it is in the tree.
    FrameSetTip(FrameGetChild(link.frameId, CHILD_BUTTON), TIP_STYLE_WIDE, CtlTextProc, coded,
                (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
}

// Another type than the current one starts from a cleared record.
void SetType(WebLink* link, unsigned type) {
    if (link->linkType != type) {
        link->guildName.Clear();
        link->value = 0;
        link->value2 = 0;
        link->linkType = type;
    }
    ASSERT_TEXT(LINK_TYPES != link->linkType, "LINK_TYPES != m_linkType");
    ASSERT_TEXT(type == link->linkType, "requiredType == m_linkType");
}

void SetLink(WebLink* link, unsigned type, unsigned value, unsigned value2) {
    SetType(link, type);
    link->value = value;
    link->value2 = value2;
    BuildTooltip(*link);
}

// The links named by one id below a count: quests, skills and professions.
void SetIdLink(WebLink* link, unsigned msgId, unsigned id) {
    // Each row ties a message to its link type, its exclusive upper bound and the assertion text,
    // so skill ids run from 0 to 3421. A further id link needs a row here, a page name in BuildUrl
    // and a case in UiCtlWebLinkProc.
    static const struct {
        unsigned msgId;
        unsigned type;
        unsigned count;
        const char* check;
    } ROWS[] = {{UI_WEBLINK_MSG_QUEST, LINK_QUEST, UI_CHALLENGES, "challengeId < CHALLENGES"},
                {UI_WEBLINK_MSG_SKILL, LINK_SKILL, UI_SKILLS, "skillId < SKILLS"},
                {UI_WEBLINK_MSG_PROFESSION, LINK_PROFESSION, UI_CHAR_PROFESSIONS, "professionId < CHAR_PROFESSIONS"}};
    for (const auto& row : ROWS) {
        if (row.msgId == msgId) {
            ASSERT_TEXT(id < row.count, row.check);
            SetLink(link, row.type, id, 0);
            return;
        }
    }
}

}  // namespace

void UiWebLinkTipText(const char url[], char text[], unsigned chars) {
    static const char HTTP[] = "http://";
    const char* shown = strncmp(url, HTTP, sizeof(HTTP) - 1) ? url : url + sizeof(HTTP) - 1;
    if (UiUrlIsWiki(url)) {
        // The host alone, whatever the scheme: cutting a secure address at its
        // first '/' would leave only "https:".
        if (const char* host = strstr(shown, "://"))
            shown = host + 3;
        StrCopy(text, shown, chars);
        if (char* slash = strchr(text, '/'))
            *slash = 0;
        return;
    }
    StrCopy(text, shown, chars);
}

// Cases that return 0 end the message here; those that break pass it on to the base proc as well.
int UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // LINK_TYPES equals no real type, so the first SetLink below takes the clearing branch of
        // SetType.
        WebLink* link = new WebLink{hdr->frameId, 1, LINK_TYPES, {}, 0, 0};
        *hdr->param = (uintptr_t)link;
        // The button has to exist before SetLink, which attaches the tooltip to it.
        FrameCreate(hdr->frameId, 0x300, CHILD_BUTTON, CtlTextBtnProc, (uintptr_t)TextEncodeId(CAPTION_TEXT_ID));
        SetLink(link, LINK_URL_ID, URL_ID_DEFAULT, 0);
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    // The slot is null before creation and after destruction. Messages at those times go to the
    // base proc alone, so the cases below can use link without testing it.
    WebLink* link = hdr->param ? (WebLink*)*hdr->param : nullptr;
    if (!link)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete link;
        *hdr->param = 0;
        break;
    case UI_WEBLINK_MSG_URL: {
        const unsigned urlId = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(urlId != URL_ID_NONE, "urlId != URL_ID_NONE");
        ASSERT_TEXT(urlId < URL_IDS, "urlId < URL_IDS");
        SetLink(link, LINK_URL_ID, urlId, 0);
        return 0;
    }
    case UI_WEBLINK_MSG_QUEST:
    case UI_WEBLINK_MSG_SKILL:
    case UI_WEBLINK_MSG_PROFESSION:
        SetIdLink(link, hdr->msgId, (unsigned)(uintptr_t)p1);
        return 0;
    case UI_WEBLINK_MSG_GUILD: {
        const wchar_t* name = (const wchar_t*)p1;
        ASSERT_TEXT(name, "guildName");
        ASSERT_TEXT(name[0], "guildName[0]");
        SetType(link, LINK_GUILD);
        // When one guild link follows another, SetType clears nothing, and Append would add the
        // new name behind the old one.
        link->guildName.SetCount(0);
        link->guildName.Append(name, (unsigned)wcslen(name) + 1);
        BuildTooltip(*link);
        return 0;
    }
    case UI_WEBLINK_MSG_MAP: {
        const UiWebLinkMap& msg = *(const UiWebLinkMap*)p1;
        ASSERT_TEXT(msg.missionId < UI_MISSIONS, "msg.missionId < MISSIONS");
        ASSERT_TEXT(msg.missionMap < MISSION_MAPS, "msg.missionMap < MISSION_MAPS");
        SetLink(link, LINK_MAP, msg.missionId, msg.missionMap);
        return 0;
    }
    // The length is asked for first, then the text is fetched into one element more for the
    // terminator: a length of 5 makes a count of 6.
    case UI_WEBLINK_MSG_GET_TEXT: {
        TArray<wchar_t>* text = (TArray<wchar_t>*)p2;
        ASSERT_TEXT(text, "decodedText");
        const FrameId button = FrameGetChild(hdr->frameId, CHILD_BUTTON);
        unsigned length = 0;
        FrameSendMsg(button, CTL_TEXTBTN_MSG_GET_LENGTH, &length, nullptr);
        text->SetCount(length + 1);
        CtlTextBtnGetText(button, text->Ptr(), length + 1);
        return 0;
    }
    case UI_WEBLINK_MSG_IS_AVAILABLE:
        ASSERT_TEXT(p2, "pageIsAvailable");
        *(uint32_t*)p2 = link->pageIsAvailable;
        return 0;
    case UI_WEBLINK_MSG_SET_CAPTION:
        CtlTextBtnSetCodedText(FrameGetChild(hdr->frameId, CHILD_BUTTON), (const wchar_t*)p1);
        return 0;
    // The target is unchanged here; only the tip is built again. The broadcast registered at
    // creation brings this message.
    case FRAME_MSG_UI_SCALE:
        BuildTooltip(*link);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        FrameMsgNotify* notify = (FrameMsgNotify*)p1;
        // A notification that is already handled, or that comes from another child, goes to the
        // base proc untouched.
        if (notify->handled || notify->childId != CHILD_BUTTON)
            break;
        if (notify->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED) {
            ASSERT_TEXT(link->pageIsAvailable, "m_pageIsAvailable");
            char url[URL_CHARS];
            BuildUrl(*link, url, sizeof(url));
            UiOpenUrl(url);
            notify->handled = 1;
        } else if (notify->notifyId == CTL_TEXTBTN_NOTIFY_READY) {
            FrameNotify(hdr->frameId, UI_WEBLINK_NOTIFY_READY, notify->notifyParam, nullptr);
            notify->handled = 1;
        }
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        FrameRect margins = {0, 0, layout->clientWidth, layout->clientHeight};
        FrameMarginsParams params = {};
        FrameMarginsPlace(FrameGetChild(hdr->frameId, CHILD_BUTTON),
                          FRAME_PLACE_LEFT | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH, &margins, &params);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        FrameVec2 size = FrameMeasure(FrameGetChild(hdr->frameId, CHILD_BUTTON),
                                      {measure->innerWidth, measure->innerHeight});
        if (hdr->styles & UI_WEBLINK_STYLE_TALL)
            size.y += 8;
        *measure->result = size;
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
