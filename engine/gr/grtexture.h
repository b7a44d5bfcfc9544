// Textures: the per-flush and per-frame housekeeping the device calls.
#pragma once

// At each flush: changed texture rectangles go to the devices holding the texture.
void IGrTextureFlushRegions();
// End of a frame: the texture modification budget restarts.
void IGrTextureResetBudget();
// End of a frame: finished texture files are applied to their textures.
void IGrTextureUpdate();
// End of a frame: the same for cube textures.
void IGrTextureCubeUpdate();
