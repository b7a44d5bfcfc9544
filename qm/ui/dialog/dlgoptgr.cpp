// The Graphics page: display mode (a window style or a full-screen size),
// refresh rate, multisampling, UI scale and the quality preset, with the
// advanced panel below. Display changes go to the device at once; a new
// full-screen mode stays only when the player keeps it within 15 seconds.
#include <algorithm>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grdevice.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/uihooks.h"

namespace {

// The timeout and failure dialogs are not made in OnCreate but when a display change calls for
// them, so Child(CHILD_TIMEOUT) also tells whether a confirmation is pending. The timeout's code
// is the value RelayoutLimit() returns, and the labels and the advanced panel lie below it.
enum : unsigned {
    CHILD_ADVANCED = 0,
    CHILD_RES_TEXT = 1,
    CHILD_REFRESH_TEXT = 2,
    CHILD_MULTISAMPLE_TEXT = 3,
    CHILD_QUALITY_LABEL = 4,
    CHILD_QUALITY_LOW = 5,
    CHILD_QUALITY_HIGH = 6,
    CHILD_SCALE_TEXT = 7,
    CHILD_TIMEOUT = 8,
    CHILD_FAILURE = 9,
    CHILD_HEADER = 10,
    CHILD_RES_LIST = 11,
    CHILD_REFRESH_LIST = 12,
    CHILD_MULTISAMPLE_LIST = 13,
    CHILD_QUALITY_SLIDER = 14,
    CHILD_SCALE_LIST = 15,
};

// The window styles fill the first entries of the resolution list, so for them the entry's index
// is also the style number. ApplyDisplayMode relies on this.
const unsigned WINDOW_ENTRIES = 3;
const unsigned CONFIRM_SECONDS = 15;
// Bits of ApplyDisplayMode's result. Both can be set at once, and ApplyDisplay then acts on the
// refusal.
const unsigned APPLY_REFUSED = 0x1;
const unsigned APPLY_CONFIRM = 0x2;
const unsigned MULTISAMPLE_LEVELS = 5;
const unsigned ALERT_DISPLAY_FAILED = 60;
// The display modes asked of a driver that never says there are no more.
const unsigned DISPLAY_MODES_MAX = 4096;

// A capsBit of 0 marks a level that is offered on any device. The level also indexes
// m_multiSampleMap, so it has to stay below MULTISAMPLE_LEVELS.
struct MultiSample {
    unsigned level;
    uint32_t capsBit;
    unsigned textId;
};
const MultiSample MULTISAMPLE[MULTISAMPLE_LEVELS] = {
    {0, 0, 1360}, {1, 1024, 1361}, {2, 2048, 1362}, {3, 4096, 1363}, {4, 8192, 100268}};
// The first entry has to stay first, because SyncScaleList falls back to index 0. Its -1 is stored
// unsigned and turns back into -1 when OnChildNotify casts the item data to int.
const DlgDropListPair UI_SCALES[] = {{1397, (uint32_t)-1}, {1396, 0}, {1398, 1}, {1399, 2}};
const unsigned WINDOW_TEXTS[WINDOW_ENTRIES] = {1351, 78864, 100267};

// One entry of the resolution list.
struct ResEntry {
    // The refresh rates are a slice of m_rates: refreshCount values starting at firstRate. Each
    // slice begins with 0, the display's default rate, so refreshCount is at least 1.
    unsigned mode;
    unsigned style;  // window style; 0 for full screen
    unsigned width;
    unsigned height;
    unsigned firstRate;
    unsigned refreshCount;
};

struct ModeSeen {
    unsigned width, height, rate;
};

// A preset's settings, by slider position.
struct Preset {
    unsigned terrain, reflections, shader, filter, shadow, lod, postProcess, playerResolution;
};
// One row for each slider position, 0 to 3. SyncFromDevice works back from the terrain,
// post-processing, reflection and shadow values to a position, so changing those columns means
// changing its tests as well.
const Preset PRESETS[] = {
    {1, 0, 1, 0, 1, 1, 0, 0},
    {2, 1, 2, 0, 2, 0, 0, 0},
    {3, 2, 3, 0, 3, 0, 1, 0},
    {3, 3, 3, 1, 4, 0, 1, 1},
};

int Metric(unsigned mode, unsigned metric) {
    return GrDeviceGetModeMetric(nullptr, mode, metric);
}
void SetMetric(unsigned mode, unsigned metric, int value) {
    GrDeviceSetModeMetric(nullptr, mode, metric, value);
}

// The device's mode; windowed until the back-end reports one.
unsigned CurrentMode() {
    const unsigned mode = GrDeviceGetMode(nullptr);
    return mode < GR_MODES ? mode : GR_MODE_WINDOWED;
}

// A non-zero metric keeps multisampling out of the full-screen settings and disables its list
// while the device is full screen.
bool MultisampleRefusedFullScreen() {
    return Metric(GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE) != 0;
}

// The list selections hold what the player wants, and the user data of the same lists holds the
// last accepted selection. ApplyDisplayMode carries the wanted state to the device;
// RememberSelection then makes it the accepted one, or RevertDisplay puts the accepted one back
// and applies it again.
class CDlgOptGr : public CDlgOptPage {
public:
    explicit CDlgOptGr(FrameId frameId) : CDlgOptPage(frameId), m_rates(64), m_entries(10) {}

    void OnCreate(uintptr_t createParam) override;
    void BuildLayout() override;
    void OnChildNotify(const FrameMsgNotify& notify) override;
    bool OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) override;
    unsigned RelayoutLimit() const override { return CHILD_TIMEOUT; }

private:
    void BuildResolutionList();
    void FillRefreshList(unsigned entry);
    void SyncFromDevice();
    void SyncMultiSample();
    void SyncScaleList();
    void RememberSelection();
    unsigned ApplyDisplayMode();
    void ApplyDisplay();
    void RevertDisplay();
    void ApplyQualityPreset(unsigned position);

    // List entry for each multisample level, needed because unsupported levels are not listed. If
    // the device offers only levels 0, 1 and 3, the map is {0, 1, 0, 2, 0}: levels 2 and 4 fall
    // back to the first entry.
    unsigned m_multiSampleMap[MULTISAMPLE_LEVELS] = {};
    TArray<uint32_t> m_rates;
    TArray<ResEntry> m_entries;
};

void CDlgOptGr::OnCreate(uintptr_t) {
    const FrameId page = m_frameId;
    FrameSetTextStyle(DlgCreateText(page, CHILD_HEADER, 0, 1349, L"TxtHeader"), 8);
    DlgCreateText(page, CHILD_RES_TEXT, 0, 1350, L"TxtResolution");
    DlgCreateText(page, CHILD_REFRESH_TEXT, 0, 1353, L"TxtRefresh");
    DlgCreateText(page, CHILD_MULTISAMPLE_TEXT, 0, 1364, L"TxtMultiSample");
    DlgCreateText(page, CHILD_SCALE_TEXT, 0, 1395, L"TxtScale");
    DlgCreateText(page, CHILD_QUALITY_LABEL, 0, 1357, L"TxtQualityLabel");
    DlgCreateText(page, CHILD_QUALITY_LOW, 0, 1358, L"TxtQualityLow");
    DlgCreateText(page, CHILD_QUALITY_HIGH, CTLTEXT_STYLE_RIGHT, 1359, L"TxtQualityHigh");
    DlgCreateList(page, CHILD_RES_LIST, L"DropResolution");
    DlgCreateList(page, CHILD_REFRESH_LIST, L"DropRefresh");
    const FrameId multiSample = DlgCreateList(page, CHILD_MULTISAMPLE_LIST, L"DropMultiSample");
    const FrameId scale = DlgCreateList(page, CHILD_SCALE_LIST, L"DropScale");
    DlgCreateSlider(page, CHILD_QUALITY_SLIDER, 0, 0, 3, L"SliderQuality");
    FrameCreate(page, FRAME_STYLE_SIZE_NOTIFY, CHILD_ADVANCED, DlgOptGrAdvProc, 0, L"Advanced");
    FrameRegisterBroadcast(page, FRAME_MSG_IME_KIND);
    FrameRegisterBroadcast(page, FRAME_MSG_SCREEN_SIZE);

    const uint32_t caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    for (const MultiSample& m : MULTISAMPLE) {
        if (m.capsBit && !(caps & m.capsBit))
            continue;
        // The count before adding is the index the new entry is about to get, so this has to come
        // before the add.
        m_multiSampleMap[m.level] = CtlDropListGetCount(multiSample);
        CtlDropListAddItem(multiSample, TextEncodeId(m.textId), m.level);
    }
    DlgDropListAddItems(scale, sizeof(UI_SCALES) / sizeof(UI_SCALES[0]), UI_SCALES);
    // The order matters from here on: SyncFromDevice searches the entries that BuildResolutionList
    // makes, and RememberSelection records what SyncFromDevice has selected.
    SyncScaleList();
    BuildResolutionList();
    SyncFromDevice();
    RememberSelection();
}

// A scale can be chosen only when the screen is larger than 800 by 600 in both directions and the
// scale is not automatic. At 1024 x 600 the list is disabled, since 600 is not above 600. In that
// case, or when the current scale is not listed, the first entry is shown.
void CDlgOptGr::SyncScaleList() {
    const FrameId scale = Child(CHILD_SCALE_LIST);
    const bool large = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH) > 800 &&
                       GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT) > 600;
    const bool choosable = large && !FrameIsUiScaleAuto();
    if (!choosable || !DlgDropListSelectByValue(scale, (uint32_t)FrameGetUiScale()))
        CtlDropListSetSelection(scale, 0);
    FrameEnable(scale, choosable);
}

// Fills the list and m_entries in step, so that a list index is also an index into m_entries. The
// three window entries use m_rates 0 to 2. If the first full-screen size has rates 60 and 75, it
// gets firstRate 3 and refreshCount 3 (0, 60, 75), and the next size starts at 6.
void CDlgOptGr::BuildResolutionList() {
    const FrameId list = Child(CHILD_RES_LIST);
    m_entries.Clear();
    m_rates.Clear();
    for (unsigned style = 0; style < WINDOW_ENTRIES; ++style) {
        m_entries.Add({GR_MODE_WINDOWED, style, 0, 0, m_rates.Count(), 1});
        m_rates.Add(0);
        CtlDropListAddItem(list, TextEncodeId(WINDOW_TEXTS[style]), style);
    }
    TArray<ModeSeen> seen;
    const unsigned interfaceId = GrDeviceGetInterface(nullptr);
    unsigned w, h, bits, rate;
    for (unsigned index = 0; index < DISPLAY_MODES_MAX && GrDeviceEnumMode(interfaceId, 0, index, &w, &h, &bits, &rate);
         ++index)
        if (bits > 23 && w >= 800 && h >= 600)
            seen.Add({w, h, rate});
    // By size, each size's rates ascending after the display's default (0).
    std::sort(seen.begin(), seen.end(), [](const ModeSeen& a, const ModeSeen& b) {
        return a.width != b.width ? a.width < b.width : a.height != b.height ? a.height < b.height : a.rate < b.rate;
    });
    // The outer loop has no step of its own; the inner one moves i past all modes of the same
    // size. It runs at least once, since the first mode matches the entry made from it. Modes of
    // one size must be adjacent, which the sort ensures.
    for (unsigned i = 0; i < seen.Count();) {
        ResEntry entry = {GR_MODE_FULLSCREEN, 0, seen[i].width, seen[i].height, m_rates.Count(), 1};
        m_rates.Add(0);
        for (; i < seen.Count() && seen[i].width == entry.width && seen[i].height == entry.height; ++i, ++entry.refreshCount)
            m_rates.Add(seen[i].rate);
        wchar_t size[32];
        // Two 32-bit numbers of up to 10 digits with " x " between them take 23 characters, so 32
        // leaves room for the terminator.
        swprintf(size, 32, L"%u x %u", entry.width, entry.height);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, size}, {}};
        CtlDropListAddItem(list, TextEncodeParams(1352, params), m_entries.Count());
        m_entries.Add(entry);
    }
}

// Takes an index into m_entries, which is not checked here. Refilling drops the earlier choice and
// selects entry 0, the default rate, so a caller that wants another rate must select it
// afterwards. A window entry has just that one rate, and its list is disabled.
void CDlgOptGr::FillRefreshList(unsigned index) {
    const FrameId list = Child(CHILD_REFRESH_LIST);
    ASSERT_TEXT(list, "listId");
    FrameSendMsg(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
    const ResEntry& res = m_entries[index];
    ASSERT_TEXT(res.refreshCount, "res.refreshCount");
    for (unsigned i = 0; i < res.refreshCount; ++i) {
        const uint32_t rate = m_rates[res.firstRate + i];
        const TextParam params[] = {{TEXT_PARAM_NUM1, rate}, {}};
        CtlDropListAddItem(list, rate ? TextEncodeParams(1354, params) : TextEncodeId(1355), rate);
    }
    CtlDropListSetSelection(list, 0);
    FrameEnable(list, res.mode == GR_MODE_FULLSCREEN);
}

void CDlgOptGr::SyncMultiSample() {
    const unsigned mode = CurrentMode();
    FrameEnable(Child(CHILD_MULTISAMPLE_LIST), !(mode == GR_MODE_FULLSCREEN && MultisampleRefusedFullScreen()));
}

// Sets the page's controls from the live settings. In window mode the style alone decides the
// entry; in full screen the size has to match as well. With no match, found stays 0 and the first
// window style is shown.
void CDlgOptGr::SyncFromDevice() {
    const unsigned mode = CurrentMode();
    const unsigned style = (unsigned)Metric(mode, GR_METRIC_WINDOW_FIT);
    const unsigned width = (unsigned)Metric(mode, GR_METRIC_WIDTH), height = (unsigned)Metric(mode, GR_METRIC_HEIGHT);
    unsigned found = 0;
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        const ResEntry& e = m_entries[i];
        if (e.mode == mode && e.style == style && (mode == GR_MODE_WINDOWED || (e.width == width && e.height == height))) {
            found = i;
            break;
        }
    }
    CtlDropListSetSelection(Child(CHILD_RES_LIST), found);
    FillRefreshList(found);
    const FrameId refresh = Child(CHILD_REFRESH_LIST);
    if (!DlgDropListSelectByValue(refresh, (uint32_t)Metric(mode, GR_METRIC_REFRESH_RATE)))
        CtlDropListSetSelection(refresh, 0);
    const unsigned level = (unsigned)Metric(mode, GR_METRIC_ANTIALIAS);
    // A level outside the table selects the first entry instead of reading past the map.
    CtlDropListSetSelection(Child(CHILD_MULTISAMPLE_LIST), level < MULTISAMPLE_LEVELS ? m_multiSampleMap[level] : 0);
    SyncMultiSample();

    // The slider position is derived from a few settings, not stored. Terrain quality gives 0 to
    // 2, active post-processing raises it to at least 2, and reflections 3 together with shadows 4
    // make it 3. So terrain 2 without post-processing shows position 1, and with it position 2.
    unsigned position;
    switch (DlgMapPrefGet(DLG_MAP_TERRAIN_QUALITY)) {
    case 1: position = 0; break;
    case 2: position = 1; break;
    case 3: position = 2; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'texPref'"); position = 0; break;
    }
    if (position < 2 && PostProcIsEnabled())
        position = 2;
    if (DlgMapPrefGet(DLG_MAP_REFLECTIONS) == 3 && DlgAvPrefGet(DLG_AV_SHADOW_QUALITY) == 4)
        position = 3;
    CtlSliderSetValue(Child(CHILD_QUALITY_SLIDER), (int)position);
}

// Marks the current selections as accepted; RevertDisplay returns to them. Call it only when the
// device really runs in this state and no confirmation is pending.
void CDlgOptGr::RememberSelection() {
    for (unsigned child : {CHILD_RES_LIST, CHILD_REFRESH_LIST, CHILD_MULTISAMPLE_LIST}) {
        const FrameId list = Child(child);
        ASSERT_TEXT(list, "list");
        FrameSetUserData(list, DlgListGetSelection(list));
    }
}

// Brings the device to what the lists show, writing only values that differ. A new full-screen
// size, rate or mode asks for confirmation; window styles and multisampling do not. RevertDisplay
// uses it as well, so it must depend on nothing but the lists and the device.
unsigned CDlgOptGr::ApplyDisplayMode() {
    unsigned result = 0;
    const unsigned resIndex = DlgListGetSelection(Child(CHILD_RES_LIST));
    ASSERT_TEXT(resIndex != CTL_DROPLIST_INDEX_NULL, "resIndex != CTL_DROPLIST_INDEX_NULL");
    const ResEntry& res = m_entries[resIndex];
    if (res.mode == GR_MODE_WINDOWED) {
        const unsigned style = resIndex < WINDOW_ENTRIES ? resIndex : 0;
        if ((unsigned)Metric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT) != style) {
            SetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT, (int)style);
            PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, style);
        }
    } else {
        if ((unsigned)Metric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH) != res.width ||
            (unsigned)Metric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT) != res.height) {
            // Width and height are written as a pair even if just one differs, so the device is
            // not left with a mix of two sizes.
            SetMetric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, (int)res.width);
            SetMetric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, (int)res.height);
            result |= APPLY_CONFIRM;
        }
        const unsigned refreshIndex = DlgListGetSelection(Child(CHILD_REFRESH_LIST));
        ASSERT_TEXT(refreshIndex != CTL_DROPLIST_INDEX_NULL, "refreshIndex != CTL_DROPLIST_INDEX_NULL");
        const unsigned rate = CtlDropListGetItemData(Child(CHILD_REFRESH_LIST), refreshIndex);
        if ((unsigned)Metric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE) != rate) {
            SetMetric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, (int)rate);
            PrefSetValue(PREF_VALUE_REFRESH, rate);
            result |= APPLY_CONFIRM;
        }
    }
    // The mode is switched after its size and rate have been set, so the device enters full screen
    // with the chosen values and not with earlier ones.
    if (res.mode != CurrentMode()) {
        GrDeviceSetMode(nullptr, res.mode);
        if (res.mode == GR_MODE_WINDOWED)
            PrefSetFlag(PREF_FLAG_WINDOWED, 1);
        else
            result |= APPLY_CONFIRM;
    }
    const FrameId multiSample = Child(CHILD_MULTISAMPLE_LIST);
    const unsigned multiSampleIndex = DlgListGetSelection(multiSample);
    ASSERT_TEXT(multiSampleIndex != CTL_DROPLIST_INDEX_NULL, "multiSampleIndex != CTL_DROPLIST_INDEX_NULL");
    const unsigned level = CtlDropListGetItemData(multiSample, multiSampleIndex);
    if ((unsigned)Metric(res.mode, GR_METRIC_ANTIALIAS) != level) {
        // The level goes to both modes, so that it survives a switch between window and full
        // screen, except where full screen does not take multisampling.
        SetMetric(GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, (int)level);
        if (!MultisampleRefusedFullScreen())
            SetMetric(GR_MODE_FULLSCREEN, GR_METRIC_ANTIALIAS, (int)level);
        PrefSetEnum(PREF_ENUM_MULTI_SAMPLE, (int)level);
    }
    // Asked last, when all changes are in, so one answer covers the whole combination.
    if (!GrDeviceValidate(nullptr))
        result |= APPLY_REFUSED;
    return result;
}

// Has three outcomes. A refusal reverts at once and shows a message; a change to full screen
// starts the countdown and leaves the remembered selection alone; anything else is accepted
// immediately.
void CDlgOptGr::ApplyDisplay() {
    const unsigned result = ApplyDisplayMode();
    if (result & APPLY_REFUSED) {
        RevertDisplay();
        const FrameId failure = FrameCreate(m_frameId, 0x88020, CHILD_FAILURE, UiMsgDlgProc,
                                            (uintptr_t)TextEncodeId(1356));
        FramePushClass(failure, UiCtlDlgProc, 0);
        FrameSendMsg(failure, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(23), nullptr);
    } else if (result & APPLY_CONFIRM) {
        // A second change during the countdown replaces the dialog, so there is one confirmation
        // at a time and it gets the full 15 seconds. The remembered selection is still the last
        // accepted one, so answering no goes back past both changes.
        if (const FrameId old = Child(CHILD_TIMEOUT))
            FrameDestroy(old);
        const FrameId timeout = FrameCreate(m_frameId, FRAME_STYLE_POPUP, CHILD_TIMEOUT, DlgTimeoutProc,
                                            (uintptr_t)TextEncodeId(1373));
        FramePushClass(timeout, UiCtlDlgProc, 0);
        FrameSendMsg(timeout, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(30), nullptr);
        FrameSendMsg(timeout, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(1374), nullptr);
        DlgTimeoutStart(timeout, CONFIRM_SECONDS);
    } else {
        RememberSelection();
    }
}

// Restores the accepted selections and applies them. The refresh list has to be refilled for the
// restored size before its index means anything, and refilling resets it to entry 0, so the
// remembered rate is selected after that.
void CDlgOptGr::RevertDisplay() {
    const FrameId res = Child(CHILD_RES_LIST);
    const unsigned resIndex = (unsigned)FrameGetUserData(res);
    CtlDropListSetSelection(res, resIndex);
    FillRefreshList(resIndex);
    for (unsigned child : {CHILD_REFRESH_LIST, CHILD_MULTISAMPLE_LIST}) {
        const FrameId list = Child(child);
        CtlDropListSetSelection(list, (unsigned)FrameGetUserData(list));
    }
    // Only a refusal matters here; the confirm bit is ignored, so returning to an accepted
    // full-screen mode does not start another countdown. If even the accepted state is refused,
    // there is nothing left to fall back to and the program quits.
    if (ApplyDisplayMode() & APPLY_REFUSED) {
        if (UiGetHooks().alertShow)
            UiGetHooks().alertShow(ALERT_DISPLAY_FAILED, 1);
        EventQuit();
    }
}

// Writes each setting to the live module and to its preference, so the preset takes effect now and
// is kept. The position must be within PRESETS, 0 to 3, which is the slider's range.
void CDlgOptGr::ApplyQualityPreset(unsigned position) {
    ASSERT_TEXT(position < sizeof(PRESETS) / sizeof(PRESETS[0]), "No valid case for switch variable 'quality'");
    const Preset& p = PRESETS[position];
    DlgMapPrefSet(DLG_MAP_TERRAIN_QUALITY, p.terrain);
    PrefSetEnum(PREF_ENUM_TERRAIN_QUALITY, (int)p.terrain);
    DlgMapPrefSet(DLG_MAP_REFLECTIONS, p.reflections);
    PrefSetEnum(PREF_ENUM_REFLECTIONS, (int)p.reflections);
    // Both modes get the values, so the quality does not change when the player switches between
    // window and full screen.
    for (unsigned mode : {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN}) {
        SetMetric(mode, GR_METRIC_DETAIL, (int)p.shader);
        SetMetric(mode, GR_METRIC_TEXTURE_FILTER, (int)p.filter);
        SetMetric(mode, GR_METRIC_TEXTURE_REDUCE, (int)p.lod);
    }
    PrefSetEnum(PREF_ENUM_SHADER_QUALITY, (int)p.shader);
    PrefSetValue(PREF_VALUE_TEX_FILTER_MODE, p.filter);
    DlgAvPrefSet(DLG_AV_SHADOW_QUALITY, p.shadow);
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, (int)p.shadow);
    PrefSetValue(PREF_VALUE_TEXTURE_LOD, p.lod);
    if (p.postProcess)
        PostProcInitCaps();
    else
        PostProcShutdown();
    PrefSetFlag(PREF_FLAG_POST_PROCESS, p.postProcess);
    PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, p.playerResolution);
    // Called after terrain quality and reflections have both been set, so they are applied
    // together.
    DlgMapApplyTerrainPrefs();
    // Sent last: whatever the panel reads in response already holds the preset's values.
    FrameSendMsg(Child(CHILD_ADVANCED), FRAME_MSG_EX, nullptr, nullptr);
}

void CDlgOptGr::OnChildNotify(const FrameMsgNotify& notify) {
    const unsigned code = notify.notifyId;
    switch (notify.childId) {
    case CHILD_ADVANCED:
        // The way back from the advanced panel: its notice makes this page read the settings
        // again, which also moves the quality slider to the position that now fits.
        if (code == FRAME_NOTIFY_EX)
            SyncFromDevice();
        break;
    case CHILD_TIMEOUT:
        if (code == DLG_MSG_NOTIFY_YES)
            RememberSelection();
        else if (code == DLG_MSG_NOTIFY_NO)
            RevertDisplay();
        break;
    case CHILD_RES_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION) {
            // The rates must belong to the new size before anything is applied, because
            // ApplyDisplayMode reads the rate from that list. A newly chosen size therefore starts
            // at the display's default rate.
            FillRefreshList((unsigned)notify.notifyParam);
            ApplyDisplay();
        }
        break;
    case CHILD_REFRESH_LIST:
    case CHILD_MULTISAMPLE_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION)
            ApplyDisplay();
        break;
    case CHILD_QUALITY_SLIDER:
        if (code == CTL_SLIDER_NOTIFY_CHANGED)
            ApplyQualityPreset((unsigned)notify.notifyParam);
        break;
    case CHILD_SCALE_LIST:
        if (code == CTL_DROPLIST_NOTIFY_SELECTION) {
            // The notice gives the entry's index; the scale is its item data, so the first entry
            // yields -1.
            const int scale = (int)CtlDropListGetItemData(Child(CHILD_SCALE_LIST), (unsigned)notify.notifyParam);
            FrameSetUiScaleAuto(scale);
            PrefSetEnum(PREF_ENUM_UI_SCALE, scale);
        }
        break;
    default: break;
    }
}

// Updates the controls on the way through and returns false in every case, so none of these
// messages is claimed here.
bool CDlgOptGr::OnMessage(const FrameMsgHdr& hdr, void* p1, void*) {
    switch (hdr.msgId) {
    case FRAME_MSG_LAYOUT:
        SyncFromDevice();
        // During the countdown the device already runs the unconfirmed mode. Remembering it now
        // would make a "no" return to that same mode.
        if (!Child(CHILD_TIMEOUT))
            RememberSelection();
        return false;
    case FRAME_MSG_IME_KIND:
        // The second value of the message tells what changed; with 3 the multisample list is
        // enabled or disabled anew.
        if (((const unsigned*)p1)[1] == 3)
            SyncMultiSample();
        return false;
    case FRAME_MSG_SCREEN_SIZE: SyncScaleList(); return false;
    default: return false;
    }
}

void CDlgOptGr::BuildLayout() {
    Ui::CLayout& l = m_layout;
    // Rows of labels alternate with rows of their lists. The left cell is exactly 300 wide in all
    // four, so each label on the right starts above its list.
    const unsigned rows[][2] = {{CHILD_RES_TEXT, CHILD_REFRESH_TEXT},
                                {CHILD_RES_LIST, CHILD_REFRESH_LIST},
                                {CHILD_SCALE_TEXT, CHILD_MULTISAMPLE_TEXT},
                                {CHILD_SCALE_LIST, CHILD_MULTISAMPLE_LIST}};
    l.BeginColumn(3, 0, 1);
    l.AddFrame(CHILD_HEADER, 3, 0, 1);
    for (const unsigned* row : rows) {
        l.AddSpace(3, 1, 0);
        l.BeginRow(3, 0, 1);
        l.AddFrameEx(row[0], Ui::CLayout::MakeFlags(0, 0, 1), {300, 0}, Ui::CLayout::DIMS_EXACT);
        l.AddFrame(row[1], 3, 0, 1);
        l.End();
    }
    l.AddSpace(3, 1, 0);
    l.AddFrame(CHILD_QUALITY_LABEL, 3, 0, 1);
    l.AddSpace(1, 1, 0);
    l.BeginRow(3, 0, 1);
    l.AddFrame(CHILD_QUALITY_LOW, 0, 0, 1);
    l.AddFrame(CHILD_QUALITY_HIGH, 2, 0, 1);
    l.End();
    l.AddFrame(CHILD_QUALITY_SLIDER, 3, 0, 1);
    l.AddFrame(CHILD_ADVANCED, 3, 0, 1);
    l.End();
}

}  // namespace

int DlgOptGrProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return DlgOptPageProc<CDlgOptGr>(hdr, p1, p2);
}
