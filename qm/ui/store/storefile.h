// The store's content files (tile images, large art, skill icons): asked of
// the download module the first time a store window needs one, watched until
// its data is in, and announced by STORE_MSG_FILE_READY so that windows
// showing a placeholder show the art. One cache for the program; the store's
// base frame empties it when the store goes.
#pragma once

#include "qm/const/conststore.h"

// Whether the file may be used now; starts its download and watch on first use.
bool StoreFileIsReady(unsigned fileId);
// Starts the download and the watch of the four files of every entry of the
// category of the current edition (or of every edition).
void StoreFilePrefetchCategory(const ConstStoreCategory& category, unsigned edition);
void StoreFileShutdown();

// Where the cache asks and reads: the download module and the archive, or a
// test's.
struct StoreFileHooks {
    void (*request)(unsigned fileId);
    void* (*open)(unsigned fileId);  // null: not yet
    bool (*isLoaded)(void* file);
    void (*close)(void* file);
};
void StoreFileSetHooks(const StoreFileHooks* hooks);  // null: the real ones
