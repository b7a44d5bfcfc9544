/*
 * Keeps one pointer to a null-terminated list of getters, hands each description to the plugin
 * factory, and picks a default output type from the OS major version. The list must be set before
 * registration, which otherwise adds nothing yet still returns RESULT_OK.
 */
#include "external/src/tonal/src/tonal_output_select.h"

#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/win32/src/tonal_os_version.h"

namespace tonal {

namespace {

// Borrowed, not copied: the array must outlive later registrations.
const OutputGetDescriptionFn* s_platformOutputs;

}  // namespace

void OutputSetPlatformOutputs(const OutputGetDescriptionFn* list) {
    s_platformOutputs = list;
}

TonalResult OutputRegisterPlatform(PluginFactory* factory) {
    for (const OutputGetDescriptionFn* get = s_platformOutputs; get && *get; ++get)
        PluginFactoryRegisterOutput(factory, (*get)(), nullptr, nullptr);
    return RESULT_OK;
}

int32_t OutputDefaultTypeFor(uint32_t majorVersion) {
    return majorVersion < 6 ? OUTPUT_DSOUND : OUTPUT_WASAPI;
}

TonalResult OutputDefaultType(int32_t* type) {
    if (!type)
        return RESULT_INVALID_PARAM;
    uint32_t major = 0;
    TonalResult result = TonalOsGetMajorVersion(&major);
    // On failure the caller's value stays untouched.
    if (result == RESULT_OK)
        *type = OutputDefaultTypeFor(major);
    return result;
}

}  // namespace tonal
