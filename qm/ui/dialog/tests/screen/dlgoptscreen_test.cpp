// The options dialog on the Direct3D 9 device under Wine, driven by real
// mouse and key input through the game window: a General box clicked writes
// its preference at once; the Sound tab opens and a click on the music
// slider moves the sound system's music volume; the Keys tab opens, a key
// pressed in the key box is captured and bound to the selected action. The
// General and Sound pages are kept beside this test as PNGs (by ImageMagick,
// when it is here).
// The UI tests' installation settings (the language rules read its territory)
// and the preference tests' archive: art files are looked up in the program's
// default archive.
#include "qm/ui/tests/uitest.h"

#include "engine/controls/ctldef.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/sound/sndmain.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/dialog/dlgopt.h"
#include "testpaths.h"

namespace {

const uint32_t BACKGROUND = 0x183050;
const unsigned ACTION_FIRST = 128;

FrameId s_root;
FrameId s_dialog;

int BackdropProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, BACKGROUND); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// No string files here: every coded text reads as one word, so that captions
// take room and can be clicked.
void DecodeAsWord(const wchar_t[], FrameTextResultFunc result, void* param) {
    result(L"Quillmoor", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

void Build() {
    static const FrameTextDecoder decoder = {DecodeAsWord, CancelNothing};
    FrameTextSetDecoder(&decoder);
    PrefInit();
    s_root = FrameCreate(0, 0, 0, BackdropProc, 0);
    FrameSetRect(s_root, {0, 0}, {640, 480});
    s_dialog = FrameCreate(s_root, 0, 0, DlgOptionsProc, 0, L"Options");
    FramePushClass(s_dialog, UiCtlDlgProc, UI_DLG_CAPTION);
    FrameSetRect(s_dialog, {20, 10}, {600, 460});
}

void Close() {
    FrameDestroy(s_root);
    PrefShutdown();
    FrameTextSetDecoder(nullptr);
}

class DlgOptScreen : public ScreenFixture {
protected:
    DlgOptScreen() : ScreenFixture(Build, Close) {}

    FrameId Tabs() {
        TestInContext in(m_live);
        return FrameGetChild(s_dialog, DLG_OPTIONS_CHILD_TABS);
    }
    FrameId TabButton(unsigned page) {
        TestInContext in(m_live);
        return FrameGetChild(FrameGetChild(s_dialog, DLG_OPTIONS_CHILD_TABS), (unsigned)CtlPageBtnCode((int)page));
    }
    // A page's own frame: inside the view and its list for a scrolled page.
    FrameId PageChild(unsigned page, unsigned code) {
        TestInContext in(m_live);
        FrameId frame = FrameGetChild(FrameGetChild(s_dialog, DLG_OPTIONS_CHILD_TABS), page);
        if (page != DLG_OPTIONS_PAGE_KEYS)
            frame = FrameGetChild(FrameGetChild(FrameGetChild(frame, 0), 0), 0);
        return FrameGetChild(frame, code);
    }
    void Save(const ScreenShot& shot, const char name[]) {
        ASSERT_TRUE(shot.IsComplete());
        ExpectAt(shot, {630, 475}, BACKGROUND, "the backdrop");
        if (ImageJudgeAvailable()) {
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(DLG_SCREEN_DIR) + "/" + name).c_str()));
        }
    }
};

TEST_F(DlgOptScreen, PagesTakeRealInput) {
    Steps(4);
    // General: a box clicked writes its flag at once.
    const FrameId invert = PageChild(DLG_OPTIONS_PAGE_GENERAL, 8);
    ASSERT_TRUE(invert);
    unsigned before;
    {
        TestInContext in(m_live);
        before = PrefGetFlag(22);
    }
    m_window.Click(Centre(invert));
    Steps(2);
    {
        TestInContext in(m_live);
        EXPECT_EQ(PrefGetFlag(22), before ? 0u : 1u);
    }
    Save(Capture(), "options-general.png");

    // Sound: the tab, then the music slider moved by a click on its track.
    m_window.Click(Centre(TabButton(DLG_OPTIONS_PAGE_SOUND)));
    Steps(3);
    const FrameId music = PageChild(DLG_OPTIONS_PAGE_SOUND, 4);
    ASSERT_TRUE(music);
    int start;
    {
        TestInContext in(m_live);
        EXPECT_EQ(FrameAsk<int>(Tabs(), CTL_PAGE_MSG_GET_CURRENT), (int)DLG_OPTIONS_PAGE_SOUND);
        start = CtlSliderGetValue(music);
    }
    const FrameRect track = RectOf(music);
    m_window.Click({track.x0 + (track.x1 - track.x0) * 0.1f, (track.y0 + track.y1) / 2});
    Steps(3);
    {
        TestInContext in(m_live);
        const int value = CtlSliderGetValue(music);
        EXPECT_NE(value, start);
        EXPECT_EQ((int)(SndGetTypeVolume(SND_TYPE_MUSIC) * 100 + 0.5f), value) << "read back from the sound system";
        EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), (unsigned)value);
    }
    Save(Capture(), "options-sound.png");

    // Keys: a key pressed in the box is captured, then bound to the first action.
    m_window.Click(Centre(TabButton(DLG_OPTIONS_PAGE_KEYS)));
    Steps(3);
    const FrameId box = PageChild(DLG_OPTIONS_PAGE_KEYS, 8);
    const FrameId assign = PageChild(DLG_OPTIONS_PAGE_KEYS, 9);
    ASSERT_TRUE(box && assign);
    unsigned keys[PREF_KEYS];
    {
        TestInContext in(m_live);
        memcpy(keys, PrefGetKeys(), sizeof(keys));
    }
    m_window.Click(Centre(box));
    Steps(2);
    m_window.KeyDown('Q');
    Steps(1);
    m_window.KeyUp('Q');
    Steps(2);
    {
        TestInContext in(m_live);
        EXPECT_TRUE(FrameIsEnabled(assign)) << "a key is captured";
    }
    m_window.Click(Centre(assign));
    Steps(2);
    {
        TestInContext in(m_live);
        unsigned changed = 0;
        for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
            changed += PrefGetKeys()[slot] != keys[slot] && PrefGetKeys()[slot] == ACTION_FIRST;
        EXPECT_EQ(changed, 1u) << "one key now makes the first action";
    }
}

}  // namespace
