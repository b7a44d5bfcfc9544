// The advanced graphics panel at the bottom of the Graphics page: each
// detail setting on its own, the frame-rate limit, gamma, filtering,
// post-processing, vertical sync and the auto-detect button. Every change
// writes all of the panel's settings and tells the page.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grdevice.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/text/text.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/uictlplace.h"
#include "qm/ui/ui.h"

namespace {

// Codes 1 to 6 are the row labels listed in ROWS. The numbering matters: RelayoutLimit returns
// CHILD_TERRAIN, so codes 0 to 14 lie below the relayout limit, while the lists and the slider, 15
// to 21, do not. A new child whose size change must trigger a rebuild needs a code below 15.
enum : unsigned {
    CHILD_HEADER = 0,
    CHILD_GAMMA_LABEL = 7,
    CHILD_FILTER_BOX = 8,
    CHILD_POSTPROCESS_BOX = 9,
    CHILD_VSYNC_BOX = 10,
    CHILD_PLAYER_RES_BOX = 11,
    CHILD_NO_LOD_BOX = 12,
    CHILD_INTERFACE = 13,
    CHILD_AUTO_DETECT = 14,
    CHILD_TERRAIN = 15,
    CHILD_REFLECT = 16,
    CHILD_TEXTURE = 17,
    CHILD_SHADOW = 18,
    CHILD_SHADER = 19,
    CHILD_FPS = 20,
    CHILD_GAMMA = 21,
};

// Which settings an apply writes although the player did not just change them.
const unsigned CHANGED_GAMMA = 0x1;
// Shader, texture, vertical sync and gamma are written only when their bit is set in m_changed;
// Apply writes the frame-rate limit, shadow, terrain, reflection, filtering and detail settings on
// each call.
const unsigned CHANGED_SHADER = 0x2;
const unsigned CHANGED_TEXTURE = 0x4;
const unsigned CHANGED_VSYNC = 0x8;
const unsigned CHANGED_ALL = 0xffffffff;
const unsigned FPS_LIMIT_MAX = 3;
const unsigned INTERFACE_DX9 = 1;

// In these tables the second number of a pair is the value that ListValue returns and Apply
// stores, so it cannot be renumbered to follow the order on screen. TEXTURE, for example, runs
// backwards: its first entry stores 2 and its last stores 0.
const DlgDropListPair TERRAIN[] = {{1389, 1}, {1390, 2}, {1391, 3}};
const DlgDropListPair REFLECT[] = {{1384, 0}, {1385, 1}, {1386, 2}, {1387, 3}};
const DlgDropListPair TEXTURE[] = {{1407, 2}, {1408, 1}, {1409, 0}};
const DlgDropListPair SHADOW[] = {{1401, 0}, {1402, 1}, {1403, 2}, {1404, 3}, {100274, 4}};
const DlgDropListPair SHADER[] = {{44169, 1}, {44170, 2}, {44171, 3}};
const DlgDropListPair FPS[] = {{1360, 0}, {78866, 1}, {78867, 2}, {78868, 3}};

struct Row {
    unsigned label, list;
    const wchar_t *labelName, *listName;
    unsigned textId;
    const DlgDropListPair* pairs;
    unsigned count;
};
// Expands to two initialisers, the pointer and the element count, which fill the last two fields
// of a Row. The argument has to be a real array, since sizeof on a pointer would give a wrong
// count.
#define ROW_PAIRS(p) p, sizeof(p) / sizeof(p[0])
// The order here is also the order of the rows on screen, because BuildLayout walks the same
// table.
const Row ROWS[] = {
    {1, CHILD_TERRAIN, L"TxtTerrainQlty", L"CboTerrainQlty", 1388, ROW_PAIRS(TERRAIN)},
    {2, CHILD_REFLECT, L"TxtReflectQlty", L"CboReflectQlty", 1383, ROW_PAIRS(REFLECT)},
    {3, CHILD_TEXTURE, L"TxtTextureQlty", L"CboTextureQlty", 1406, ROW_PAIRS(TEXTURE)},
    {4, CHILD_SHADOW, L"TxtShadowQlty", L"CboShadowQlty", 1400, ROW_PAIRS(SHADOW)},
    {5, CHILD_SHADER, L"TxtShaderQlty", L"CboShaderQlty", 44168, ROW_PAIRS(SHADER)},
    {6, CHILD_FPS, L"TxtFps", L"CboFpsLimit", 78865, ROW_PAIRS(FPS)},
};
#undef ROW_PAIRS

struct Box {
    unsigned child;
    const wchar_t* name;
    unsigned textId;
};
// This table drives creation alone. BuildLayout keeps its own order, and a new box also needs its
// code in SyncFromSettings, Apply and OnChildNotify.
const Box BOXES[] = {{CHILD_FILTER_BOX, L"ChkForceFiltering", 73189},
                     {CHILD_POSTPROCESS_BOX, L"ChkPostProcess", 1365},
                     {CHILD_VSYNC_BOX, L"ChkVsync", 1369},
                     {CHILD_PLAYER_RES_BOX, L"ChkPlayerResolution", 94122},
                     {CHILD_NO_LOD_BOX, L"ChkNoLod", 78869}};

// Windowed and fullscreen keep separate metrics, so both get the same value and a switch between
// them does not change the setting. It also lets SyncFromSettings read gamma from the fullscreen
// mode alone.
void SetBothModes(unsigned metric, int value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

// The controls hold the working state: SyncFromSettings fills them from the device, the hooks and
// the preferences, and Apply reads them back and writes those places. The object itself keeps just
// the post-processing gate and the mask of pending changes.
class CDlgOptGrAdv : public CDlgOptPage {
public:
    explicit CDlgOptGrAdv(FrameId frameId) : CDlgOptPage(frameId) {}

    void OnCreate(uintptr_t createParam) override;
    void BuildLayout() override;
    void OnChildNotify(const FrameMsgNotify& notify) override;
    bool OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) override;
    unsigned RelayoutLimit() const override { return CHILD_TERRAIN; }

private:
    void SyncFromSettings();
    void AutoDetect();
    void Apply();
    uint32_t ListValue(unsigned child) const;
    bool Checked(unsigned child) const { return DlgIsChecked(Child(child)); }

    // Whether the panel switches post-processing: only where the device can
    // run it; elsewhere the box stays cleared and post-processing is left alone.
    bool m_postProcessGate = false;
    // Bits gathered by OnChildNotify or AutoDetect for the next Apply, which clears them when it
    // is done.
    unsigned m_changed = 0;
};

void CDlgOptGrAdv::OnCreate(uintptr_t) {
    const FrameId panel = m_frameId;
    FrameSetTitle(panel, TextEncodeId(1349));
    m_changed = 0;
    m_relayoutPending = false;
    // Has to be set before SyncFromSettings runs below, because the post-processing box is checked
    // only when the gate is open.
    m_postProcessGate = PostProcIsSupported();
    FrameSetTextStyle(DlgCreateText(panel, CHILD_HEADER, 0, 1366, L"TxtHeader"), 8);
    for (const Row& row : ROWS) {
        DlgCreateLabel(panel, row.label, row.textId, row.labelName);
        DlgDropListAddItems(DlgCreateList(panel, row.list, row.listName), row.count, row.pairs);
    }
    DlgCreateLabel(panel, CHILD_GAMMA_LABEL, 1368, L"TxtGamma");
    DlgCreateSlider(panel, CHILD_GAMMA, 0, 0, (int)DLG_GAMMA_SLIDER_MAX, L"SliderGamma");
    for (const Box& box : BOXES)
        DlgCreateBox(panel, box.child, 0, box.textId, box.name);
    DlgCreateButton(panel, CHILD_AUTO_DETECT, 0x220000, 1367, L"BtnAutoDetect");
    // This line of text exists for one device interface only, so BuildLayout must test for the
    // child before placing it.
    if (GrDeviceGetInterface(nullptr) == INTERFACE_DX9) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(1372)}, {}};
        FrameCreate(panel, 0, CHILD_INTERFACE, UiCtlTextStyle3Proc, (uintptr_t)TextEncodeParams(1370, params),
                    L"TxtInterface");
    }
    // A nonzero parameter locks the list, but it is still synced, and Apply still stores its
    // selection.
    if (ParamGetValue(PARAM_VALUE_FPS))
        FrameEnable(Child(CHILD_FPS), false);
    SyncFromSettings();
}

// Gives the value attached to the selected entry, not its index. With nothing selected the result
// is 0, which a caller cannot tell from an entry whose own value is 0.
uint32_t CDlgOptGrAdv::ListValue(unsigned child) const {
    const FrameId list = Child(child);
    const unsigned index = DlgListGetSelection(list);
    return index == CTL_DROPLIST_INDEX_NULL ? 0 : CtlDropListGetItemData(list, index);
}

void CDlgOptGrAdv::SyncFromSettings() {
    // The cast turns a negative preference into a large number, so one comparison catches both
    // ends: a stored 2 selects 2, while 7 or -1 selects 3, the last entry.
    const unsigned fps = (unsigned)PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    DlgDropListSelectByValue(Child(CHILD_FPS), fps < FPS_LIMIT_MAX ? fps : FPS_LIMIT_MAX);
    DlgDropListSelectByValue(Child(CHILD_SHADER), (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL));
    DlgDropListSelectByValue(Child(CHILD_SHADOW), DlgAvPrefGet(DLG_AV_SHADOW_QUALITY));
    DlgDropListSelectByValue(Child(CHILD_TERRAIN), DlgMapPrefGet(DLG_MAP_TERRAIN_QUALITY));
    DlgDropListSelectByValue(Child(CHILD_REFLECT), DlgMapPrefGet(DLG_MAP_REFLECTIONS));
    DlgDropListSelectByValue(Child(CHILD_TEXTURE), (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_REDUCE));
    DlgSetChecked(Child(CHILD_FILTER_BOX), GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_FILTER) != 0);
    DlgSetChecked(Child(CHILD_POSTPROCESS_BOX), m_postProcessGate && PostProcIsEnabled());
    DlgSetChecked(Child(CHILD_PLAYER_RES_BOX), PrefGetFlag(PREF_FLAG_PLAYER_RESOLUTION) != 0);
    CtlSliderSetValue(Child(CHILD_GAMMA),
                      (int)DlgOptGammaFromMetric(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA)));
    DlgSetChecked(Child(CHILD_VSYNC_BOX), GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) != 0);
    DlgSetChecked(Child(CHILD_NO_LOD_BOX), PrefGetFlag(PREF_FLAG_NO_LOD) != 0);
}

// Puts the proposed values into the controls first and then applies them as if the player had
// chosen them. The shader and frame-rate lists are not touched here, so Apply writes back whatever
// they already show.
void CDlgOptGrAdv::AutoDetect() {
    PrefGraphicsDefaults proposal;
    PrefGetGraphicsDefaults(true, &proposal);
    DlgDropListSelectByValue(Child(CHILD_SHADOW), proposal.shadowQuality);
    DlgDropListSelectByValue(Child(CHILD_TERRAIN), proposal.terrainQuality);
    DlgDropListSelectByValue(Child(CHILD_REFLECT), proposal.reflections);
    DlgDropListSelectByValue(Child(CHILD_TEXTURE), proposal.textureDetail);
    DlgSetChecked(Child(CHILD_FILTER_BOX), proposal.capable != 0);
    DlgSetChecked(Child(CHILD_POSTPROCESS_BOX), proposal.postProcess != 0);
    DlgSetChecked(Child(CHILD_VSYNC_BOX), true);
    DlgSetChecked(Child(CHILD_PLAYER_RES_BOX), false);
    DlgSetChecked(Child(CHILD_NO_LOD_BOX), false);
    CtlSliderSetValue(Child(CHILD_GAMMA), (int)DLG_GAMMA_SLIDER_DEFAULT);
    // Set after the controls are filled and directly before Apply, so that texture, vertical sync
    // and gamma are written too, although no notification marked them.
    m_changed = CHANGED_ALL;
    Apply();
}

// Reads the controls, not the notification that led here, so they must be complete before the
// call. Most settings go to two places: the live one in the device or the hooks, and the
// preference that stores it.
void CDlgOptGrAdv::Apply() {
    PrefSetEnum(PREF_ENUM_FPS_LIMIT, (int)ListValue(CHILD_FPS));
    UiSetFrameRateLimit(0);
    // Without this test, a change to the shadow list, say, would also push the shader list's value
    // into both device modes.
    if (m_changed & CHANGED_SHADER) {
        SetBothModes(GR_METRIC_DETAIL, (int)ListValue(CHILD_SHADER));
        PrefSetEnum(PREF_ENUM_SHADER_QUALITY, (int)ListValue(CHILD_SHADER));
    }
    DlgAvPrefSet(DLG_AV_SHADOW_QUALITY, ListValue(CHILD_SHADOW));
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, (int)ListValue(CHILD_SHADOW));
    DlgMapPrefSet(DLG_MAP_TERRAIN_QUALITY, ListValue(CHILD_TERRAIN));
    PrefSetEnum(PREF_ENUM_TERRAIN_QUALITY, (int)ListValue(CHILD_TERRAIN));
    DlgMapPrefSet(DLG_MAP_REFLECTIONS, ListValue(CHILD_REFLECT));
    PrefSetEnum(PREF_ENUM_REFLECTIONS, (int)ListValue(CHILD_REFLECT));
    DlgMapPrefSet(DLG_MAP_NO_LOD, Checked(CHILD_NO_LOD_BOX));
    PrefSetFlag(PREF_FLAG_NO_LOD, Checked(CHILD_NO_LOD_BOX));
    if (m_changed & CHANGED_TEXTURE) {
        SetBothModes(GR_METRIC_TEXTURE_REDUCE, (int)ListValue(CHILD_TEXTURE));
        PrefSetValue(PREF_VALUE_TEXTURE_LOD, ListValue(CHILD_TEXTURE));
    }
    SetBothModes(GR_METRIC_TEXTURE_FILTER, Checked(CHILD_FILTER_BOX));
    PrefSetValue(PREF_VALUE_TEX_FILTER_MODE, Checked(CHILD_FILTER_BOX));
    // With the gate closed the stored preference is left alone as well, so the cleared box does
    // not overwrite it.
    if (m_postProcessGate) {
        if (Checked(CHILD_POSTPROCESS_BOX))
            PostProcInitCaps();
        else
            PostProcShutdown();
        PrefSetFlag(PREF_FLAG_POST_PROCESS, Checked(CHILD_POSTPROCESS_BOX));
    }
    // Comes after the terrain, reflection and level-of-detail values have been set, so one call
    // covers the three of them.
    DlgMapApplyTerrainPrefs();
    if (m_changed & CHANGED_VSYNC) {
        SetBothModes(GR_METRIC_VSYNC, Checked(CHILD_VSYNC_BOX));
        PrefSetFlag(PREF_FLAG_VERTICAL_SYNC, Checked(CHILD_VSYNC_BOX));
    }
    if (m_changed & CHANGED_GAMMA) {
        const int value = DlgSliderGetValue(Child(CHILD_GAMMA));
        // A negative reading is raised to 0 before the cast; -1 would otherwise become 4294967295
        // and fail the range assertion in DlgOptGammaToMetric. The preference then stores the
        // metric, not the slider position.
        const int metric = DlgOptGammaToMetric(value < 0 ? 0u : (unsigned)value);
        SetBothModes(GR_METRIC_GAMMA, metric);
        PrefSetValue(PREF_VALUE_FULLSCREEN_GAMMA, (unsigned)metric);
    }
    PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, Checked(CHILD_PLAYER_RES_BOX));
    FrameNotify(m_frameId, FRAME_NOTIFY_EX, 0, nullptr);
    m_changed = 0;
}

void CDlgOptGrAdv::OnChildNotify(const FrameMsgNotify& notify) {
    const unsigned code = notify.notifyId;
    switch (notify.childId) {
    case CHILD_AUTO_DETECT:
        if (code == CTL_BTN_NOTIFY_CLICKED)
            AutoDetect();
        break;
    case CHILD_TERRAIN:
    case CHILD_REFLECT:
    case CHILD_SHADOW:
    case CHILD_FPS:
    case CHILD_TEXTURE:
    case CHILD_SHADER:
        if (code != CTL_DROPLIST_NOTIFY_SELECTION)
            break;
        // The other four lists add no bit, since Apply writes their settings regardless of the
        // mask.
        m_changed |= notify.childId == CHILD_TEXTURE ? CHANGED_TEXTURE : notify.childId == CHILD_SHADER ? CHANGED_SHADER : 0;
        Apply();
        break;
    case CHILD_GAMMA:
        if (code == CTL_SLIDER_NOTIFY_CHANGED) {
            m_changed |= CHANGED_GAMMA;
            Apply();
        }
        break;
    case CHILD_FILTER_BOX:
    case CHILD_POSTPROCESS_BOX:
    case CHILD_VSYNC_BOX:
    case CHILD_PLAYER_RES_BOX:
    case CHILD_NO_LOD_BOX:
        if (code != CTL_BTN_NOTIFY_CHECKED && code != CTL_BTN_NOTIFY_UNCHECKED)
            break;
        if (notify.childId == CHILD_VSYNC_BOX)
            m_changed |= CHANGED_VSYNC;
        Apply();
        break;
    default: break;
    }
}

// The reverse of Apply: the settings were changed elsewhere, so the controls are loaded again and
// nothing is written.
bool CDlgOptGrAdv::OnMessage(const FrameMsgHdr& hdr, void*, void*) {
    if (hdr.msgId != FRAME_MSG_EX)
        return false;
    SyncFromSettings();
    return true;
}

void CDlgOptGrAdv::BuildLayout() {
    Ui::CLayout& l = m_layout;
    float labelWidth = FrameMeasureUnbounded(Child(CHILD_GAMMA_LABEL)).x;
    for (const Row& row : ROWS) {
        const float w = FrameMeasureUnbounded(Child(row.label)).x;
        labelWidth = w > labelWidth ? w : labelWidth;
    }
    // The widest of the seven labels plus 25, capped at 300, becomes the exact width of each label
    // so that the lists line up. A widest label of 180 gives 205; one of 290 gives 300.
    labelWidth = labelWidth + 25 < 300 ? labelWidth + 25 : 300;
    l.BeginColumn(3, 0, 1);
    l.AddSpace(3, 1, 0);
    l.AddFrame(CHILD_HEADER, 3, 0, 1);
    l.BeginColumn(3, 0, 1)->SetMargins(5, 5, 5, 5);
    // Runs one step past the table on purpose: with six rows, i = 6 is the gamma row. The gamma
    // test keeps ROWS[6] from being read.
    for (unsigned i = 0; i <= sizeof(ROWS) / sizeof(ROWS[0]); ++i) {
        const bool gamma = i == sizeof(ROWS) / sizeof(ROWS[0]);
        l.BeginRow(3, 0, 1);
        l.AddFrameEx(gamma ? CHILD_GAMMA_LABEL : ROWS[i].label, Ui::CLayout::MakeFlags(0, 3, 1), {labelWidth, 0},
                     Ui::CLayout::DIMS_EXACT);
        l.AddFrame(gamma ? CHILD_GAMMA : ROWS[i].list, 3, 1, 1);
        l.End();
    }
    // Closes the inner column with its margins; the boxes, the button and the interface line go
    // into the outer one.
    l.End();
    for (unsigned child : {CHILD_VSYNC_BOX, CHILD_POSTPROCESS_BOX, CHILD_FILTER_BOX, CHILD_NO_LOD_BOX,
                           CHILD_PLAYER_RES_BOX, CHILD_AUTO_DETECT, CHILD_INTERFACE})
        if (Child(child))
            l.AddFrame(child, child == CHILD_AUTO_DETECT ? 0 : 3, 0, 1);
    l.End();
}

}  // namespace

int DlgOptGrAdvProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return DlgOptPageProc<CDlgOptGrAdv>(hdr, p1, p2);
}

// Position 0 gives 32768, gamma 0.5, and each step adds about 196.6. Position 167 gives 1001 *
// 65536 / 1000 = 65601, just above gamma 1.0.
int DlgOptGammaToMetric(unsigned slider) {
    ASSERT_TEXT(slider <= DLG_GAMMA_SLIDER_MAX, "slider <= DLG_GAMMA_SLIDER_MAX");
    // (v / 1000 * 3 + 0.5) * 65536 in whole numbers, rounded down.
    return (int)(((uint64_t)slider * 3 + 500) * 65536 / 1000);
}

// The inverse of DlgOptGammaToMetric. A metric of 0 counts as not set and gives the default
// position, while other values up to 32768 give 0. The 64-bit arithmetic keeps the product from
// overflowing for large metrics.
unsigned DlgOptGammaFromMetric(int metric) {
    if (metric == 0)
        return DLG_GAMMA_SLIDER_DEFAULT;
    const int64_t above = (int64_t)metric - 32768;  // gamma 0.5
    if (above <= 0)
        return 0;
    // Rounded to the nearest step: the way in rounds down by less than one
    // unit of the metric, which a floor here would turn into a whole step.
    const int64_t slider = (above * 1000 + 3 * 65536 / 2) / (3 * 65536);
    return slider < DLG_GAMMA_SLIDER_MAX ? (unsigned)slider : DLG_GAMMA_SLIDER_MAX;
}
