// The material of a card's picture: an art file as a texture.
#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/uipvppvm.h"

HGrMaterial UiCardMaterial(unsigned fileId) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, 0);
    const int op = GR_TEXOP_LOAD;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(HandleToRec(texture));
    return material;
}
