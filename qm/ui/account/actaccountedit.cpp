// The account edit: a game edit that marks characters an account name cannot
// hold and, in the territories with a login domain of their own, shows that
// domain after a name typed without "@". The domain is part of the name it
// reports.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "net/gamelib/gmname.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

// Extends the game edit through its base procedure, with one AccountEdit per frame holding the
// login territory. When the text changes or is set, the refused characters are marked again and
// the domain label is created, updated or removed. The label's user data holds the suffix
// territory it shows, and the name request reads it back to append the same domain. So the label
// is both display and state: without it the typed text is reported alone.
const unsigned LABEL_STYLE = 0x20100;
const uint32_t LABEL_COLOR = 0x60FFFFFF;
// No row of SUFFIXES has this number, so it yields no domain, and a new label carrying it differs
// from every real suffix.
const unsigned NO_SUFFIX = 7;
const unsigned LANGUAGE_KOREAN = 1, LANGUAGE_TRADITIONAL_CHINESE = 6, LANGUAGE_JAPANESE = 8;
const float LABEL_GAP = 4.0f;

struct AccountEdit {
    unsigned territory = ACT_ACCOUNT_NO_TERRITORY;
};

// The publisher's login domains, by suffix territory.
struct Suffix {
    unsigned territory;
    const wchar_t* domain;
};
// These numbers are not login territories: ActAccountSuffixTerritory turns login territory 1 into
// 5 and 2 into 6.
const Suffix SUFFIXES[] = {
    {1, L"@kr.quillmoor.net"}, {3, L"@tw.quillmoor.net"}, {4, L"@jp.quillmoor.net"},
    {5, L"@cn.quillmoor.net"}, {6, L"@hk.quillmoor.net"},
};

void ReadTyped(FrameId edit, wchar_t out[ACT_ACCOUNT_CHARS]) {
    CtlEditGetText(edit, ACT_ACCOUNT_CHARS, out);
}

bool HasAt(const wchar_t text[]) {
    for (const wchar_t* c = text; *c; ++c)
        if (*c == L'@')
            return true;
    return false;
}

// Language and region are read afresh on each call, so a change in them shows at the next update.
// With force the text is set even if the suffix is the same.
void UpdateSuffix(FrameId edit, const AccountEdit& state, bool force) {
    wchar_t typed[ACT_ACCOUNT_CHARS];
    ReadTyped(edit, typed);
    FrameId label = FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX);
    const unsigned s = ActAccountSuffixTerritory(state.territory, ActTextLanguage(), ActServerRegion());
    const wchar_t* domain = ActAccountSuffix(s);
    // With the Korean suffix, "ann" shows the label and "ann@" removes it, so a full address is
    // never given a second domain.
    if (HasAt(typed) || !domain) {
        ActDestroy(label);
        return;
    }
    if (!label) {
        label = FrameCreate(edit, LABEL_STYLE, ACT_ACCOUNT_CHILD_SUFFIX, CtlTextProc, 0, L"TxtSuffix");
        FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)&LABEL_COLOR, nullptr);
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
        // The suffix is a real one at this point, so the comparison below is sure to set the new
        // label's text.
        FrameSetUserData(label, NO_SUFFIX);
    }
    if (FrameGetUserData(label) != s || force) {
        CtlTextSetText(label, domain);
        FrameSetUserData(label, s);
    }
    FrameInvalidateLayout(edit);
}

// Marks the characters an account name cannot hold (A-Z count as a-z).
void MarkRefused(FrameId edit) {
    wchar_t typed[ACT_ACCOUNT_CHARS];
    ReadTyped(edit, typed);
    uint32_t refused[ACT_ACCOUNT_CHARS] = {};
    const unsigned count = StrLen(typed);
    for (unsigned i = 0; i < count; ++i) {
        wchar_t c = typed[i];
        // Only the copy being tested is lowered; the text in the edit keeps its capitals.
        if (c >= L'A' && c <= L'Z')
            c = (wchar_t)(c - L'A' + L'a');
        refused[i] = GmNameIsEmailChar(c, NAME_EMAIL_LIST) ? 0 : 1;
    }
    // The attributes point into this function's own array, so they are good only until it returns.
    const CtlEditAttributes attributes = {count, refused};
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_ATTRIBUTES, (void*)&attributes, nullptr);
}

void LayoutLabel(FrameId edit) {
    const FrameId label = FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX);
    if (!label)
        return;
    FrameVec2 position, size, parentSize;
    FrameGetGeometry(edit, &position, &size, &parentSize, nullptr);
    const FrameVec2 labelSize = FrameMeasureUnbounded(label);
    // The label ends at the edit's right side; the typed text runs up to it.
    const float width = labelSize.x + LABEL_GAP;
    // With an edit 200 wide and a label of 90, the width is 94 and the label starts at 106. In an
    // edit narrower than that it starts at 0.
    FrameSetRect(label, {size.x > width ? size.x - width : 0, 0}, {width, size.y});
}

AccountEdit* State(const FrameMsgHdr* hdr) {
    // The state exists from the start of the create message to the end of the destroy message; a
    // call outside that span asserts.
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (AccountEdit*)*hdr->param;
}

}  // namespace

// The order of the tests is the priority: login territory, then text language, then server region.
// Login territory 1 with Korean text gives 5, not 1. Regions 1, 3 and 4 are already suffix numbers
// and pass unchanged; any other region gives NO_SUFFIX.
unsigned ActAccountSuffixTerritory(unsigned loginTerritory, unsigned textLanguage, int serverRegion) {
    if (loginTerritory == 2)
        return 6;
    if (loginTerritory == 1)
        return 5;
    if (textLanguage == LANGUAGE_KOREAN)
        return 1;
    if (textLanguage == LANGUAGE_TRADITIONAL_CHINESE)
        return 3;
    if (textLanguage == LANGUAGE_JAPANESE)
        return 4;
    if (serverRegion == 1 || serverRegion == 3 || serverRegion == 4)
        return (unsigned)serverRegion;
    return NO_SUFFIX;
}

// Null means no domain, which UpdateSuffix takes as the reason to remove the label.
const wchar_t* ActAccountSuffix(unsigned territory) {
    for (const Suffix& s : SUFFIXES)
        if (s.territory == territory)
            return s.domain;
    return nullptr;
}

int ActCtlAccountEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId edit = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlEditProc; return 0;
    case FRAME_MSG_CREATE: {
        // The state is stored before the base procedure runs, because a text or change message
        // arriving during creation would need it.
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t)new (ExeHeapAlloc(sizeof(AccountEdit), 0, __FILE__, __LINE__)) AccountEdit();
        const int result = FrameCallBaseProc(hdr, p1, p2);
        CtlEditSetMaxChars(edit, ACT_ACCOUNT_CHARS);
        UpdateSuffix(edit, *State(hdr), false);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base goes first so that messages it causes still find the state. The memory is freed
        // without running a destructor, which holds only while AccountEdit has plain members.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(State(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Only the edit's own change counts, not a notice from a child. The message still goes on
        // to the base afterwards.
        if (n->frameId == edit && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            MarkRefused(edit);
            UpdateSuffix(edit, *State(hdr), false);
        }
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        LayoutLabel(edit);
        return result;
    }
    case CTL_EDIT_MSG_SET_TEXT: {
        // The base must store the new text first, since both calls below read it back from the
        // edit.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        MarkRefused(edit);
        UpdateSuffix(edit, *State(hdr), false);
        return result;
    }
    case ACT_ACCOUNT_MSG_GET_NAME: {
        const unsigned chars = (unsigned)(uintptr_t)p1;
        wchar_t* out = (wchar_t*)p2;
        ASSERT_TEXT(out && chars, "name");
        CtlEditGetText(edit, chars, out);
        // The domain goes in at the end of the typed text, limited to the room left: "ann" in a
        // buffer of 64 leaves 61 characters for it. An empty edit that shows a label reports the
        // domain alone.
        if (const FrameId label = FrameGetChild(edit, ACT_ACCOUNT_CHILD_SUFFIX)) {
            const unsigned length = StrLen(out);
            if (const wchar_t* domain = ActAccountSuffix((unsigned)FrameGetUserData(label)))
                StrCopy(out + length, domain, chars - length);
        }
        return 0;
    }
    case ACT_ACCOUNT_MSG_SET_TERRITORY: {
        const unsigned territory = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(territory < LOGIN_TERRITORIES, "territory < LOGIN_TERRITORIES");
        State(hdr)->territory = territory;
        UpdateSuffix(edit, *State(hdr), true);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
