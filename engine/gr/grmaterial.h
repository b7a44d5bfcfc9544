// Materials: the per-frame housekeeping the device calls.
#pragma once

// End of a frame: the material per-frame list.
void IGrMaterialEndFrame();
