// The Sound page: the master and the five type volumes, quality, the device
// options and the speaker mode the device reports. Every change goes to the
// sound system and its preference at once; the sound system stays the truth
// and is read back after a reset.
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/dialog/dlgoptint.h"

namespace {

// Builds the sound options and keeps the controls, the sound system and the stored preferences in
// step. A change by the player enters through OnChildNotify, which sets the sound system and then
// the preference. SyncFromSound runs the other way and fills the controls; it is called after
// creation, at each layout build and at the end of a reset. The VOLUMES table drives creation,
// syncing, layout and notifications alike, and its codes share one numbering with these constants.
// A small separate control shows the state of the music add-on.
enum : unsigned {
    CHILD_HEADER = 0,
    CHILD_MASTER = 2,
    CHILD_FOCUS = 13,
    CHILD_TEXT_14 = 14,
    CHILD_TEXT_15 = 15,
    CHILD_QUALITY_LABEL = 16,
    CHILD_QUALITY = 17,
    CHILD_STEREO = 18,
    CHILD_SPEAKERS = 19,
    CHILD_HARDWARE = 20,
    CHILD_EAX = 21,
    CHILD_RESET = 22,
    CHILD_MUSIC_ADDON = 23,
};
const unsigned ADDON_ART = 153578;  // four 64 x 64 images in 128 x 128

const unsigned STYLE = 0x300;  // the size of each child lays the page out again
const unsigned TEXT_SPEAKERS = 83470;

struct Volume {
    unsigned label, slider, textId;
    unsigned type;  // SND_NUM_TYPES: the master volume
    unsigned pref;
};
// Labels take the odd codes 1 to 11 and sliders the even codes 2 to 12, which leaves 0 for the
// header and 13 onward for the rest. Row order is also the order on the page.
const Volume VOLUMES[] = {
    {1, CHILD_MASTER, 78870, SND_NUM_TYPES, PREF_VALUE_VOL_MASTER},
    {3, 4, 1413, SND_TYPE_MUSIC, PREF_VALUE_VOL_MUSIC},
    {5, 6, 1411, SND_TYPE_BACKGROUND, PREF_VALUE_VOL_BACKGROUND},
    {7, 8, 1412, SND_TYPE_EFFECT, PREF_VALUE_VOL_EFFECT},
    {9, 10, 38705, SND_TYPE_DIALOG, PREF_VALUE_VOL_DIALOG},
    {11, 12, 38706, SND_TYPE_UI, PREF_VALUE_VOL_UI},
};

unsigned SpeakerText(unsigned mode) {
    // Modes 1 to 4 give 83472 to 83475 and anything else gives 83471. Mode 2, for example, gives
    // 83473.
    return mode >= 1 && mode <= 4 ? 83471 + mode : 83471;
}

// 0..1 as a slider's 0..100, truncated.
int Percent(float volume) {
    // 0.5 gives 50 and 0.999 gives 99. Nothing is clamped, so a volume above 1 would give more
    // than 100.
    return (int)(volume * 100);
}

// The music add-on's state as an icon with a tip; nothing when it is not installed.
class CDirectSongStatus : public CUiCtl {
public:
    void OnCreate(void*) override {
        struct State {
            unsigned image, tip;
        };
        // Indexed by the status itself, so row 0 is a filler that the range check below keeps from
        // being used. Status 2, for example, shows image 3 with tip 482.
        static const State STATES[] = {{0, 0}, {1, 481}, {3, 482}, {0, 483}};
        const int status = ArtistryGetStatus();
        if (status < 1 || status > 3)
            return;
        HFrameImageList images = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, {64, 64},
                                                      {128, 128}, UiArtPath(ADDON_ART).path, 4);
        const CtlImageListImage image = {images, STATES[status].image};
        const FrameId icon = FrameCreate(m_frameId, 0x280, 0, CtlImageListProc, (uintptr_t)&image);
        // The local handle is dropped as soon as the icon exists, so the icon control must have
        // taken its own reference while it was being created.
        HandleCloseSafe(HandleToRec(images));
        FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, 0);
        const wchar_t* tip = TextEncodeId(STATES[status].tip);
        // The tip's length is given in bytes and includes the terminator: 5 characters take (5 +
        // 1) * 2 = 12 bytes with a two-byte wchar_t.
        FrameSetTip(icon, 0, UiTipTextProc, tip, (StrLen(tip) + 1) * sizeof(wchar_t));
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        // The icon has code 0. When OnCreate made none, the control measures 0 by 0 and asks for
        // no room.
        const FrameId icon = FrameGetChild(m_frameId, 0);
        *measure.result = icon ? FrameMeasure(icon, {measure.innerWidth, measure.innerHeight}) : FrameVec2{0, 0};
    }
};

int DirectSongStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CDirectSongStatus>(hdr, p1, p2);
}

class CDlgOptSound : public CDlgOptPage {
public:
    explicit CDlgOptSound(FrameId frameId) : CDlgOptPage(frameId) {}

    void OnCreate(uintptr_t createParam) override;
    void BuildLayout() override;
    void OnChildNotify(const FrameMsgNotify& notify) override;
    // A limit of 0 makes OnSizeChanged ignore every child, so a child's size notification does not
    // cause a rebuild on this page.
    unsigned RelayoutLimit() const override { return 0; }

private:
    void SyncFromSound();
    void Reset();
};

void CDlgOptSound::OnCreate(uintptr_t) {
    const FrameId page = m_frameId;
    FrameSetTextStyle(DlgCreateText(page, CHILD_HEADER, STYLE, 1410, nullptr), 8);
    for (const Volume& v : VOLUMES) {
        DlgCreateText(page, v.label, STYLE, v.textId, nullptr);
        DlgCreateSlider(page, v.slider, STYLE, 0, 100, nullptr);
    }
    DlgCreateBox(page, CHILD_FOCUS, STYLE, 50543, nullptr);
    DlgCreateText(page, CHILD_TEXT_14, STYLE, 1414, nullptr);
    DlgCreateText(page, CHILD_TEXT_15, STYLE, 50541, nullptr);
    DlgCreateText(page, CHILD_QUALITY_LABEL, STYLE, 50542, nullptr);
    // Slider positions are the quality levels themselves, counted from 0, so the highest is the
    // number of levels less one.
    DlgCreateSlider(page, CHILD_QUALITY, STYLE, 0, (int)SND_QUALITY_LEVELS - 1, nullptr);
    DlgCreateBox(page, CHILD_HARDWARE, STYLE, 38707, nullptr);
    DlgCreateBox(page, CHILD_EAX, STYLE, 38708, nullptr);
    DlgCreateBox(page, CHILD_STEREO, STYLE, 83476, nullptr);
    // The parameter list ends with an empty entry. The speaker text is put together once, here;
    // SyncFromSound does not refresh it.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(SpeakerText(SndGetSpeakerMode()))}, {}};
    FrameCreate(page, STYLE, CHILD_SPEAKERS, CtlTextProc, (uintptr_t)TextEncodeParams(TEXT_SPEAKERS, params));
    DlgCreateButton(page, CHILD_RESET, 0x220300, 22, nullptr);
    FrameSetDepthLayer(FrameCreate(page, STYLE, CHILD_MUSIC_ADDON, DirectSongStatusProc, 0, L"DirectSongStatus"), 1);
    SyncFromSound();
}

void CDlgOptSound::SyncFromSound() {
    for (const Volume& v : VOLUMES) {
        // The master row has no sound type to ask about, so its value comes from the preference,
        // which is already 0 to 100. The other rows are fractions and are turned into percentages.
        const int value = v.type == SND_NUM_TYPES ? (int)PrefGetValue(v.pref) : Percent(SndGetTypeVolume(v.type));
        CtlSliderSetValue(Child(v.slider), value);
    }
    // The box has the opposite sense to the setting: it is checked when global focus is 0.
    // OnChildNotify inverts it again on the way back.
    DlgSetChecked(Child(CHILD_FOCUS), SndGetGlobalFocus() == 0);
    CtlSliderSetValue(Child(CHILD_QUALITY), (int)SndGetQuality());
    const bool hardware = SndGetHardwareMix() != 0;
    // Hardware mixing needs 3D channels. Without them the box is disabled and shown cleared, even
    // if the setting itself is on.
    FrameEnable(Child(CHILD_HARDWARE), SndHas3dChannels() != 0);
    DlgSetChecked(Child(CHILD_HARDWARE), hardware && SndHas3dChannels());
    // EAX depends on hardware mixing and is offered only when the reported level is not 0.
    FrameEnable(Child(CHILD_EAX), hardware && SndGetEaxLevel() != 0);
    DlgSetChecked(Child(CHILD_EAX), hardware && SndGetEaxEnabled());
    FrameEnable(Child(CHILD_STEREO), true);
    DlgSetChecked(Child(CHILD_STEREO), SndGetOptimizeStereo() != 0);
}

void CDlgOptSound::Reset() {
    // The sound system is reset first and the preferences then take what it reports, so the two
    // agree without its defaults being repeated here.
    SndResetOptions();
    PrefSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, SndGetOptimizeStereo());
    PrefSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, SndGetHardwareMix());
    PrefSetFlag(PREF_FLAG_SOUND_EAX, SndGetEaxEnabled());
    PrefSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, SndGetGlobalFocus());
    SndSetMasterVolume(1.0f);
    // Must be written before SyncFromSound, which reads the master slider's position from this
    // preference.
    PrefSetValue(PREF_VALUE_VOL_MASTER, 100);
    for (const Volume& v : VOLUMES)
        if (v.type != SND_NUM_TYPES)
            PrefSetValue(v.pref, (unsigned)Percent(SndGetTypeVolume(v.type)));
    PrefSetValue(PREF_VALUE_SOUND_QUALITY, SndGetQuality());
    SyncFromSound();
}

void CDlgOptSound::OnChildNotify(const FrameMsgNotify& notify) {
    const unsigned child = notify.childId, code = notify.notifyId;
    const bool checked = code == CTL_BTN_NOTIFY_CHECKED;
    // The box cases act on these two codes only, so any other notification from a box changes
    // nothing.
    const bool box = code == CTL_BTN_NOTIFY_CHECKED || code == CTL_BTN_NOTIFY_UNCHECKED;
    const unsigned value = (unsigned)notify.notifyParam;
    for (const Volume& v : VOLUMES) {
        if (child != v.slider)
            continue;
        // Only a change writes, but a volume slider's notification ends in this loop whatever its
        // code. A value of 50 sets the volume to 0.5 and stores 50.
        if (code == CTL_SLIDER_NOTIFY_CHANGED) {
            if (v.type == SND_NUM_TYPES)
                SndSetMasterVolume((float)value / 100);
            else
                SndSetTypeVolume(v.type, (float)value / 100);
            PrefSetValue(v.pref, value);
        }
        return;
    }
    switch (child) {
    case CHILD_FOCUS:
        if (box) {
            // Inverted to match SyncFromSound: a checked box means global focus off.
            SndSetGlobalFocus(!checked);
            PrefSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, !checked);
        }
        break;
    case CHILD_QUALITY:
        if (code == CTL_SLIDER_NOTIFY_CHANGED) {
            SndSetQuality((int)value);
            PrefSetValue(PREF_VALUE_SOUND_QUALITY, value);
        }
        break;
    case CHILD_STEREO:
        if (box) {
            SndSetOptimizeStereo(checked);
            PrefSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, checked);
        }
        break;
    case CHILD_HARDWARE:
        if (!box)
            break;
        // The EAX box follows at once. Turning hardware mixing on enables it if there is a level
        // to use; turning it off disables and clears it.
        if (checked) {
            FrameEnable(Child(CHILD_EAX), SndGetEaxLevel() != 0);
        } else {
            FrameEnable(Child(CHILD_EAX), false);
            DlgSetChecked(Child(CHILD_EAX), false);
        }
        SndSetHardwareMix(checked);
        PrefSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, checked);
        break;
    case CHILD_EAX:
        if (box) {
            SndSetEaxEnabled(checked);
            PrefSetFlag(PREF_FLAG_SOUND_EAX, checked);
        }
        break;
    case CHILD_RESET:
        if (code == CTL_BTN_NOTIFY_CLICKED)
            Reset();
        break;
    default: break;
    }
}

void CDlgOptSound::BuildLayout() {
    // Every rebuild rereads the sound system as well, so the controls are current after a UI scale
    // change.
    SyncFromSound();
    Ui::CLayout& l = m_layout;
    // Half a text line in the current font. It is fixed into the spaces added below, so a new font
    // height needs a new layout.
    const float halfLine = FrameGetStyleFontHeight(0) / 2;
    l.BeginColumn(3, 0, 1);
    l.AddFrame(CHILD_HEADER, 3, 0, 1);
    for (const Volume& v : VOLUMES) {
        l.AddSpace(halfLine, 1, 0);
        l.AddFrame(v.label, 3, 0, 1);
        l.AddFrame(v.slider, 3, 0, 1);
    }
    l.AddSpace(halfLine, 1, 0);
    l.AddFrame(CHILD_FOCUS, 3, 0, 1);
    for (unsigned child : {CHILD_TEXT_14, CHILD_TEXT_15, CHILD_QUALITY_LABEL, CHILD_QUALITY})
        l.AddFrame(child, 3, 0, 1);
    l.AddSpace(halfLine, 1, 0);
    l.AddFrame(CHILD_HARDWARE, 3, 0, 1);
    // The row indents the EAX box by 20, under the hardware box it depends on. The first End
    // closes this row, the last one the column.
    l.BeginRow(3, 0, 1);
    l.AddSpace(20, 0, 1);
    l.AddFrame(CHILD_EAX, 3, 0, 1);
    l.End();
    l.AddSpace(halfLine, 1, 0);
    l.AddFrame(CHILD_STEREO, 3, 0, 1);
    l.AddSpace(halfLine, 1, 0);
    l.AddFrame(CHILD_SPEAKERS, 3, 0, 1);
    l.AddFrame(CHILD_RESET, 0, 0, 1);
    l.AddFrame(CHILD_MUSIC_ADDON, 0, 0, 1);
    l.End();
}

}  // namespace

int DlgOptSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return DlgOptPageProc<CDlgOptSound>(hdr, p1, p2);
}
