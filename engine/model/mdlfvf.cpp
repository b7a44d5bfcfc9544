// Model-file vertex formats: texture sets from bit 4, tangent 0x1000 and
// bitangent 0x2000; position, group, normal and diffuse as the graphics layer's.
#include "engine/model/mdlpriv.h"

uint32_t MdlFvfToGr(uint32_t modelFvf) {
    return (modelFvf & 0xFF0) << 4 | ((modelFvf >> 8) & 0x30) | (modelFvf & 0xF);
}
