#pragma once

#include "external/src/tonal/src/tonal_thread.h"

namespace tonal {

class File;

enum FileThreadType : int32_t {
    FILE_THREAD_DEDICATED = 3,  // one net stream's own, freed with it
    FILE_THREAD_SHARED = 5,     // every other file's, freed at shutdown
};

// "Tonal file thread": refills the asynchronous files linked to it whenever
// one of them asks.
struct FileThread {
    FileThread* next;
    FileThread* prev;
    TonalThread thread;
    uint8_t running;
    File* files;  // list head: an inert file
    File* cursor;
    TonalCritSection* lock;
    int32_t type;
    uint8_t owned;
};

// Links the file to a thread: a dedicated new one, or the shared one.
TonalResult TonalFileThreadJoin(File* file, bool dedicated);
// Unlinks the file from its thread (a dedicated thread is closed).
void TonalFileThreadLeave(File* file);
void TonalFileThreadWake(FileThread* thread);
void TonalFileThreadReleaseAll();

}  // namespace tonal
