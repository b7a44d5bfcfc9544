// The outside world the scene calls on: sounds, downloads, files, the logout.
#include "base/rtl/exe/file.h"
#include "engine/sound/sndmain.h"
#include "qm/download/download.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/pregame/pgint.h"
#include "qm/ui/ui.h"

namespace {

// Binds the scene's service table to the real sound, download, file and logout functions, with
// small adapters where signatures differ. Callers reach it through PregameGetServices, which
// returns whichever table is current.
void PlaySound2d(unsigned fileId, uint32_t flags) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    SndPlay(path, flags);
}

void RequestFiles(unsigned count, const unsigned fileIds[], unsigned flags) {
    DownloadRequest(count, fileIds, flags);
}

bool FileExistsInDefault(unsigned fileId) {
    return FileExists(nullptr, fileId);
}

const PregameServices DEFAULTS = {SndStopAll, PlaySound2d, RequestFiles, FileExistsInDefault, NetCliLogout,
                                  UiGetState};
const PregameServices* s_services = &DEFAULTS;

}  // namespace

void PregameSetServices(const PregameServices* services) {
    // The pointer is kept, not the contents, so a replacement table must outlive its use.
    s_services = services ? services : &DEFAULTS;
}

const PregameServices& PregameGetServices() {
    return *s_services;
}
