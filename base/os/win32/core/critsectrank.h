// The program's locks by rank, outermost first: a thread takes a lock only while
// every lock it holds has a lower rank (entering one it holds again is free,
// unless the lock is not re-entrant: CRITSECT_NOT_REENTRANT).
// Test builds (QM_CHECKS) check this at every acquire and stop at the first lock
// taken out of order, before it can deadlock; the owner check behind
// CritSectHeld is in every build.
#pragma once

enum ECritSectRank : unsigned {
    // Checked against nothing: the crash reporter (it runs under any lock, once)
    // and tests' own locks.
    CRITSECT_RANK_ANY = 0,

    // Network client: its state lock, held while it posts events, opens
    // sockets and starts lookups.
    CRITSECT_RANK_NETCLI,

    // Network diagnostic tool: a request, its connections, its text.
    CRITSECT_RANK_DIAG_REQUEST,
    CRITSECT_RANK_DIAG_CONNECTS,
    CRITSECT_RANK_DIAG_TEXT,

    // File client: request layer, then servers, then the archive records; the
    // dependency table is looked at under any of them. None is re-entered: the
    // server side and the writer call up only with their own lock left.
    CRITSECT_RANK_FILECLI_REQUESTS,
    CRITSECT_RANK_FILECLI_SERVERS,
    CRITSECT_RANK_FILECLI_ARCHIVE,
    CRITSECT_RANK_FILECLI_DEPS,

    // Message layer.
    CRITSECT_RANK_MSG_CHANNELS,
    CRITSECT_RANK_MSG_PERF,
    CRITSECT_RANK_GAME_ENTROPY,

    // Sound: the decode thread's task lists, then a device's own lock.
    CRITSECT_RANK_SND_DECODE,
    CRITSECT_RANK_SND_TONAL_DEVICE,  // every call into the audio library
    CRITSECT_RANK_SND_DS_COUNT,

    // Event system: the scheduler, then a context's markers, then a queue.
    CRITSECT_RANK_EVENT_SCHED,
    CRITSECT_RANK_EVENT_MARKERS,
    CRITSECT_RANK_EVENT_QUEUE,

    // Graphics object ids.
    CRITSECT_RANK_GR_IDS,

    // File layer: a replace and a decompression are taken before the manager's lock.
    CRITSECT_RANK_FILE_WRITE,
    CRITSECT_RANK_FILE_DECODE,
    CRITSECT_RANK_FILE_MGR,
    CRITSECT_RANK_FILE_BUFFERS,

    // Executive.
    CRITSECT_RANK_EXE_API_INIT,
    CRITSECT_RANK_EXE_TIMERS,
    CRITSECT_RANK_EXE_IDLE,
    CRITSECT_RANK_EXE_LOOKUPS,
    CRITSECT_RANK_W9X_SOCKETS,  // the socket table
    CRITSECT_RANK_W9X_SOCKET,   // one socket's connect and send queue
    CRITSECT_RANK_W9X_WORKERS,  // a worker hands it over for the file's lock
    CRITSECT_RANK_W9X_FILE,
    CRITSECT_RANK_EXE_THREADS,

    // Leaves of the runtime: taken under anything, holding nothing else.
    CRITSECT_RANK_SPACE,
    CRITSECT_RANK_OS_FOLDER,
    CRITSECT_RANK_RANDOM,
    CRITSECT_RANK_HANDLES,
    CRITSECT_RANK_LOG,  // innermost: every layer logs under its locks
};
