// The parts of composites seen on their own: a slot's model and flags, and a
// dropped item's model.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"

HModel CompositeGetSlotModel(HCompositePlayer, unsigned slot) {
    ASSERT(slot < COMPOSITE_SLOTS);
    return nullptr;
}

uint32_t CompositeGetSlotFlags(HCompositePlayer, unsigned slot) {
    ASSERT(slot < COMPOSITE_SLOTS);
    return 0;
}

HModel CompositeCreateItemModel(uint32_t item, Coord3f position) {
    if (!ItemCliValidate(item))
        return nullptr;
    const uint32_t fileId = ItemCliGetData(item).modelFileId;
    // 0, and ids no pseudo path can name, have no model file: the model
    // system's stand-in shows.
    wchar_t path[FILE_PSEUDO_PATH_CHARS] = L"";
    if (fileId - 1 < FILE_PSEUDO_PATH_IDS)
        ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return ModelCreate(path, position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
}
