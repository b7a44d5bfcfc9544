/*
 * Gives the core one table of the Windows outputs' description functions.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"

#include "external/src/tonal/src/tonal_output_select.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_wasapi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_winmm.h"

namespace tonal {

void OutputWin32Install() {
    // Static, so the table stays valid after the call returns. Only its address is passed, so the
    // null entry marks the end and must stay last.
    static const OutputGetDescriptionFn kOutputs[] = {
        OutputDSoundGetDescription,
        OutputWinMMGetDescription,
        OutputWasapiGetDescription,
        OutputAsioGetDescription,
        OutputOpenALGetDescription,
        nullptr,
    };
    OutputSetPlatformOutputs(kOutputs);
}

}  // namespace tonal
