// A stand-in of the file client for tests above the download module: it
// keeps the requests and answers the progress and state the test sets.
#pragma once

#include <vector>

#include "qm/download/dnfcint.h"

struct FakeFileCli {
    std::vector<std::vector<unsigned>> requests;
    FileCliProgress progress = {};
    EFileCliState state = FILECLI_STATE_CONNECTING;
};
inline FakeFileCli* s_fake;

inline const DnFileCli FAKE_FILE_CLI = {
    [](const unsigned ids[], unsigned count, unsigned) {
        s_fake->requests.push_back(std::vector<unsigned>(ids, ids + count));
        return (unsigned)s_fake->requests.size();
    },
    [] { return 0u; },
    [](unsigned) {},
    [](unsigned) { return FILECLI_STATE_CONNECTED; },
    [](FileCliProgress* progress) {
        *progress = s_fake->progress;
        return s_fake->state;
    },
    [](unsigned*) { return FILECLI_STATE_CONNECTED; },
    [](unsigned) {},
    [] { return 0u; },
};
