// The message of the day panel: the announcements of the file the
// authentication server keeps, for this client's region and language, and
// the built-in ones of the date and the week, each a collapsible entry.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/ui.h"

namespace {

// Gathers announcements into a list and shows them in a panel that stays invisible while there is
// nothing to show. CMotd::Build needs the server's region, loads the file, lets ActMotdEntries
// choose the records and hands each record's address to a new CEntry, which makes a header, a
// hidden body and an expand button from it. Nothing is updated in place: a change of UI scale or a
// server event runs Build again, which replaces the whole list.
const unsigned TEXT_ANNOUNCE = 33250, ANNOUNCE_TEXT_STYLE = 8, VIEW_STYLE = 0x20000;
const unsigned HEADER_STYLE = 0x300, BODY_STYLE = 0x301, HEADER_MARKUP_STYLE = 0x110;
const unsigned LANGUAGE_TRADITIONAL_CHINESE = 6;
const uint32_t HEADER_COLOR = 0xFFF0F0F0, HEADER_COLOR_CHT = 0xFFFFFFFF;
const float FADE_S = 0.25f, MARGIN = 16, TEXT_WIDTH = 310, INDENT = 20, GAP = 10, EXPAND_SIDE = 16,
            EXPAND_DROP = 13;
const unsigned LINK_CHARS = 256;
const wchar_t CHAT_FILTER[] = L"ChatFilter";

// --- an entry

class CEntry final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the parameter, and the parameter is itself the record's address,
        // hence the double indirection. The record belongs to a vector local to Build, so all that
        // is needed is read here and no pointer to it is kept.
        const ActMotdEntryRecord* record = *(const ActMotdEntryRecord* const*)createParam;
        ASSERT_TEXT(record, "data.createParam");
        const bool cht = ActTextLanguage() == LANGUAGE_TRADITIONAL_CHINESE;
        // The file's texts are the server's: held as literal text around their markup.
        const wchar_t* header =
            record->headerId != ACT_TEXT_NONE ? TextEncodeId(record->headerId) : TextEncodeLiteral(record->header.c_str());
        const FrameId h = FrameCreate(m_frameId, HEADER_STYLE, ACT_MOTD_ENTRY_CHILD_HEADER, CtlTextMlProc,
                                      (uintptr_t)header);
        FrameSetTextStyle(h, cht ? 1 : 7);
        CtlTextMlSetTextColor(h, cht ? &HEADER_COLOR_CHT : &HEADER_COLOR);
        CtlTextMlSetStyle(h, HEADER_MARKUP_STYLE);
        const wchar_t* body =
            record->bodyId != ACT_TEXT_NONE ? TextEncodeId(record->bodyId) : TextEncodeLiteral(record->body.c_str());
        const FrameId b = FrameCreate(m_frameId, BODY_STYLE, ACT_MOTD_ENTRY_CHILD_BODY, CtlTextMlProc, (uintptr_t)body);
        // Matches m_expanded, which starts false. From here on only Toggle changes the two, always
        // together.
        FrameShow(b, false);
        FrameCreate(m_frameId, 0, ACT_MOTD_ENTRY_CHILD_EXPAND, UiCtlBtnExpandProc, 0);
        FrameSetCursor(h, 1);
        FrameSetCursor(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_EXPAND), 1);
        // Toggle looks up the body and the button by their child codes, so it can run only after
        // both are created. It is silent here because nobody clicked.
        if (record->first)
            Toggle(false);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case ACT_MOTD_ENTRY_CHILD_EXPAND:
            if (n->notifyId == FRAME_NOTIFY_CLICK)
                Toggle(true);
            break;
        case ACT_MOTD_ENTRY_CHILD_HEADER:
            // An anchor in the header folds the entry like any other click on it. Only the body's
            // anchors reach OpenLink.
            if (n->notifyId == FRAME_NOTIFY_CLICK || n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR)
                Toggle(true);
            break;
        case ACT_MOTD_ENTRY_CHILD_BODY:
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR)
                OpenLink((unsigned)n->notifyParam);
            break;
        default: break;
        }
    }
    // Heights count upward from the lower edge, so an open body lies at the bottom and lifts the
    // header above it. With a header 20 high and a body 60 high, the body starts at 10, the header
    // at 10 + 60 + 10 = 80, and the button at 80 + 20 - 13 = 87. Closed, the header starts at 10.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const FrameId header = FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_HEADER);
        const FrameId body = FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_BODY);
        const FrameVec2 h = FrameMeasure(header, {TEXT_WIDTH, 0});
        float y = GAP;
        if (m_expanded) {
            const FrameVec2 b = FrameMeasure(body, {TEXT_WIDTH, 0});
            FrameSetRect(body, {INDENT, GAP}, {TEXT_WIDTH, b.y});
            y += b.y + GAP;
        }
        FrameSetRect(header, {INDENT, y}, {std::max(h.x, layout.clientWidth - INDENT), h.y});
        // The button's lower edge lies 13 below the header's upper edge.
        FrameSetRect(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_EXPAND), {0, y + h.y - EXPAND_DROP},
                     {EXPAND_SIDE, EXPAND_SIDE});
    }
    // Must add up the same parts as OnLayout, measured at the same TEXT_WIDTH, or the entry's
    // frame would not fit its children. A header of 20 gives 40 closed; an open body of 60 adds
    // 70, so 110, which leaves a gap of 10 above the header.
    void OnMeasure(void* p1) override {
        const FrameVec2 h = FrameMeasure(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_HEADER), {TEXT_WIDTH, 0});
        float height = h.y + 2 * GAP;
        if (m_expanded)
            height += FrameMeasure(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_BODY), {TEXT_WIDTH, 0}).y + GAP;
        *((const FrameMsgMeasure*)p1)->result = {h.x + INDENT, height};
    }

private:
    // Flips the state and brings the body, the button's check mark and the layout into line with
    // it. The entry's height changes too, so the parent is notified last, when the new state is
    // complete.
    void Toggle(bool sound) {
        if (sound)
            UiPlaySound(UiArtPath(175330).path, false);
        m_expanded = !m_expanded;
        FrameShow(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_BODY), m_expanded);
        CtlBtnSetChecked(FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_EXPAND), m_expanded);
        FrameInvalidateLayout(m_frameId);
        FrameNotify(m_frameId, FRAME_NOTIFY_EX, 0, nullptr);
    }
    // The anchor's parameter, or its text when it has none; the file comes
    // from the server, so only web addresses open.
    void OpenLink(unsigned anchor) {
        const FrameId body = FrameGetChild(m_frameId, ACT_MOTD_ENTRY_CHILD_BODY);
        // Starts empty, so if no parameter is written, url[0] stays zero and the anchor's text is
        // tried instead.
        wchar_t url[LINK_CHARS] = {};
        CtlTextMlGetAnchorParam(body, anchor, LINK_CHARS, url);
        if (!url[0])
            CtlTextMlGetAnchorText(body, anchor, LINK_CHARS, url);
        if (!ActMotdLinkAllowed(url)) {
            LogPrintf(LOG_WARNING, L"MotD: link '%s' is no web address: not opened", url);
            return;
        }
        UiOpenUrlW(url);
    }

    // Held by the entry alone, so it is lost when Build replaces the list: afterwards the first
    // entry is open again and the others closed.
    bool m_expanded = false;
};

// --- the panel

class CMotd final : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId announce = FrameCreate(m_frameId, 0, ACT_MOTD_CHILD_ANNOUNCE, CtlTextProc, 0, L"Announce");
        CtlTextSetCodedText(announce, TextEncodeId(TEXT_ANNOUNCE));
        FrameSetTextStyle(announce, ANNOUNCE_TEXT_STYLE);
        FrameCreate(m_frameId, VIEW_STYLE, ACT_MOTD_CHILD_LIST, UiCtlViewProc, 0, L"List");
        // Invisible from the start, since Build may return without a list. Only its last step
        // fades the panel in.
        FrameSetOpacity(m_frameId, 0);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_UI_SCALE);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        Build();
        FrameApplyForm(m_frameId, L"Motd");
    }
    void OnUiScale(void*) override { Build(); }
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        // Build gives up while the region is pending, and these events are what makes it try
        // again.
        if (event.code == NETCLI_RESULT_SERVER_VALUE || event.code == NETCLI_RESULT_SERVER_DATA)
            Build();
    }
    void OnGetMargins(void* margins) override {
        if (margins)
            *(FrameRect*)margins = {MARGIN, MARGIN, MARGIN, MARGIN};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const FrameId announce = Child(ACT_MOTD_CHILD_ANNOUNCE);
        // The announcement line takes its font's height plus 4 at the top, as heights count upward
        // here too. The list gets the rest, held at zero when the panel is lower than that line.
        const float line = FrameGetFontHeight(announce) + 4;
        FrameSetRect(announce, {0, layout.clientHeight - line}, {layout.clientWidth, line});
        FrameSetRect(Child(ACT_MOTD_CHILD_LIST), {0, 0}, {layout.clientWidth, std::max(0.0f, layout.clientHeight - line)});
    }
    unsigned Entries() const { return m_entries; }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Build() {
        // Fades out before anything is known. If the region is pending or no entry applies, the
        // panel simply stays hidden.
        FrameFadeOpacity(m_frameId, 1, 0, FADE_S, 0);
        const int region = ActServerRegion();
        if (region == -1)
            return;
        wchar_t path[32];
        ArchiveFileIdToPath(ACT_MOTD_FILE_ID, path, 32);
        HProfile file = ProfileCreate();
        // A file that does not load is no reason to stop: with a null handle ActMotdEntries still
        // returns the built-in announcements.
        if (!ProfileLoad(file, path)) {
            HandleClose(HandleToRec(file));
            file = nullptr;
        }
        // Has to live until the loop below has created the items, because each is given a pointer
        // into this vector. It must not grow or be reordered meanwhile.
        const std::vector<ActMotdEntryRecord> entries =
            ActMotdEntries(file, region, ActTextLanguage(), TimeGetFileTime(), TimeGetMinutes());
        if (file)
            HandleClose(HandleToRec(file));
        const FrameId view = Child(ACT_MOTD_CHILD_LIST);
        // The old page goes first, so the view never holds two lists and CtlViewGetPage below
        // finds the new one.
        if (const FrameId old = CtlViewGetPage(view))
            FrameDestroy(old);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        const FrameId list = CtlViewGetPage(view);
        for (unsigned i = 0; i < entries.size(); ++i)
            CtlFrameListAddItem(list, {0, i, ActMotdEntryProc, (uintptr_t)&entries[i]});
        m_entries = (unsigned)entries.size();
        LogPrintf(LOG_INFO, "MotD: %u entries", m_entries);
        if (m_entries)
            FrameFadeOpacity(m_frameId, 0, 1, FADE_S, 0);
    }

    // The count of the last Build that ran to its end. One that returns early for a pending region
    // leaves it, and the old list, as they were.
    unsigned m_entries = 0;
};

}  // namespace

// File sections come first, in the file's order, then the built-in announcements. A null file
// yields the built-in ones alone, and the result may be empty.
std::vector<ActMotdEntryRecord> ActMotdEntries(HProfile file, int region, unsigned textLanguage, uint64_t utcFileTime,
                                               unsigned minutesSince2001) {
    std::vector<ActMotdEntryRecord> entries;
    const uint32_t mask = ActMotdClientMask(region, textLanguage);
    if (file) {
        HProfSectionEnum sections = ProfileSectionEnumCreate(file);
        while (const wchar_t* section = ProfileSectionEnumNext(sections)) {
            // This section shares the file but is no announcement. Its name is compared without
            // regard to case.
            if (!StrCmpI(section, CHAT_FILTER))
                continue;
            uint32_t exact = 0, partial = 0;
            // Missing keys read as empty text and so as no flags, which applies to every client.
            // One unknown token in either key drops the whole section rather than showing it to
            // the wrong clients.
            if (!ActMotdParseFlags(ProfileGetString(file, section, L"exact", L""), &exact) ||
                !ActMotdParseFlags(ProfileGetString(file, section, L"partial", L""), &partial) ||
                !ActMotdApplies(exact, partial, mask))
                continue;
            entries.push_back({ProfileGetString(file, section, L"header", L""), ProfileGetString(file, section, L"text", L""),
                               ACT_TEXT_NONE, ACT_TEXT_NONE, false});
        }
        HandleClose(HandleToRec(sections));
    }
    ActMotdAnnouncement builtIns[ACT_MOTD_BUILT_INS];
    const unsigned count = ActMotdBuiltIns(utcFileTime, minutesSince2001, builtIns);
    for (unsigned i = 0; i < count; ++i)
        entries.push_back({{}, {}, builtIns[i].headerId, builtIns[i].bodyId, false});
    // Marked only after both sources are gathered, because the first entry is a built-in one when
    // no section applies.
    if (!entries.empty())
        entries[0].first = true;
    return entries;
}

bool ActMotdLinkAllowed(const wchar_t url[]) {
    if (!url)
        return false;
    const unsigned length = StrLen(url);
    return (length > 7 && !StrCmpI(url, L"http://", 7)) || (length > 8 && !StrCmpI(url, L"https://", 8));
}

int ActMotdEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CEntry>(hdr, p1, p2);
}

int ActMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CMotd>(hdr, p1, p2);
}
