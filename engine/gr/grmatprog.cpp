/*
 * Turns compiled program bytes and constant names into shared, handle-backed objects, gives
 * constant names process-wide ids, and asks a device whether a material can be drawn. Creation
 * first resolves the name list to one shared object, then looks for an equal program, and
 * registers a new one with the DDI only when none exists. The tables hold no references of their
 * own: programs and name lists unlink themselves when destroyed. Constants, by contrast, stay for
 * the life of the process, so their ids remain valid. The back-end reads a program by DDI id
 * through the two info services.
 */
#include "engine/gr/grmatprog.h"

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatpriv.h"

namespace {

THashTable<CGrConstNames, CGrConstNames>& NameLists() {
    static THashTable<CGrConstNames, CGrConstNames> s_table(&CGrConstNames::m_link);
    return s_table;
}

THashTable<CGrMaterialProgram, CGrMaterialProgram>& Programs() {
    static THashTable<CGrMaterialProgram, CGrMaterialProgram> s_table(&CGrMaterialProgram::m_link);
    return s_table;
}

// Every string with its terminator, one after the other.
unsigned NamesHash(unsigned count, const char* const names[]) {
    TArray<char> all;
    for (unsigned i = 0; i < count; ++i) {
        // The terminator is hashed too, so that "ab","c" and "a","bc" give different data although
        // their letters run together alike.
        const unsigned chars = StrLen(names[i]) + 1;
        const unsigned at = all.Count();
        all.SetCount(at + chars);
        memcpy(all.Ptr() + at, names[i], chars);
    }
    return HashData(all.Ptr(), all.Count());
}

// Gives the caller one reference on the list, whether found or new; an empty list is null. Since
// equal lists share one object, callers can compare lists by pointer.
CGrConstNames* GetNames(unsigned count, const char* const names[]) {
    if (!count)
        return nullptr;
    THashTable<CGrConstNames, CGrConstNames>& table = NameLists();
    const unsigned hash = NamesHash(count, names);
    CGrConstNames* list = table.FindIf(hash, [count, names](const CGrConstNames* l) {
        if (l->m_names.Count() != count)
            return false;
        // Order counts: "a","b" and "b","a" are two lists, because a program's names are handed on
        // by position.
        for (unsigned i = 0; i < count; ++i)
            if (StrCmp(l->m_names[i], names[i]))
                return false;
        return true;
    });
    if (list) {
        list->AddRef();
        return list;
    }
    list = new CGrConstNames;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(names[i]);
        // The list owns copies, so the caller's strings may go away after the call; the destructor
        // frees them.
        list->m_names.Add(StrDup(names[i]));
    }
    table.Insert(list, hash);
    list->AddRef();
    return list;
}

struct Constant {
    char* name;
    unsigned id;
    unsigned registerCount;
    THashLink link;
};

// Two views of the same records: byName finds a constant by its text, and byId has the constant
// with id i at index i. Entries are not removed, which is what keeps ids stable.
struct Constants {
    THashTable<Constant, Constant> byName{ListMemberOffset(&Constant::link)};
    TArray<Constant*> byId;
};

Constants& GetConstants() {
    static Constants s_constants;
    return s_constants;
}

// Hands out pointers into the program itself, without copying, so they are good only while the
// program lives and its arrays stay unchanged.
void GetInfo(unsigned kind, int programId, unsigned* bytes, const void** data, unsigned* nameCount,
             const char* const** names) {
    const CGrMaterialProgram* program = GrIdGet<CGrMaterialProgram>(kind, programId);
    *bytes = program->m_bytes.Count();
    *data = program->m_bytes.Ptr();
    *nameCount = program->m_names ? program->m_names->m_names.Count() : 0;
    *names = program->m_names ? program->m_names->m_names.Ptr() : nullptr;
}

}  // namespace

CGrConstNames::~CGrConstNames() {
    // Leaves the table before the names are freed, so that a later lookup can't compare against a
    // dead list.
    m_link.Unlink();
    for (char* name : m_names)
        ExeHeapFree(name);
}

CGrMaterialProgram::~CGrMaterialProgram() {
    m_link.Unlink();
    if (m_names)
        m_names->Release();
}

HGrMaterialProgram GrMaterialProgramCreate(uint32_t kind, unsigned size, const void* data, unsigned constantCount,
                                           const char* const constants[]) {
    ASSERT(size);
    ASSERT(data);
    ASSERT(!constantCount || constants);
    ASSERT(PropIsInteractive());
    if (!size || !data)
        return nullptr;
    // Must come before the program lookup, which compares the shared list by its pointer. It also
    // yields a reference that each path below has to settle.
    CGrConstNames* names = GetNames(constantCount, constants);
    // Programs of equal bytes but other constant names are kept apart: each
    // binds its constants by its own names.
    TArray<uint8_t> key;
    // The hash covers the bytes and the kind but not the names. Programs that differ only in their
    // names therefore share a hash, and the comparison below tells them apart.
    key.SetCount(size + 4);
    memcpy(key.Ptr(), data, size);
    LePut32(key.Ptr() + size, kind);
    const unsigned hash = HashData(key.Ptr(), key.Count());
    THashTable<CGrMaterialProgram, CGrMaterialProgram>& table = Programs();
    CGrMaterialProgram* program = table.FindIf(hash, [&](const CGrMaterialProgram* p) {
        return p->m_kindWord == kind && p->m_names == names && p->m_bytes.Count() == size &&
               !memcmp(p->m_bytes.Ptr(), data, size);
    });
    if (program) {
        // The program found already holds its own reference on this list, so the one from GetNames
        // is given back.
        if (names)
            names->Release();
    } else {
        program = new CGrMaterialProgram;
        program->m_bytes.SetCountExact(size);
        memcpy(program->m_bytes.Ptr(), data, size);
        program->m_kindWord = kind;
        // The new program takes over the reference from GetNames and releases it in its
        // destructor.
        program->m_names = names;
        table.Insert(program, hash);
        program->Register(kind ? DDI_PIXEL_PROGRAM : DDI_STAGE_PROGRAM);
    }
    return HandleFromRec<HGrMaterialProgram>(
        HandleCreate(program, "HGrMaterialProgram", HANDLE_KEY_GRMATERIALPROGRAM, nullptr, nullptr));
}

void GrMaterialProgramClose(HGrMaterialProgram program) {
    HandleClose(HandleToRec(program));
}

CGrMaterialProgram* IGrMaterialProgramFromHandle(HGrMaterialProgram program) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(HandleToRec(program), HANDLE_KEY_GRMATERIALPROGRAM);
    // Both program kinds share one handle key, so the key alone doesn't tell which DDI type the
    // object has.
    if (ptr)
        ASSERT(ptr->GetType() == DDI_STAGE_PROGRAM || ptr->GetType() == DDI_PIXEL_PROGRAM);
    return static_cast<CGrMaterialProgram*>(ptr);
}

// Returns the same id for a name however often it is registered. A differing count is logged and
// the smaller one wins: 4 and then 2 leaves 2, and so does 2 and then 4.
unsigned GrMatConstRegister(const char name[], unsigned registerCount) {
    ASSERT(name);
    Constants& constants = GetConstants();
    const unsigned hash = StrHash(name);
    if (Constant* c = constants.byName.FindIf(hash, [name](const Constant* k) { return !StrCmp(k->name, name); })) {
        if (c->registerCount != registerCount) {
            LogPrintf(LOG_ERROR, "Constant %s already specified as %u registers not %u.", name, c->registerCount,
                      registerCount);
            if (registerCount < c->registerCount)
                c->registerCount = registerCount;
        }
        return c->id;
    }
    // The id is the array's count before the append, so the record has to be added to byId at once
    // to land at its own index.
    Constant* c = new Constant{StrDup(name), constants.byId.Count(), registerCount, {}};
    constants.byId.Add(c);
    constants.byName.Insert(c, hash);
    return c->id;
}

// A name not seen before is registered here with one register, so the call returns a usable id for
// it too.
unsigned GrMatConstGet(const char name[]) {
    return GrMatConstRegister(name, 1);
}

const char* GrMatConstGetName(unsigned id) {
    const Constants& constants = GetConstants();
    return id < constants.byId.Count() ? constants.byId[id]->name : "";
}

// Unlike the name lookup, this has no fallback value: the id must be one that was handed out.
unsigned GrMatConstGetRegisterCount(unsigned id) {
    const Constants& constants = GetConstants();
    ASSERT(id < constants.byId.Count());
    return constants.byId[id]->registerCount;
}

bool GrDeviceValidateMaterial(HGrDevice dev, HGrMaterial material) {
    CGrDevice* devicePtr = dev || GrDeviceExists() ? IGrDeviceFromHandle(dev) : nullptr;
    CGrMaterial* materialPtr =
        static_cast<CGrMaterial*>(HandleGetObject(HandleToRec(material), HANDLE_KEY_GRMATERIAL));
    ASSERT(devicePtr);
    ASSERT(materialPtr);
    ASSERT(!devicePtr->InSubFrame());
    if (!devicePtr || !materialPtr || devicePtr->InSubFrame() || !GrMaterialIsValid(material))
        return false;
    GrMaterialRenderInfo info;
    GrMaterialGetRenderInfo(material, &info);
    // The answer is what the flush returns, so the command is queued first and the queues are
    // flushed at once.
    IGrDeviceWriteCommand(devicePtr, GR_QUEUE_FRAME, DDI_CMD_VALIDATE_PROGRAM).I32(info.shaderId);
    return IGrDeviceFlushQueues(devicePtr) == 1;
}

void DdiStageProgramGetInfo(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                            const char* const** names) {
    GetInfo(DDI_STAGE_PROGRAM, programId, bytes, data, nameCount, names);
}

void DdiPixelProgramGetInfo(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                            const char* const** names) {
    GetInfo(DDI_PIXEL_PROGRAM, programId, bytes, data, nameCount, names);
}
