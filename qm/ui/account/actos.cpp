// The login screen's platform calls: the network diagnostic tool and the
// user's region.
#include <windows.h>

#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/path.h"
#include "engine/sound/sndmain.h"
#include "net/diaglib/win32/diag.h"
#include "qm/ui/account/actos.h"

namespace {

const unsigned SOUND_FADE_MS = 100;
const unsigned PATH_CHARS = 260;
const GEOID GEO_KOREA = 134;
const int REGION_NORTH_AMERICA = 0, REGION_KOREA = 1;

}  // namespace

void ActRunNetDiag() {
    // The tool runs while the game waits: nothing keeps playing meanwhile.
    SndStopAll(SOUND_FADE_MS);
    wchar_t folder[PATH_CHARS];
    InstallGetUserDataPath(folder, PATH_CHARS);
    OsPathCreateDirectory(folder, OS_DIR_PARENTS);
    wchar_t path[PATH_CHARS];
    PathCombine(path, folder, DiagGetLogName(), PATH_CHARS);
    DiagRun(path);
}

int ActLocalRegion() {
    return GetUserGeoID(GEOCLASS_NATION) == GEO_KOREA ? REGION_KOREA : REGION_NORTH_AMERICA;
}
