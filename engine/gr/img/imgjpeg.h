// JPEG writing through the platform's GDI+ encoder (loaded on first use).
// ImgJpegSave is the "jpg" saver of imgfile.h.
#pragma once

#include <cstdint>

// The JPEG encoder's 16-byte class identifier; false when GDI+ has none.
// Runs the first use when it has not run.
bool ImgJpegFindEncoder(uint8_t clsid[16]);
