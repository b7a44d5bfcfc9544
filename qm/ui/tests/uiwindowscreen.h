// What the screen tests of game windows share: the program's own frame tree
// on the Direct3D 9 device of the test display (the root and its Game frame,
// taken to the game by the notifications the client gets when it enters a
// map, with the test's own game view), the preferences started on the
// preference tests' archive, coded text shown as its literal runs, and the
// picture kept beside the test. A test opens its window inside the context
// (TestInContext) on View(), or drives it through the stand-ins.
#pragma once

#include "engine/controls/tests/screen/screenfixture.h"
#include "qm/pref/pref.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uigame.h"

// Coded text as a player reads it where the strings are not in the test
// content: the characters of its literal runs, or one word when it has none.
inline std::wstring UiWindowScreenLiterals(const wchar_t coded[]) {
    std::wstring text;
    for (const wchar_t* c = coded; *c; ++c)
        if (*c >= 32 && *c < 256)
            text += *c;
    return text;
}
inline void UiWindowScreenDecode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    const std::wstring text = UiWindowScreenLiterals(coded);
    result(text.empty() ? L"Quillmoor" : text.c_str(), param);
}
inline void UiWindowScreenCancel(FrameTextResultFunc, void*) {}

inline FrameProc g_uiWindowScreenView;

inline FrameId UiWindowScreenGame() {
    return FrameFindByName(FrameFindByName(0, L"Root"), L"Game");
}

// The root and its Game frame with the hooks given (the program's own, in
// the program's benchmark), before any map.
inline void UiWindowScreenStart(const UiHooks& hooks) {
    static const FrameTextDecoder decoder = {UiWindowScreenDecode, UiWindowScreenCancel};
    FrameTextSetDecoder(&decoder);
    PrefInit();
    UiSetHooks(&hooks);
    UiLanguageReset();
    UiContextCreate();
    UiRootCreate();
}

inline void UiWindowScreenBuild() {
    UiHooks hooks = UiTestHooks();
    hooks.gameViewProc = g_uiWindowScreenView;
    UiWindowScreenStart(hooks);
    // Into a map: the loading screen, then the game view.
    uint32_t words[3] = {1, 2, 3};
    FrameBroadcast(UI_MSG_LOADING_BEGINS, words, 0);
    FrameBroadcast(UI_MSG_AGENT_INIT_REPORTING, nullptr, 0);
}

inline void UiWindowScreenClose() {
    if (const FrameId root = FrameFindByName(0, L"Root"))
        FrameDestroy(root);
    UiContextDestroy();
    UiSetHooks(nullptr);
    PrefShutdown();
    FrameTextSetDecoder(nullptr);
}

class UiWindowScreen : public ScreenFixture {
protected:
    // view: the game view's procedure (the Game frame's child 6).
    explicit UiWindowScreen(FrameProc view) : ScreenFixture(UiWindowScreenBuild, UiWindowScreenClose) {
        g_uiWindowScreenView = view;
    }
    FrameId View() {
        TestInContext in(m_live);
        return FrameGetChild(UiWindowScreenGame(), UI_GAME_CHILD_GAME_VIEW);
    }
    // The picture as a PNG in the folder, when ImageMagick is here.
    void Keep(const ScreenShot& shot, const char folder[], const char name[]) {
        ASSERT_TRUE(shot.IsComplete());
        if (ImageJudgeAvailable()) {
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(folder) + "/" + name).c_str()));
        }
    }
    // How many pixels of a rectangle (frame units) differ from a colour.
    unsigned CountUnlike(const ScreenShot& shot, const FrameRect& rect, uint32_t rgb) {
        const POINT a = m_window.ClientPixel({rect.x0, rect.y0}), b = m_window.ClientPixel({rect.x1, rect.y1});
        unsigned count = 0;
        for (LONG y = std::max(0L, std::min(a.y, b.y)); y < std::min((LONG)HEIGHT, std::max(a.y, b.y)); ++y)
            for (LONG x = std::max(0L, std::min(a.x, b.x)); x < std::min((LONG)WIDTH, std::max(a.x, b.x)); ++x)
                count += !ScreenTestNear(shot.Pixel((unsigned)x, (unsigned)y), rgb, TOLERANCE);
        return count;
    }
};
