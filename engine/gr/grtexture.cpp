#include "engine/gr/grtexture.h"

// No texture changes or loads until textures exist.
void IGrTextureFlushRegions() {}

void IGrTextureResetBudget() {}

void IGrTextureUpdate() {}

void IGrTextureCubeUpdate() {}
