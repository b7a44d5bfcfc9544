// The developer sound dialog: the listener's settings and the sound
// categories' sliders. The listener values live for the whole run.
#include <cwchar>

#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/dialog/dlgdev.h"
#include "qm/ui/dialog/dlgoptint.h"

namespace {

enum : unsigned { ROW_FALLOFF = 0, ROW_MINDIST = 1, ROW_MAXDIST = 2, ROW_DEFDIST = 3 };

struct Listener {
    const wchar_t* label;
    int min, max;
};
const Listener LISTENER[DLG_DEV_SOUND_ROWS] = {
    {L"FallOff", 0, 1000}, {L"MinDist", 0, 100}, {L"MaxDist", 1, 10000}, {L"DefDist", 1, 500}};
// Held in whole slider units: 100 shows as 1.00 for FallOff, 30 as 30% for MinDist and 90 as 90'
// for DefDist.
uint32_t s_listener[DLG_DEV_SOUND_ROWS] = {100, 30, 1200, 90};

struct Category {
    const wchar_t* name;
    int32_t value;
};
Category s_categories[DLG_DEV_SOUND_CATEGORIES] = {
    {L"default", 0}, {L"fires", 0},  {L"watfall", 0}, {L"shrine", 0}, {L"skillb", 0},  {L"skills", 0},
    {L"skillw", 0},  {L"axehit", 0}, {L"hamhit", 0},  {L"swohit", 0}, {L"arrhit", 0},  {L"maghit", 0},
    {L"woosh", 0},   {L"plyvoc", 0}, {L"monvoc", 0},  {L"ambloop", 0}, {L"ambone", 0}, {L"feet", 0},
    {L"chamhit", 0}, {L"caxehit", 0}, {L"cmaghit", 0}, {L"carrhit", 0}, {L"speech", 0}};
const int CATEGORY_MIN = -4000;
const float ROW_HEIGHT = 24;
const float WIDTH = 404;

// The settings above are shared statics, so one dialog at a time may use them; the asserts in the
// create and destroy branches check that.
unsigned s_instance;

void SetText(FrameId dialog, unsigned child, const wchar_t text[]) {
    CtlTextSetText(FrameGetChild(dialog, child), text);
}

// Refreshes a row's value text and the two lines derived from the distances. With DefDist 90,
// MinDist 30 and MaxDist 1200 they read 27.00' and 1080.00'. FallOff has no part in them and
// returns early.
void ShowListener(FrameId dialog, unsigned row) {
    wchar_t text[48];
    if (row == ROW_FALLOFF)
        swprintf(text, 48, L"%.2f", s_listener[row] / 100.0);
    else
        swprintf(text, 48, row == ROW_DEFDIST ? L"%u'" : L"%u%%", s_listener[row]);
    SetText(dialog, 3 * row + 2, text);
    if (row == ROW_FALLOFF)
        return;
    // The product is taken in 32 bits before the division; the slider limits keep it to 500 *
    // 10000 = 5000000 at most.
    swprintf(text, 48, L"DefMinDist: %.2f'", s_listener[ROW_DEFDIST] * s_listener[ROW_MINDIST] / 100.0);
    SetText(dialog, DLG_DEV_SOUND_MIN_TEXT, text);
    swprintf(text, 48, L"DefMaxDist: %.2f'", s_listener[ROW_DEFDIST] * s_listener[ROW_MAXDIST] / 100.0);
    SetText(dialog, DLG_DEV_SOUND_MAX_TEXT, text);
}

void ShowCategory(FrameId dialog, unsigned k) {
    wchar_t text[16];
    swprintf(text, 16, L"%d", (int)s_categories[k].value);
    SetText(dialog, DLG_DEV_SOUND_CATEGORY_FIRST + 3 * k + 2, text);
}

FrameId Label(FrameId dialog, unsigned code, unsigned style, const wchar_t name[]) {
    return FrameCreate(dialog, style, code, CtlTextProc, (uintptr_t)TextEncodeLiteral(name));
}

// One row: label, slider and value text side by side, rows from the top.
void Row(FrameId dialog, unsigned first, unsigned index, const wchar_t name[], int min, int max, int value) {
    Label(dialog, first, first ? 0x20000 : 0xa0000, name);
    const FrameId slider = DlgCreateSlider(dialog, first + 1, 0, min, max, nullptr);
    CtlSliderSetValue(slider, value);
    FrameCreate(dialog, 0x20000, first + 2, CtlTextProc, 0);
    // Offsets count down from the top anchor: index 0 lies at -24, index 3 at -96.
    const float y = -(float)(index + 1) * ROW_HEIGHT;
    FrameSetAnchoredRect(FrameGetChild(dialog, first), {8, y}, {110, ROW_HEIGHT}, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    FrameSetAnchoredRect(slider, {120, y}, {200, ROW_HEIGHT}, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    FrameSetAnchoredRect(FrameGetChild(dialog, first + 2), {324, y}, {72, ROW_HEIGHT},
                         FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
}

void Create(FrameId dialog) {
    FrameSetTitle(dialog, TextEncodeLiteral(L"DlgDevSound"));
    unsigned index = 0;
    for (unsigned r = 0; r < DLG_DEV_SOUND_ROWS; ++r, ++index)
        Row(dialog, 3 * r, index, LISTENER[r].label, LISTENER[r].min, LISTENER[r].max, (int)s_listener[r]);
    for (unsigned child : {(unsigned)DLG_DEV_SOUND_MIN_TEXT, (unsigned)DLG_DEV_SOUND_MAX_TEXT}) {
        FrameCreate(dialog, 0x20000, child, CtlTextProc, 0);
        // index is raised before use here, so 4 becomes 5 and gives -120, the same place Row works
        // out for index 4.
        FrameSetAnchoredRect(FrameGetChild(dialog, child), {8, -(float)(++index) * ROW_HEIGHT}, {388, ROW_HEIGHT},
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    }
    for (unsigned k = 0; k < DLG_DEV_SOUND_CATEGORIES; ++k, ++index) {
        // Zeroed on each opening, so that the stored value agrees with the slider, which starts at
        // 0.
        s_categories[k].value = 0;
        Row(dialog, DLG_DEV_SOUND_CATEGORY_FIRST + 3 * k, index, s_categories[k].name, CATEGORY_MIN, 0, 0);
        ShowCategory(dialog, k);
    }
    // Has to follow the creation of the derived lines, since ShowListener writes to them for every
    // row but FallOff.
    for (unsigned r = 0; r < DLG_DEV_SOUND_ROWS; ++r)
        ShowListener(dialog, r);
    FrameSetSize(dialog, {WIDTH, (float)(index + 1) * ROW_HEIGHT});
}

void OnSlider(FrameId dialog, unsigned child, int value) {
    if (child >= DLG_DEV_SOUND_CATEGORY_FIRST) {
        // Each category has three children from 14 on, with the slider in the middle. Child 21
        // gives k = 7 / 3 = 2 and 21 % 3 = 0, the same as 15 % 3, so it is the slider of watfall.
        // Child 20 is that category's label and is ignored.
        const unsigned k = (child - DLG_DEV_SOUND_CATEGORY_FIRST) / 3;
        if (k < DLG_DEV_SOUND_CATEGORIES && child % 3 == (DLG_DEV_SOUND_CATEGORY_FIRST + 1) % 3) {
            s_categories[k].value = value;
            ShowCategory(dialog, k);
        }
        return;
    }
    const unsigned r = child / 3;
    // The listener sliders are children 1, 4, 7 and 10. Children 12 and 13 give r = 4 and drop out
    // here.
    if (r >= DLG_DEV_SOUND_ROWS || child % 3 != 1)
        return;
    // A negative value would wrap to a huge unsigned number.
    s_listener[r] = (uint32_t)(value < 0 ? 0 : value);
    ShowListener(dialog, r);
    // One call takes all four settings, so each move sends the whole set; the starting values
    // would go out as 1.0, 0.3, 12.0 and 1080.
    SndSetListenerParams(s_listener[ROW_FALLOFF] / 100.0f, s_listener[ROW_MINDIST] / 100.0f,
                         s_listener[ROW_MAXDIST] / 100.0f, (float)(s_listener[ROW_DEFDIST] * 12));
}

}  // namespace

int DlgDevSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlTipProc, 0x20);
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ASSERT_TEXT(!s_instance++, "!s_instance++");
        Create(hdr->frameId);
        return result;
    }
    case FRAME_MSG_DESTROY: ASSERT_TEXT(!--s_instance, "!--s_instance"); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == CTL_SLIDER_NOTIFY_CHANGED)
            OnSlider(hdr->frameId, n.childId, (int)n.notifyParam);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
