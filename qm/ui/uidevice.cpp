// Choosing the display mode and checking the graphics chip.
#include <algorithm>
#include <iterator>

#include "base/rtl/log.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/uiint.h"

namespace {

const unsigned VENDOR_ATI = 0x1002, VENDOR_NVIDIA = 0x10DE, VENDOR_INTEL = 0x8086, VENDOR_S3 = 0x5333;

// Both ends of a range are included; a single chip is written with first equal to last.
struct ChipRange {
    unsigned vendor;
    unsigned first;
    unsigned last;
};

const ChipRange WARN_ALWAYS[] = {
    {VENDOR_NVIDIA, 0x0020, 0x0020}, {VENDOR_NVIDIA, 0x0028, 0x002D}, {VENDOR_NVIDIA, 0x002E, 0x002F},
    {VENDOR_NVIDIA, 0x00A0, 0x00A0}, {VENDOR_S3, 0x8A26, 0x8A26},     {VENDOR_S3, 0x8D04, 0x8D04},
};
const ChipRange WARN_WHEN_NEW[] = {
    {VENDOR_ATI, 0x4337, 0x4337},    {VENDOR_ATI, 0x4C59, 0x4C5A},    {VENDOR_ATI, 0x4C57, 0x4C57},
    {VENDOR_ATI, 0x5159, 0x515A},    {VENDOR_ATI, 0x5144, 0x5144},    {VENDOR_ATI, 0x5157, 0x5157},
    {VENDOR_INTEL, 0x7800, 0x7800},  {VENDOR_INTEL, 0x7120, 0x712A}, {VENDOR_INTEL, 0x1132, 0x1132},
    {VENDOR_INTEL, 0x2562, 0x2562},  {VENDOR_INTEL, 0x3582, 0x3582}, {VENDOR_INTEL, 0x2572, 0x2572},
    {VENDOR_NVIDIA, 0x0100, 0x010F}, {VENDOR_NVIDIA, 0x0110, 0x011F}, {VENDOR_NVIDIA, 0x0150, 0x015F},
};

template <size_t N>
bool OnList(const ChipRange (&list)[N], unsigned vendor, unsigned deviceId) {
    return std::any_of(std::begin(list), std::end(list), [&](const ChipRange& r) {
        return r.vendor == vendor && deviceId >= r.first && deviceId <= r.last;
    });
}

struct Fallback {
    unsigned width;
    unsigned height;
    unsigned colorBits;
};
// Tried from the top until one validates: larger sizes first, and 32-bit colour before 16-bit at
// the same size.
const Fallback FALLBACKS[] = {{1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16}, {640, 480, 16}};

// The mode stays selected on the device even when validation fails, so a caller that carries on
// has to select another. Only a result of 1 counts as success.
bool Select(HGrDevice device, unsigned mode) {
    GrDeviceSetMode(device, mode);
    return GrDeviceValidate(device) == 1;
}

}  // namespace

bool UiChipWarnsAlways(unsigned vendor, unsigned deviceId) {
    return OnList(WARN_ALWAYS, vendor, deviceId);
}

bool UiChipWarnsWhenNew(unsigned vendor, unsigned deviceId) {
    // WARN_WHEN_NEW has rows for these three vendors only, so the early return does not change the
    // result today. A row for a fourth vendor would have no effect until that vendor is added to
    // this test.
    if (vendor != VENDOR_ATI && vendor != VENDOR_NVIDIA && vendor != VENDOR_INTEL)
        return false;
    return OnList(WARN_WHEN_NEW, vendor, deviceId);
}

// Fills in the metrics of both modes, then tries fullscreen, windowed and the fallback sizes in
// that order, stopping at the first that validates. *out is written before anything is tried, so
// after a false return it holds null if creation failed and a live device if no mode validated.
bool UiCreateDevice(HGrDevice* out, bool safe) {
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    *out = device;
    if (!device)
        return false;
    const unsigned interfaceId = GrDeviceGetInterface(device);

    CUiModeTable* modes = UiModeTableCreate();
    unsigned width, height, bits, refresh;
    for (unsigned n = 0; GrDeviceEnumMode(interfaceId, 0, n, &width, &height, &bits, &refresh); ++n)
        UiModeTableAdd(modes, {width, height, bits}, refresh);
    // These values stay for a safe start, or when the lookup finds no entry for the saved size at
    // 24 bits.
    unsigned fullWidth = 800, fullHeight = 600, fullRefresh = 0;
    unsigned rateCount = 0;
    const UiModeKey saved = {PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), PrefGetValue(PREF_VALUE_SCREEN_SIZE_Y), 24};
    const unsigned* rates = UiModeTableFind(modes, saved, &rateCount);
    if (rates && !safe) {
        fullWidth = saved.width;
        fullHeight = saved.height;
        const unsigned wanted = PrefGetValue(PREF_VALUE_REFRESH);
        // A saved refresh rate is used only if it is listed for the saved size: with rates 60 and
        // 85, a saved 75 leaves fullRefresh at 0.
        if (std::find(rates, rates + rateCount, wanted) != rates + rateCount)
            fullRefresh = wanted;
    }
    // rates came from this table, so the table may go only after the search above.
    UiModeTableDestroy(modes);

    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, (int)PrefGetValue(PREF_VALUE_WINDOW_POS_X));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, (int)PrefGetValue(PREF_VALUE_WINDOW_POS_Y));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, (int)PrefGetValue(PREF_VALUE_WINDOW_SIZE_X));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, (int)PrefGetValue(PREF_VALUE_WINDOW_SIZE_Y));
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, (int)fullWidth);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, (int)fullHeight);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, (int)fullRefresh);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, 24);
    for (unsigned mode : {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN}) {
        // Both modes take the same gamma, despite the preference's name.
        GrDeviceSetModeMetric(device, mode, GR_METRIC_GAMMA, (int)PrefGetValue(PREF_VALUE_FULLSCREEN_GAMMA));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_VSYNC, PrefGetFlag(PREF_FLAG_VERTICAL_SYNC) ? 1 : 0);
        GrDeviceSetModeMetric(device, mode, GR_METRIC_ANTIALIAS, PrefGetEnum(PREF_ENUM_MULTI_SAMPLE));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_DETAIL, PrefGetEnum(PREF_ENUM_SHADER_QUALITY));
        GrDeviceSetModeMetric(device, mode, GR_METRIC_TEXTURE_FILTER, (int)PrefGetValue(PREF_VALUE_TEX_FILTER_MODE));
    }
    GrDeviceSetTitle(device, UI_PRODUCT_NAME);

    const bool windowed = PrefGetFlag(PREF_FLAG_WINDOWED) || ParamGetFlag(PARAM_FLAG_WINDOWED);
    // PARAM_FLAG_MCE tries fullscreen even when windowed is set. If fullscreen does not validate,
    // control falls through to the windowed attempt.
    if ((ParamGetFlag(PARAM_FLAG_MCE) || !windowed) && Select(device, GR_MODE_FULLSCREEN))
        return true;
    // Carries the flag over into the borderless value 2 and clears it, so that a later start does
    // not overwrite a newer borderless choice. It has to come before the window fit metric, which
    // reads that value.
    if (PrefGetFlag(PREF_FLAG_WINDOWED_FULLSCREEN)) {
        PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, 2);
        PrefSetFlag(PREF_FLAG_WINDOWED_FULLSCREEN, 0);
    }
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT,
                          (int)PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
    if (Select(device, GR_MODE_WINDOWED))
        return true;

    LogPrintf(LOG_WARNING, "Ui: the chosen display modes failed; trying the fallback modes");
    // Antialiasing is dropped for both modes, but the fallbacks run in fullscreen only, even if
    // windowed was asked for. The mode is selected once here, so the loop has only to change
    // metrics and validate.
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, 0);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_ANTIALIAS, 0);
    GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0);
    // Each round overwrites the last one's metrics; if none validates, the device is left at 640
    // by 480 with 16-bit colour.
    for (const Fallback& f : FALLBACKS) {
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, (int)f.width);
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, (int)f.height);
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, (int)f.colorBits);
        if (GrDeviceValidate(device) == 1)
            return true;
    }
    return false;
}
