// The file client as the download module calls it; tests put a recording
// stand-in in its place.
#pragma once

#include "net/filecli/filecli.h"

struct DnFileCli {
    unsigned (*request)(const unsigned baseIds[], unsigned count, unsigned flags);
    unsigned (*requestProgram)();
    void (*cancel)(unsigned requestId);
    EFileCliState (*getState)(unsigned requestId);
    EFileCliState (*getProgress)(FileCliProgress* progress);
    EFileCliState (*getProgramId)(unsigned* id);
    void (*setMode)(unsigned mode);
    unsigned (*archiveStep)();
};

const DnFileCli& DnFc();
