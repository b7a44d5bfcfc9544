// Shared by the scene's tests: the frame system with a Game frame that
// records what the scene raises, screens that record what they are sent, the
// outside world recorded, and the fake model operations over the generated
// stage.
#pragma once

#include <gtest/gtest.h>

// windows.h (through the model tests' helpers) declares a FrameRect of its own.
#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/composite/composite.h"
#include "qm/ui/pregame/tests/pgentry.h"
#include "qm/ui/char/tests/uimodeltest.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/pregame/pgint.h"
#include "qm/ui/ui.h"
#include "qm/ui/pregame/pgscenetest.h"

namespace pgtest {

struct Raised {
    unsigned code;
    uintptr_t param;
};

inline std::vector<Raised> s_raised;
inline std::vector<unsigned> s_broadcasts;
inline std::vector<std::string> s_asked;  // the outside world's calls, one line each
inline std::vector<std::pair<unsigned, unsigned>> s_screenMsgs;  // child code, message
inline std::set<unsigned> s_present;   // archive files that exist
inline unsigned s_uiState = UI_STATE_PREGAME;
inline unsigned s_selectAnswer = PREGAME_NONE;  // the select frame's selected slot
inline std::vector<std::wstring> s_log;

inline int GameProc(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        s_raised.push_back({n.notifyId, n.notifyParam});
    } else if (hdr->msgId == UI_MSG_CHAR_SELECT_ENTER || hdr->msgId == UI_MSG_LOGIN_ENTER) {
        s_broadcasts.push_back(hdr->msgId);
    }
    return 0;
}

inline int ScreenProc(const FrameMsgHdr* hdr, void*, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < FRAME_MSG_UI_NOTIFY_FIRST) {
        const unsigned code = FrameGetChildCode(hdr->frameId);
        s_screenMsgs.push_back({code, hdr->msgId});
        if (code == UI_PREGAME_CHILD_SELECT && hdr->msgId == PREGAME_SELECT_MSG_GET_SLOT)
            *(unsigned*)p2 = s_selectAnswer;
    }
    return 0;
}

inline const PregameServices SERVICES = {
    [](unsigned fade) { s_asked.push_back("stop " + std::to_string(fade)); },
    [](unsigned file, uint32_t flags) {
        s_asked.push_back("play " + std::to_string(file) + " " + std::to_string(flags));
    },
    [](unsigned count, const unsigned files[], unsigned flags) {
        std::string line = "request";
        for (unsigned i = 0; i < count; ++i)
            line += " " + std::to_string(files[i]);
        s_asked.push_back(line + " flags " + std::to_string(flags));
    },
    [](unsigned file) { return s_present.count(file) != 0; },
    [] { s_asked.push_back("logout"); },
    [] { return s_uiState; },
};

class Scene : public uimodeltest::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        static bool s_logHooked = [] {
            LogAddHandler([](int, const wchar_t text[]) { s_log.push_back(text); });
            return true;
        }();
        (void)s_logHooked;
        s_raised.clear();
        s_broadcasts.clear();
        s_asked.clear();
        s_screenMsgs.clear();
        s_present.clear();
        s_log.clear();
        s_uiState = UI_STATE_PREGAME;
        s_selectAnswer = PREGAME_NONE;
        PregameSetServices(&SERVICES);
        const UiPregameScreens screens = {ScreenProc, ScreenProc, ScreenProc, ScreenProc};
        UiPregameSetScreens(&screens);
        FrameCoreStart(1024, 768);
        m_game = FrameCreate(0, FRAME_STYLE_FILL, 0, GameProc, 0, L"Game");
        FrameRegisterBroadcast(m_game, UI_MSG_CHAR_SELECT_ENTER);
        FrameRegisterBroadcast(m_game, UI_MSG_LOGIN_ENTER);
    }
    void TearDown() override {
        FrameCoreStop();
        CompositeShutdown();
        UiPregameSetScreens(nullptr);
        PregameSetServices(nullptr);
        ModelFixture::TearDown();
    }

    // The scene, at the login (a login parameter) or straight at character select.
    PregameScene* Create(bool login) {
        static const wchar_t s_account[] = L"account";
        m_frame = FrameCreate(m_game, FRAME_STYLE_FILL, 5, UiPregameProc, login ? (uintptr_t)s_account : 0);
        FrameLayoutPass();
        return PregameGetScene();
    }
    unsigned State() {
        unsigned state = 99;
        FrameSendMsg(m_frame, PREGAME_MSG_GET_STATE, nullptr, &state);
        return state;
    }
    FrameId Child(unsigned code) { return FrameGetChild(m_frame, code); }
    // A notification of one of the scene's screens.
    void Notify(unsigned child, unsigned code, uintptr_t param) { FrameNotify(Child(child), code, param, nullptr); }
    // A frame message straight to the procedure, as the frame system delivers it.
    void Deliver(unsigned msgId, void* p1, void* p2 = nullptr) {
        uintptr_t param = 0;
        const FrameMsgHdr hdr = {m_frame, msgId, &param, 0, 0, 0};
        UiPregameProc(&hdr, p1, p2);
    }
    UiCharModel* AddCharacter(const NetCliCharacter& entry) {
        UiCharModel* model = UiCharModelCreate();
        UiCharSlotAdd add = {&entry, model};
        Notify(UI_PREGAME_CHILD_SELECT, 7, (uintptr_t)&add);
        return model;
    }

    FrameId m_game = 0, m_frame = 0;
};

}  // namespace pgtest
