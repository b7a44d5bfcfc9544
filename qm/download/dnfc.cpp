// The file client behind the download module.
#include "qm/download/dnfcint.h"
#include "qm/download/dnfctest.h"

namespace {

// Filled by position: the entries must keep the field order of DnFileCli.
const DnFileCli s_fileCli = {
    FileCliRequest, FileCliRequestProgram, FileCliCancel,   FileCliGetState,
    FileCliGetProgress, FileCliGetProgramId, FileCliSetMode, FileCliArchiveStep,
};
const DnFileCli* s_current = &s_fileCli;

}  // namespace

const DnFileCli& DnFc() {
    return *s_current;
}

// Only the pointer is kept, so the table must outlive its use.
void DownloadTestSetFileCli(const DnFileCli* fileCli) {
    s_current = fileCli ? fileCli : &s_fileCli;
}
