// The shared game controls in one test screen on the Direct3D 9 device under
// Wine, driven by real mouse and key input through the game window: the
// district selector opened by a click asks for counts and reopens with the
// stand-in server's numbers, a name typed into the name entry passes its
// rules, the group header opens, the web link and the URL button open their
// pages. The picture is kept beside this test as a PNG (by ImageMagick, when
// it is here).
// The test archive of the preference tests: art and icon files are looked up
// in the program's default archive.
#include "qm/pref/tests/preftest.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictlprogressthin.h"
#include "qm/ui/controls/uictlhint.h"
#include "qm/ui/ui.h"
#include "qm/ui/uictldistrict.h"
#include "qm/ui/uictlplace.h"
#include "qm/ui/uictlurl.h"
#include "qm/ui/uictlweblink.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uiframequeue.h"
#include "qm/ui/uinamecreator.h"
#include "qm/ui/uitabard.h"
#include "qm/composite/composite.h"
#include "tools/standin/servers/sidistrict.h"
#include "testpaths.h"

namespace {

const uint32_t BACKGROUND = 0x183050;
const uint32_t QUEUED_FACE = 0x30A050;
const unsigned TABARD_TEAM = 2;  // red
const uint32_t TABARD_COLOR = 0xFF0000;
const uint32_t THIN_FILL = 0xE0C020;
const unsigned MISSION = 100;

struct Ui {
    FrameId dialog, district, webLink, url, name, hint, header, stat, shy, queue, queued, thin, selection, tabard;
};
Ui s_ui;
unsigned s_countRequests;
std::vector<std::string> s_opened;

int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, BACKGROUND); break;
    case UI_MSG_URL_OPEN: s_opened.push_back((const char*)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int QueuedProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
        ScreenFace(hdr->frameId, p1, QUEUED_FACE);
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((FrameMsgMeasure*)p1)->result = {120, 40};
        return 0;
    }
    return FrameDefProc(hdr, p1, p2);
}

// No string files here: every coded text reads as one word, so that captions
// take room and can be clicked.
void DecodeAsWord(const wchar_t[], FrameTextResultFunc result, void* param) {
    result(L"Quillmoor", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size, uintptr_t param = 0) {
    return ScreenControl(s_ui.dialog, proc, style, at, size, param);
}

void Build() {
    static const FrameTextDecoder decoder = {DecodeAsWord, CancelNothing};
    FrameTextSetDecoder(&decoder);
    UrlSetLanguage(0);
    UiContextCreate();
    UiNameCreatorSetTerritoryFunc([] { return 0; });  // English names
    DistrictCountsSetSender([](unsigned, unsigned, int) { ++s_countRequests; });
    s_ui.dialog = FrameCreate(0, 0, 0, DialogProc, 0);
    FrameSetRect(s_ui.dialog, {20, 20}, {600, 440});
    FrameRegisterBroadcast(s_ui.dialog, UI_MSG_URL_OPEN);

    s_ui.district = Control(UiCtlDistrictProc, UI_DISTRICT_STYLE_FULL_WIDTH, {20, 390}, {220, 24});
    const UiDistrict district = {MISSION, 2, 2, 1};
    FrameSendMsg(s_ui.district, UI_DISTRICT_MSG_SET, (void*)&district, nullptr);
    s_ui.webLink = Control(UiCtlWebLinkProc, 0, {260, 390}, {140, 24});
    FrameSendMsg(s_ui.webLink, UI_WEBLINK_MSG_SKILL, (void*)12, nullptr);
    s_ui.url = Control(UiCtlUrlProc, 0, {420, 390}, {140, 24}, 12);
    s_ui.name = Control(UiNameCreatorProc, 0x300, {20, 100}, {300, 270}, NAME_CREATOR_CHARACTER);
    FrameSetFocus(s_ui.name);  // as the screens do: the edit box takes it

    s_ui.hint = Control(FrameDefProc, 0, {340, 260}, {240, 100});
    FramePushClass(s_ui.hint, UiCtlHintProc, UI_HINT_CLOSABLE);
    s_ui.header = Control(UiCtlGroupHeaderProc, 0, {340, 220}, {240, 24});
    s_ui.stat = Control(UiCtlStatProc, 0, {340, 180}, {240, 24});
    FrameSendMsg(s_ui.stat, UI_STAT_MSG_SET_NUMBER, (void*)(intptr_t)-12, nullptr);
    s_ui.shy = Control(UiCtlTextShyProc, 0, {340, 140}, {240, 24});
    FrameSendMsg(s_ui.shy, UI_TEXT_SHY_MSG_WATCH, (void*)0, nullptr);

    const float pixel = FrameGetPixelSize();
    s_ui.thin = Control(UiCtlProgressThinProc, 0, {340, 100}, {100 * pixel, 3 * pixel});
    FrameSendMsg(s_ui.thin, CTL_PROGRESS_MSG_SET_MAX, (void*)4, nullptr);
    FrameSendMsg(s_ui.thin, CTL_PROGRESS_MSG_SET_CURRENT, (void*)3, nullptr);
    const uint32_t fill = 0xFF000000 | THIN_FILL;
    FrameSendMsg(s_ui.thin, UI_PROGRESS_THIN_MSG_SET_COLOR, (void*)&fill, nullptr);
    s_ui.selection = Control(UiCtlAnimSelectionProc, 0, {460, 40}, {77, 77});
    // A team's tabard, the composites' picture as the program hands it over.
    static const UiTabardHooks tabards = {nullptr, [](const UiTabardKey& key) {
                                              return CompositeCreateTabardTexture(true, nullptr, key.value);
                                          }};
    UiTabardSetHooks(&tabards);
    const UiTabardRecord team = {TABARD_TEAM, nullptr};
    s_ui.tabard = Control(UiTabardProc, 0, {545, 40}, {40, 80}, (uintptr_t)&team);

    const uint32_t priority = 1;
    s_ui.queue = Control(UiFrameQueueProc, 0, {20, 20}, {300, 70}, (uintptr_t)&priority);
    const UiPlacementItem item = {0, 1, QueuedProc, 0};
    FrameSendMsg(s_ui.queue, UI_FRAME_QUEUE_MSG_ADD, (void*)&item, &s_ui.queued);
}

void Close() {
    FrameDestroy(s_ui.dialog);
    UiTabardSetHooks(nullptr);
    FrameTextSetDecoder(nullptr);
    DistrictCountsSetSender(nullptr);
    UiNameCreatorSetTerritoryFunc(nullptr);
    UiContextDestroy();
}

// The population the stand-in authentication server reports, posted as the
// network client posts its results.
void AnswerCounts(unsigned mission, int territory) {
    uint8_t data[sizeof(EventPostedData) + sizeof(NetCliDistrictResult)] = {};
    const EventPostedData posted = {NETCLI_RESULT_DISTRICT_COUNTS, 0, sizeof(NetCliDistrictResult)};
    NetCliDistrictResult result = {};
    result.map = mission;
    result.language = (uint32_t)territory;
    for (unsigned language = 0; language < standin::DISTRICT_LANGUAGES; ++language)
        result.counts[language] = standin::DistrictCount(language);
    memcpy(data, &posted, sizeof(posted));
    memcpy(data + sizeof(posted), &result, sizeof(result));
    EventHdr hdr = {0, EVENT_POSTED, sizeof(data), nullptr, nullptr};
    DistrictCountsOnNetEvent(&hdr, data);
}

class UiControlsScreen : public ScreenFixture {
protected:
    UiControlsScreen() : ScreenFixture(Build, Close) {}
};

TEST_F(UiControlsScreen, SharedControlsTakeRealInput) {
    Steps(4);
    FrameId list, edit, check;
    {
        TestInContext in(m_live);
        list = FrameGetChild(s_ui.district, UI_DISTRICT_CHILD_LIST);
        edit = FrameGetChild(s_ui.name, UI_NAME_CHILD_EDIT);
        check = FrameGetChild(s_ui.header, UI_GROUP_HEADER_CHILD_CHECK);
        EXPECT_EQ(UiFrameQueueGetActive(), s_ui.queued);
    }
    const ScreenShot first = Capture();
    ASSERT_TRUE(first.IsComplete());
    ExpectAt(first, Centre(s_ui.queued), QUEUED_FACE, "the queued window, shown");
    ExpectAt(first, {600, 40}, BACKGROUND, "the dialog");
    ExpectAt(first, Centre(s_ui.tabard), TABARD_COLOR, "the tabard in its team's colour");
    {
        const FrameRect thin = RectOf(s_ui.thin);
        const float pixel = (thin.y1 - thin.y0) / 3;
        // The fill is one pixel row inside the dark frame: one of the bar's three rows.
        auto rowsNear = [&](float x, uint32_t want) {
            unsigned hits = 0;
            for (float row : {0.5f, 1.5f, 2.5f}) {
                const POINT at = m_window.ClientPixel({x, thin.y0 + row * pixel});
                hits += ScreenTestNear(first.Pixel((unsigned)at.x, (unsigned)at.y), want, TOLERANCE);
            }
            return hits;
        };
        EXPECT_EQ(rowsNear(thin.x0 + 20 * pixel, THIN_FILL), 1u) << "the thin bar's fill";
        EXPECT_EQ(rowsNear(thin.x0 + 90 * pixel, THIN_FILL), 0u) << "the thin bar past its fill";
    }

    // A click opens the district list: no counts yet, so they are asked for
    // and the list waits; the stand-in's answer reopens it numbered.
    m_window.Click(Centre(list));
    Steps(2);
    {
        TestInContext in(m_live);
        EXPECT_EQ(s_countRequests, 1u);
        EXPECT_FALSE(FrameIsEnabled(list));
        AnswerCounts(MISSION, 2);
        EXPECT_TRUE(FrameIsEnabled(list));
        EXPECT_TRUE(CtlDropListIsOpen(list));
        unsigned french = 0;
        for (unsigned i = 0; i < CtlDropListGetCount(list); ++i) {
            const UiDistrictEntry e = UiDistrictEntryDecode(CtlDropListGetItemData(list, i));
            french += e.kind == UI_DISTRICT_ENTRY_INSTANCE && e.language == 2;
        }
        EXPECT_EQ(french, standin::DistrictCount(2));
    }
    Steps(2);
    const ScreenShot opened = Capture();
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(opened.file, "bmp", (std::string(CTL_SCREEN_DIR) + "/uicontrols-district.png").c_str()));
    }
    m_window.Key(VK_ESCAPE);
    Steps(2);

    // A name typed into the entry: the edit capitalises it and the rules pass.
    {
        TestInContext in(m_live);
        EXPECT_EQ(FrameGetFocus(), edit);
    }
    // The character comes at translation, behind what waits: the key goes
    // up only after it came.
    for (const wchar_t* c = L"john smith"; *c; ++c) {
        const unsigned vk = VkKeyScanW(*c) & 0xFF;
        m_window.KeyDown(vk);
        ASSERT_TRUE(Step());
        m_window.KeyUp(vk);
    }
    Steps(2);
    {
        TestInContext in(m_live);
        wchar_t name[32] = {};
        FrameSendMsg(s_ui.name, UI_NAME_MSG_GET_NAME, (void*)32, name);
        EXPECT_STREQ(name, L"John Smith");
        uint32_t valid = 0;
        FrameSendMsg(s_ui.name, UI_NAME_MSG_IS_VALID, nullptr, &valid);
        EXPECT_EQ(valid, 1u);
    }

    // The group header opens by its button; the links open their pages.
    m_window.Click(Centre(check));
    FrameId linkButton;
    {
        TestInContext in(m_live);
        linkButton = FrameGetChild(s_ui.webLink, 0);
    }
    m_window.Click(Centre(linkButton));
    m_window.Click(Centre(s_ui.url));
    Steps(3);
    {
        TestInContext in(m_live);
        uint32_t open = 0;
        FrameSendMsg(s_ui.header, UI_GROUP_HEADER_MSG_IS_OPEN, nullptr, &open);
        EXPECT_EQ(open, 1u);
        char url[URL_OPEN_CHARS];
        UrlBuild(8, URL_OPEN_CHARS, url);
        EXPECT_EQ(s_opened, (std::vector<std::string>{"https://wiki.quillmoor.com/wiki/Game_link:Skill_12", url}));
    }
    const ScreenShot after = Capture();
    ASSERT_TRUE(after.IsComplete());
    ExpectAt(after, Centre(s_ui.queued), QUEUED_FACE, "the queued window, still shown");
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(after.file, "bmp", (std::string(CTL_SCREEN_DIR) + "/uicontrols-screen.png").c_str()));
    }
}

}  // namespace
