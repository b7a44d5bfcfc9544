// The book art: the art files of the open book type as textures, the image
// children that draw them, and the book's close and contents buttons.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"

namespace {

// One row per art file, indexed by the BK_ART_ codes. The size and file id can be read at any
// time, while a texture exists only between BkArtCreate and BkArtRelease, and only if the types
// mask has the open book type's bit: 0x3 means types 0 and 1, 0x8 only type 3. No row has bit 2.
struct ArtFile {
    float w, h;
    uint32_t types;  // bit n: loaded for book type n
    uint32_t fileId;
};
const ArtFile ART[ART_FILES] = {
    {256, 512, 0x2, 332762}, {128, 512, 0x2, 329763}, {64, 64, 0x2, 335309},   {256, 512, 0x1, 329742},
    {256, 512, 0x1, 329744}, {128, 128, 0x1, 329765}, {256, 512, 0x3, 329746}, {512, 512, 0x8, 329768},
    {128, 512, 0x1, 332766}, {128, 512, 0x1, 332768}, {64, 64, 0x1, 332770},
};
// The buttons' art: three 64 x 36 faces in a 64 x 128 file each.
const uint32_t CLOSE_ART = 332772, CONTENTS_ART = 332774;
const FrameVec2 BUTTON = {64, 36};
const uint32_t TEXTURE_FLAGS = 48;

struct ArtManager {
    HGrTexture textures[ART_FILES];
};
// Null while no art is held. BkArtCreate and BkArtRelease are the only places that change it.
ArtManager* s_artManager;

HGrTexture Load(uint32_t fileId) {
    return FrameIsInitialized() ? GrTextureCreateFromFile(UiArtPath(fileId).path, TEXTURE_FLAGS) : nullptr;
}

// The last argument is the part of the texture to draw, as a fraction of the file. A button face
// of 64 x 36 in a 64 x 128 file gives {1, 0.28125}.
void SetImage(FrameId image, HGrTexture texture, FrameVec2 artSize, FrameVec2 extent) {
    CtlImgSetImage(image, texture, extent, {0, 0}, {extent.x / artSize.x, extent.y / artSize.y});
}

FrameId Image(FrameId parent, unsigned code, HGrTexture texture, FrameVec2 artSize, FrameVec2 extent) {
    const FrameId image = FrameCreate(parent, 0, code, CtlImgProc, 0);
    SetImage(image, texture, artSize, extent);
    FrameSetMouseFlags(image, 0, ~0u);
    return image;
}

// A file that the open book type does not load has a null texture, so asking for it asserts once a
// device exists.
HGrTexture Texture(unsigned file) {
    ASSERT_TEXT(s_artManager, "s_artManager");
    ASSERT_TEXT(file < std::size(s_artManager->textures), "file < arrsize(m_materials)");
    // Without a device (the window's own tests) nothing is loaded and nothing drawn.
    ASSERT_TEXT(s_artManager->textures[file] || !FrameIsInitialized(), "m_materials[file]");
    return s_artManager->textures[file];
}

}  // namespace

// Releases the previous type's textures first, so it can be called again for another book. The
// manager starts zeroed, which leaves the files skipped by the mask null for BkArtRelease to pass
// over.
void BkArtCreate(unsigned bookType) {
    BkArtRelease();
    s_artManager = new ArtManager{};
    for (unsigned f = 0; f < ART_FILES; ++f)
        if (ART[f].types >> bookType & 1)
            s_artManager->textures[f] = Load(ART[f].fileId);
}

void BkArtRelease() {
    if (!s_artManager)
        return;
    for (HGrTexture texture : s_artManager->textures)
        if (texture)
            HandleClose(HandleToRec(texture));
    delete s_artManager;
    s_artManager = nullptr;
}

uint32_t BkArtFileId(unsigned file) {
    ASSERT_TEXT(file < ART_FILES, "file < ART_FILES");
    return ART[file].fileId;
}

FrameVec2 BkArtSize(unsigned file) {
    ASSERT_TEXT(file < ART_FILES, "file < ART_FILES");
    return {ART[file].w, ART[file].h};
}

FrameId BkArtImage(FrameId parent, unsigned code, unsigned file, FrameVec2 extent) {
    return Image(parent, code, Texture(file), BkArtSize(file), extent);
}

void BkArtSetImage(FrameId image, unsigned file, FrameVec2 extent) {
    SetImage(image, Texture(file), BkArtSize(file), extent);
}

// The button texture is not kept in the art manager, so its handle is closed here, after the image
// has been given it.
FrameId BkButton(FrameId parent, unsigned code, bool close) {
    HGrTexture texture = Load(close ? CLOSE_ART : CONTENTS_ART);
    const FrameId button = Image(parent, code, texture, {64, 128}, BUTTON);
    if (texture)
        HandleClose(HandleToRec(texture));
    // Image() has just cleared the child's mouse flags, so these must be set after it or the
    // button would get no presses.
    FrameSetMouseFlags(button, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
    FrameSetRect(button, {0, 0}, BUTTON);
    return button;
}
