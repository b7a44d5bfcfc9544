// Stored cloths unpacked into full cloth blocks.
#include "engine/model/mdldecompint.h"

bool MdlDecompCloth(unsigned count, const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out) {
    (void)count;
    (void)data;
    (void)end;
    (void)out;
    return false;
}
