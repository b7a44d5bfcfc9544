// The login screen's small shared pieces: the server's region, the text
// language and the text buttons' colours.
#include "engine/controls/ctltextbtn.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/uilang.h"

namespace {

// Wraps calls of the network, language and frame layers so that the login screen's code gets plain
// values and ready-made buttons.
const uint32_t TEXT_BTN_COLOR = 0xFFFFEAB8;
const uint32_t TEXT_BTN_HOVER_COLOR = 0xFFFFF5DF;

}  // namespace

// Returns -1 only while the answer is pending, which callers such as CMotd::Build take as a sign
// to wait.
int ActServerRegion() {
    int status = NET_PENDING;
    const unsigned value = NetCliGetServerValue(&status);
    return status == NET_PENDING ? -1 : (int)value;
}

// A negative language becomes 0, so the result can serve as a bit number in ActMotdClientMask.
unsigned ActTextLanguage() {
    const int language = UiLanguageGet(UI_LANGUAGE_TEXT);
    return language < 0 ? 0 : (unsigned)language;
}

// Null, invalid and already dying frames are ignored, so a repeated call does no harm.
void ActDestroy(FrameId frame) {
    if (frame && FrameIsValid(frame) && !FrameIsDestroying(frame))
        FrameDestroy(frame);
}

FrameId ActCreateTextBtn(FrameId parent, unsigned code, unsigned textId, const wchar_t name[]) {
    const FrameId button = FrameCreate(parent, 0, code, CtlTextBtnProc, (uintptr_t)TextEncodeId(textId), name);
    // The colours are passed by address, and as constants of the file they outlive the button.
    FrameSendMsg(button, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&TEXT_BTN_COLOR, nullptr);
    FrameSendMsg(button, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)&TEXT_BTN_HOVER_COLOR, nullptr);
    return button;
}

UiErrorRecord ActLoginErrorRecord(const NetCliLoginResult& result, unsigned code) {
    // Cleared first, so the fields not set below stay empty.
    UiErrorRecord record = {};
    record.code = code;
    record.name = result.accountName;
    record.address = result.serverAddress;
    record.territory = (int32_t)result.territory;
    return record;
}
