// Material programs (compiled shader programs handed in as bytes, with the
// names of the shader constants they use) and the process-wide registry of
// named shader constants.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmaterial.h"

// An ordered list of constant names, shared by equal lists.
class CGrConstNames : public CHandleObject {
public:
    ~CGrConstNames() override;
    TArray<char*> m_names;
    THashLink m_link;
};

// DDI kind 8 for program kind 0, 9 otherwise; shared by programs of equal
// bytes, kind and constant names.
class CGrMaterialProgram : public CGrIdObject {
public:
    ~CGrMaterialProgram() override;
    TArray<uint8_t> m_bytes;
    uint32_t m_kindWord = 0;
    CGrConstNames* m_names = nullptr;  // referenced; null without names
    THashLink m_link;
};

HGrMaterialProgram GrMaterialProgramCreate(uint32_t kind, unsigned size, const void* data, unsigned constantCount,
                                           const char* const constants[]);
void GrMaterialProgramClose(HGrMaterialProgram program);
CGrMaterialProgram* IGrMaterialProgramFromHandle(HGrMaterialProgram program);

// Constant ids start at 0 and are never reused. A name registered again with
// another register count keeps the smaller count.
unsigned GrMatConstRegister(const char name[], unsigned registerCount);
unsigned GrMatConstGet(const char name[]);
// The empty string for an id never handed out.
const char* GrMatConstGetName(unsigned id);
unsigned GrMatConstGetRegisterCount(unsigned id);

// Whether the back-end can draw the material now (command 32).
bool GrDeviceValidateMaterial(HGrDevice dev, HGrMaterial material);

// Back-end services: the program's bytes and constant names.
void DdiStageProgramGetInfo(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                            const char* const** names);
void DdiPixelProgramGetInfo(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                            const char* const** names);
