/*
 * Tells whether an item's model files have been read whole, by polling instead of waiting.
 * CrDollItemReady gathers the item's file ids and passes them to CrDollFileReady, which keeps a
 * record per id in s_files. Repeated calls take a record from requested to open to ready, and a
 * ready one is answered from the map. CrDollFilesRelease empties the map, after which a file is
 * requested and opened afresh.
 */
#include "qm/ui/game/charcreate/crdollfiles.h"

#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "qm/composite/composite.h"
#include "qm/ui/uihooks.h"

namespace {

struct FileRecord {
    HFile file;  // open while it loads
    bool ready;
};
std::unordered_map<uint32_t, FileRecord> s_files;

}  // namespace

bool CrDollFileReady(uint32_t fileId, bool close) {
    const auto [found, added] = s_files.try_emplace(fileId, FileRecord{});
    FileRecord& record = found->second;
    if (added && UiGetHooks().downloadRequest)
        UiGetHooks().downloadRequest(fileId);
    if (record.ready)
        return true;
    if (!record.file) {
        unsigned error = 0;
        record.file = FileOpenId(fileId, FILE_OPEN_READ, &error);
        if (!record.file)
            return false;  // asked again next frame
    }
    if (!FileIsLoaded(record.file))
        return false;
    record.ready = true;
    // Without close the handle stays in the record until CrDollFilesRelease.
    if (close) {
        HandleClose(HandleToRec(record.file));
        record.file = {};
    }
    return true;
}

bool CrDollItemReady(ItemId item) {
    if (!ItemCliValidate(item))
        return true;  // shown empty, with the doll's log line
    const ItemCliData& data = ItemCliGetData(item);
    TArray<uint32_t> files;
    if (data.flags & ITEM_FLAG_COMPOSITE)
        CompositeCollectFiles(1, &data.modelFileId, &files);
    else if (data.modelFileId)
        files.Add(data.modelFileId);
    // Stops at the first file that is not ready, so later files are not even requested until the
    // earlier ones are in.
    for (unsigned i = 0; i < files.Count(); ++i)
        if (!CrDollFileReady(files[i], true))
            return false;
    return true;
}

void CrDollFilesRelease() {
    for (auto& [id, record] : s_files)
        if (record.file)
            HandleClose(HandleToRec(record.file));
    s_files.clear();
}
