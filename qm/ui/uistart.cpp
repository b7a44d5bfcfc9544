// UiStart and UiShutdown: the graphics device with the stored settings, the
// chip check, the frame system, languages, fonts and text styles, and the
// stored settings handed to the modules that draw and play.
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/model.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sndmain.h"
#include "engine/text/textframe.h"
#include "qm/const/constfont.h"
#include "qm/const/constkey.h"
#include "qm/const/consttext.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uios.h"
#include "qm/ui/uilang.h"

namespace {

// Brings the UI up and takes it down. UiStart creates the context, opens the graphics device,
// checks the chip and only then builds the frame system, languages, sound, models, fonts and forms
// on it. A failure in the device or chip step goes through Fail, which closes the device and asks
// the program to close. UiShutdown lets go of the frame system before the device it draws through.
// s_hooks and s_startInfo hold copies that other code reads through UiGetHooks and UiGetStartInfo.
enum : unsigned {
    EMB_TEXT_CHIP_UNSUPPORTED = 57,
    EMB_TEXT_CONTINUE = 56,
    EMB_TEXT_DRIVER_ERROR = 58,
    EMB_TEXT_NO_DEVICE = 59,
    URL_NO_DEVICE = 1,
    URL_CHIP = 2,
    URL_DRIVER_ERROR = 6,
    ARCHIVE_FORM_FILE = 96337,
};
const unsigned NOSHADER_CAPS = 0xc08000;
const unsigned KEY_SLOTS = 117;
const unsigned MODEL_EFFECT_FILE = 206255;  // the model effect table

UiHooks s_hooks;
UiStartInfo s_startInfo;
// The frame system draws through this handle until it stops.
HGrDevice s_device;

void UiOnDriverError(const EventHdr*, const void*) {
    UI_HOOK(alertShow, EMB_TEXT_DRIVER_ERROR, URL_DRIVER_ERROR);
    LogPrintf(LOG_ERROR, "Driver internal error encountered.");
    EventPostClose();
}

// Used before s_device is set, so UiShutdown does not close the same device again. The device is
// null when creating it failed.
bool Fail(HGrDevice device) {
    if (device)
        GrDeviceClose(device);
    EventPostClose();
    return false;
}

// True to go on: a chip of the first list warns at every start, one of the
// second only the first time its device id is seen.
bool CheckChip(HGrDevice device) {
    const unsigned deviceId = (unsigned)GrDeviceGetMetric(device, GR_METRIC_DEVICE_ID);
    const unsigned vendor = (unsigned)GrDeviceGetMetric(device, GR_METRIC_VENDOR_ID);
    bool warn = UiChipWarnsAlways(vendor, deviceId);
    // Only the last id is remembered: going from chip A to B and back to A counts A as new again.
    // A chip that warns at every start skips this step.
    if (!warn && deviceId != PrefGetValue(PREF_VALUE_LAST_DEVICE)) {
        PrefSetValue(PREF_VALUE_LAST_DEVICE, deviceId);
        warn = UiChipWarnsWhenNew(vendor, deviceId);
    }
    if (!warn)
        return true;
    void* window = GrDeviceGetWindow(device);
    UiWindowMinimize(window);
    if (!UI_HOOK_OR(true, alertAsk, EMB_TEXT_CHIP_UNSUPPORTED, EMB_TEXT_CONTINUE, URL_CHIP))
        return false;
    UiWindowRestore(window);
    // The device went through a minimise and a restore, so it is checked again before use; any
    // result but 1 ends the start.
    return GrDeviceValidate(device) == 1;
}

// The stored sound settings, while the sound system's null device is still current.
void StartSound(const UiStartInfo& info) {
    // Stored volumes are percentages: 75 becomes 0.75. The float divisor matters, as 75 / 100 in
    // integers is 0.
    SndSetMasterVolume(info.volMaster / 100.0f);
    const struct {
        unsigned type;
        uint32_t volume;
    } types[] = {{SND_TYPE_MUSIC, info.volMusic},   {SND_TYPE_BACKGROUND, info.volBackground},
                 {SND_TYPE_EFFECT, info.volEffect}, {SND_TYPE_DIALOG, info.volDialog},
                 {SND_TYPE_UI, info.volUi}};
    for (const auto& t : types)
        SndSetTypeVolume(t.type, t.volume / 100.0f);
    SndSetQuality((int)info.soundQuality);
    SndSetOptimizeStereo(info.soundOptimizeStereo);
    SndSetHardwareMix(info.soundHardware3d);
    SndSetEaxEnabled(info.soundEax);
    SndSetGlobalFocus(info.soundGlobalFocus);
}

void RegisterFontsAndStyles() {
    const ConstFontTableData& fonts = ConstFontTable();
    // Without the table's content the ranges are empty: every size then
    // takes the built-in font at its height.
    FrameCharRange ranges[CONST_FONT_FILES];
    bool haveRanges = true;
    for (unsigned i = 0; i < CONST_FONT_FILES; ++i) {
        ranges[i] = {fonts.ranges[i].first, fonts.ranges[i].last};
        // One bad range is enough to drop them all, as the fonts share the one array.
        haveRanges = haveRanges && ranges[i].first && ranges[i].first <= ranges[i].last && ranges[i].last <= 0xFFFF;
    }
    for (const ConstFontRecord& record : fonts.records) {
        if (record.height)
            FrameFontRegister(record.language, record.step, record.size, record.flags, {record.width, record.height},
                              haveRanges ? CONST_FONT_FILES : 0, record.fileNames, ranges);
    }
    for (unsigned style = 0; style < CONST_TEXT_STYLES; ++style) {
        const ConstTextStyle& s = ConstTextStyleGet(style);
        // Each part is cut to 8 bits so that it cannot spill into the next: red 0x12, green 0x34
        // and blue 0x56 give 0xFF123456, with full alpha.
        const uint32_t colour = 0xFF000000u | (s.red & 255) << 16 | (s.green & 255) << 8 | (s.blue & 255);
        FrameSetTextStyleData(style, s.font, s.flags, colour, s.tag);
    }
}

}  // namespace

void UiSetHooks(const UiHooks* hooks) {
    s_hooks = hooks ? *hooks : UiHooks{};
}

// A reference to the one table, so a caller that keeps it sees later changes by UiSetHooks.
const UiHooks& UiGetHooks() {
    return s_hooks;
}

void UiSetLoadingArt(unsigned fileId, FrameVec2 size, FrameVec2 viewPos, FrameVec2 viewSize, FrameVec2 offset) {
    CtlTextMlSetBulletArt(fileId ? UiArtPath(fileId).path : nullptr, size, viewPos, viewSize, offset);
}

const UiStartInfo* UiGetStartInfo() {
    return &s_startInfo;
}

int UiStart(const UiStartInfo* info) {
    UiContextCreate();
    // UiGetStartInfo hands out this copy later on; it includes the password that UiShutdown wipes.
    s_startInfo = *info;

    HGrDevice device = nullptr;
    if (!UiCreateDevice(&device, info->safeMode != 0)) {
        UI_HOOK(alertShow, EMB_TEXT_NO_DEVICE, URL_NO_DEVICE);
        return Fail(device);
    }
    if (!CheckChip(device))
        return Fail(device);
    // Registered after the last early return, so a failed start leaves no handler behind.
    EventRegisterHandler(EVENT_DEVICE_ERROR, UiOnDriverError, 0);

    // Later calls that pass a null device, such as the texture settings below, mean this one.
    GrDeviceSetDefault(device);
    if (ParamGetFlag(PARAM_FLAG_NOSHADERS))
        GrDeviceDisableCaps(device, NOSHADER_CAPS);
    FrameInit(device);
    TextConnectFrames();
    UiLanguageStart();

    FrameSetUiScaleAuto(PrefGetEnum(PREF_ENUM_UI_SCALE));
    SndSetWindow(GrDeviceGetWindow(device));
    s_device = device;

    if (ParamGetFlag(PARAM_FLAG_NOUI)) {
        FrameEnableInput(false);
        UI_HOOK(agentViewLock, false);
    }
    FrameSetKeyRemapTable(KEY_SLOTS, ConstKeyGetDefaultBindings());
    if (info->postProcess)
        PostProcInitCaps();
    UI_HOOK(startWorld, info);
    StartSound(*info);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, (int)info->textureLod);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE, (int)info->textureLod);
    ModelSystemInit(MODEL_EFFECT_FILE, nullptr);
    ImpostorsInit();
    RegisterFontsAndStyles();
    UiSetLoadingArt(UI_ART_BULLET_FILE, {16, 16}, {0, 0}, {16, 16}, {0, 3});

    wchar_t forms[FILE_PSEUDO_PATH_CHARS];
    // The form file is known by its archive id, which is turned into a path that the form loader
    // can take.
    ArchiveFileIdToPath(ARCHIVE_FORM_FILE, forms, FILE_PSEUDO_PATH_CHARS);
    FrameLoadFormFile(forms);
    return 1;
}

void UiShutdown() {
    UiSetLoadingArt(0, {}, {}, {}, {});
    EventUnregisterHandler(EVENT_DEVICE_ERROR, UiOnDriverError);
    SndSetWindow(nullptr);
    PostProcShutdown();
    UI_HOOK(stopWorld);
    FrameShutdown();
    // Null when the start failed before the frame system was up.
    if (s_device) {
        GrDeviceClose(s_device);
        s_device = nullptr;
    }
    // The gameContextDestroy hook runs in here, after the frame system has stopped.
    UiContextDestroy();
    // The start block held the password for the automatic login.
    volatile wchar_t* password = s_startInfo.password;
    // Written through a volatile pointer, as the compiler could otherwise drop writes that nothing
    // reads afterwards.
    for (unsigned i = 0; i < UI_START_PASSWORD_CHARS; ++i)
        password[i] = 0;
}
