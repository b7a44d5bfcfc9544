// Model files loaded ahead of use by archive file id.
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlpreloadtest.h"
#include "engine/model/mdlpriv.h"

namespace {

// Opens a model's bloated stream by archive file id and polls it; once the data is loaded, a held
// model instance replaces the file handle. Each entry stays in the table and the recent list until
// it is destroyed, and in the pending list only while its file is open. Requests move an entry to
// the recent end, and the update completes pending entries before it trims the oldest.
const unsigned MAX_COMPLETED = 32;

struct Entry : THashKeyVal<unsigned> {
    explicit Entry(unsigned fileId) : THashKeyVal(fileId) {}
    HFile file = nullptr;  // while its data is read
    THashLink hashLink;
    TLink recentLink;
    HModel model = nullptr;
    TLink pendingLink;
};

struct Preload {
    THashTable<Entry, THashKeyVal<unsigned>> table{&Entry::hashLink};
    LIST_DECLARE(Entry, recentLink) recent;  // oldest first
    LIST_DECLARE(Entry, pendingLink) pending;
    unsigned count = 0;
};

Preload& Get() {
    static Preload s_preload;
    return s_preload;
}

// Also takes entries still being read, as shutdown does, so both handles and all three links are
// let go before the delete.
void Destroy(Entry* entry) {
    Preload& p = Get();
    HandleCloseSafe(HandleToRec(entry->file));
    HandleCloseSafe(HandleToRec(entry->model));
    --p.count;
    p.table.Unlink(entry);
    entry->recentLink.Unlink();
    entry->pendingLink.Unlink();
    delete entry;
}

void Complete(Entry* entry) {
    ASSERT(entry->file);
    if (!FileIsLoaded(entry->file))
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(entry->GetValue(), path, FILE_PSEUDO_PATH_CHARS);
    // Held, not shown: the instance plays nothing at the origin.
    entry->model = ModelCreateHeld(path);
    entry->pendingLink.Unlink();
    HandleClose(HandleToRec(entry->file));
    entry->file = nullptr;
}

}  // namespace

// True means there is nothing to wait for: the model is held, its geometry is already cached, or
// no preload is possible. False asks the caller to poll again.
bool ModelPreload(const wchar_t fileName[]) {
    unsigned stream;
    const unsigned fileId = ExtractArchiveFileId(fileName, &stream);
    if (!fileId)
        return true;
    Preload& p = Get();
    const THashKeyVal<unsigned> key(fileId);
    if (Entry* entry = p.table.Find(key)) {
        if (!entry->model)
            Complete(entry);
        p.recent.Link(entry, LIST_LINK_BEFORE, nullptr);
        return entry->model != nullptr;
    }
    if (ModelFindGeometry(fileName) || !FileExists(nullptr, fileId, MODEL_STREAM_BLOATED))
        return true;
    unsigned error = 0;
    const HFile file = FileOpen(nullptr, fileId, MODEL_STREAM_BLOATED, FILE_OPEN_READ, &error);
    // A stream that is there but cannot be opened leaves nothing to poll:
    // the model then loads when it is made, as without a preload.
    if (!file)
        return true;
    Entry* entry = new Entry(fileId);
    entry->file = file;
    ++p.count;
    p.table.Insert(entry);
    p.recent.Link(entry, LIST_LINK_BEFORE, nullptr);
    p.pending.Link(entry, LIST_LINK_BEFORE, nullptr);
    Complete(entry);
    return entry->model != nullptr;
}

void ModelPreloadUpdate() {
    Preload& p = Get();
    for (Entry *entry = p.pending.Head(), *next; entry; entry = next) {
        // Taken first, since Complete may unlink the entry.
        next = p.pending.Next(entry);
        Complete(entry);
    }
    // The count includes entries still being read, but those are skipped. With 34 entries and the
    // oldest still reading, the next two completed ones go.
    for (Entry *entry = p.recent.Head(), *next; entry && p.count > MAX_COMPLETED; entry = next) {
        next = p.recent.Next(entry);
        if (!entry->file)
            Destroy(entry);
    }
}

void ModelPreloadShutdown() {
    Preload& p = Get();
    while (Entry* entry = p.recent.Head())
        Destroy(entry);
}

unsigned ModelPreloadCount() {
    return Get().count;
}

// The entry keeps ownership: the handle is closed when the entry is trimmed.
HModel ModelPreloadGetModel(unsigned fileId) {
    const Entry* entry = Get().table.Find(THashKeyVal<unsigned>(fileId));
    return entry ? entry->model : nullptr;
}
