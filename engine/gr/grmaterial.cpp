#include "engine/gr/grmaterial.h"

// No material is listed for the frame until materials exist.
void IGrMaterialEndFrame() {}
