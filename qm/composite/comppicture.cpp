// The user-interface pictures of model files and items.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grtexture.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"

namespace {

const uint32_t PICTURE_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_ENABLE_MODIFICATION;

// Null until the loader is installed; pictures requested before that are default ones.
CompositeUiPictureProc s_pictureProc;

}  // namespace

void CompositeSetUiPictureProc(CompositeUiPictureProc proc) {
    s_pictureProc = proc;
}

HGrTexture CompositeLoadUiTexture(uint32_t geometryFileId, uint32_t /*itemFlags*/) {
    // Stays null when the id is out of range, no loader is installed or the loader yields nothing,
    // and the return then supplies the default. An id of 0 wraps to 0xFFFFFFFF in the subtraction,
    // so the single comparison rejects it too.
    HGrTexture texture = nullptr;
    // 0, and ids no pseudo path can name, have no model file.
    if (geometryFileId - 1 < FILE_PSEUDO_PATH_IDS && s_pictureProc) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(geometryFileId, path, FILE_PSEUDO_PATH_CHARS);
        s_pictureProc(path, &texture, PICTURE_FLAGS, nullptr, 0);
    }
    return texture ? texture : MdlTexCreateDefault(PICTURE_FLAGS);
}

HGrTexture CompositeLoadUiTextureTinted(uint32_t geometryFileId, uint32_t itemFlags, uint32_t /*color*/,
                                        uint32_t /*tint*/) {
    return CompositeLoadUiTexture(geometryFileId, itemFlags);
}

// The item is validated before its data is fetched; an unknown one gets the default picture, so
// both paths return a new texture for the caller to close.
HGrTexture CompositeLoadItemUiTexture(ItemId item) {
    ASSERT_TEXT(item, "itemId");
    if (!ItemCliValidate(item))
        return MdlTexCreateDefault(PICTURE_FLAGS);
    const ItemCliData& data = ItemCliGetData(item);
    return CompositeLoadUiTexture(data.modelFileId, data.flags);
}
