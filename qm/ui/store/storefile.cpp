/*
 * Keeps one record per file id and moves it from requested to open to ready. Nothing advances by
 * itself: each StoreFileIsReady or prefetch call takes a record as far as it can go at that
 * moment, so callers have to ask again until the file is ready. Shutdown closes what is still open
 * and forgets all records, after which a file is requested afresh.
 */
#include "qm/ui/store/storefile.h"

#include <map>

#include "base/rtl/exe/file.h"
#include "engine/frame/frame.h"
#include "qm/download/download.h"
#include "qm/ui/store/storecart.h"

namespace {

struct StoreFileRec {
    void* file = nullptr;  // open while watched
    bool ready = false;
};
std::map<unsigned, StoreFileRec> s_storeFiles;

const unsigned DOWNLOAD_FLAGS = 0x10;

void Request(unsigned fileId) {
    DownloadRequest(1, &fileId, DOWNLOAD_FLAGS);
}
void* Open(unsigned fileId) {
    unsigned error = 0;
    return FileOpenId(fileId, 1, &error);
}
bool IsLoaded(void* file) {
    return FileIsLoaded((HFile)file);
}
void Close(void* file) {
    HandleClose(HandleToRec((HFile)file));
}
const StoreFileHooks REAL = {Request, Open, IsLoaded, Close};
const StoreFileHooks* s_hooks = &REAL;

// Steps 2-5 of the readiness test; true when the file became or was ready.
bool Watch(unsigned fileId) {
    auto at = s_storeFiles.find(fileId);
    if (at == s_storeFiles.end()) {
        // Sent once per id, since the record made next stays until shutdown.
        s_hooks->request(fileId);
        at = s_storeFiles.emplace(fileId, StoreFileRec()).first;
    }
    StoreFileRec& rec = at->second;
    if (rec.ready)
        return true;
    // A failed open leaves the record without a handle, and the next call tries again.
    if (!rec.file && !(rec.file = s_hooks->open(fileId)))
        return false;
    if (!s_hooks->isLoaded(rec.file))
        return false;
    // Set before the broadcast, so a window that asks about the file while handling it gets true
    // and starts no second broadcast.
    rec.ready = true;
    FrameBroadcast(STORE_MSG_FILE_READY, (void*)(uintptr_t)fileId, 0);
    return true;
}

}  // namespace

// Open handles are closed through the hooks in force at that time, so switch only while no file is
// open.
void StoreFileSetHooks(const StoreFileHooks* hooks) {
    s_hooks = hooks ? hooks : &REAL;
}

bool StoreFileIsReady(unsigned fileId) {
    if (!fileId)
        return false;
    if (!Watch(fileId))
        return false;
    StoreFileRec& rec = s_storeFiles[fileId];
    // A file that became ready during a prefetch still has its handle, which is closed here on the
    // first ask.
    if (rec.file) {
        s_hooks->close(rec.file);
        rec.file = nullptr;
    }
    return true;
}

void StoreFilePrefetchCategory(const ConstStoreCategory& category, unsigned edition) {
    // The last pointer is inclusive: it addresses the final entry, not one past it.
    for (const ConstStoreItem* const* at = category.first; at <= category.last; ++at) {
        if (!ConstStoreInEdition(**at, edition))
            continue;
        for (unsigned fileId : (*at)->files)
            if (fileId)
                Watch(fileId);
    }
}

void StoreFileShutdown() {
    for (auto& [id, rec] : s_storeFiles)
        if (rec.file)
            s_hooks->close(rec.file);
    s_storeFiles.clear();
}
