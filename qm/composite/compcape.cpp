// A cape drawn over a texture in a team's colour.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/img/imgbltnode.h"
#include "qm/composite/composite.h"
#include "qm/const/constcolor.h"
#include "qm/const/constguild.h"

void CompositeDrawCape(HGrTexture texture, const GuildCliCape& cape, unsigned teamColor) {
    ASSERT(texture);
    const ConstColorTeam& c = ConstColorTeamGet(teamColor);
    // The adjustment comes before the emblem is drawn, so the emblem keeps its own colours.
    GrTextureAdjustColor(texture, c.brightness, c.contrast, c.hue, c.saturation, c.value);
    // A file id of 0 means the emblem has no art; the texture then keeps just the colour
    // adjustment.
    const unsigned fileId = ConstGuildGetEmblem(cape.words[GUILD_CAPE_EMBLEM]).fileId;
    if (!fileId)
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture emblem = GrTextureCreateFromFile(path, GR_TEXTURE_BLIT_SOURCE);
    const ImgBltRect whole = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
    GrTextureBlt(texture, {0, 0}, emblem, whole, 0, GR_BLT_BLEND);
    // The emblem texture is needed only for the blit, so its handle is closed here. The cape
    // texture remains the caller's.
    HandleClose(HandleToRec(emblem));
}
