// The events sequences fire as their channels pass them: sounds played at a
// point of the model, which follow it while they play, and models created
// and linked to it.
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Fires the sound and model events whose times fall in a window of a sequence channel, from
// included and to left out, and keeps started sounds at their point of the model.
// ModelPlaySoundEvents finds a sequence's definitions by binary search and hands the due ones to
// ModelPlaySoundDef, which adds each sound to a list of the instance; ModelUpdateSounds later
// moves or drops the entries. ModelPlaySoundDef works with the world transform then in force, so
// the instance's has to be loaded before the call.
const unsigned SOUND_DEF_BYTES = 18;
const uint32_t SOUND_FLAGS_EVENT = 0x801;
const uint32_t SOUND_FLAGS_EVENT_2D = 0x2801;
const uint32_t EVENT_CREATE_MODEL = 0;
// Models an event creates may create models in turn, at creation within this call.
const unsigned MAX_SPAWN_DEPTH = 4;
unsigned s_spawnDepth;

// A name the skeleton's file gives: relative to its folder for disk files.
void ResolvePath(const ModelSkeleton* s, const wchar_t name[], wchar_t path[PATH_MAX_CHARS]) {
    // A skeleton named by an archive file id has no folder, so the name is taken as it stands, as
    // it is when absolute.
    unsigned stream;
    wchar_t dir[PATH_MAX_CHARS];
    if (!ExtractArchiveFileId(s->Name(), &stream) && PathIsRelative(name) &&
        (PathGetDirectory(dir, s->Name(), PATH_MAX_CHARS), dir[0]))
        PathCombine(path, dir, name, PATH_MAX_CHARS);
    else
        StrCopy(path, name, PATH_MAX_CHARS);
}

// One u32 sequence number per definition stands ahead of all the 18-byte records.
uint32_t DefSequence(const ModelSkeleton* s, unsigned i) {
    return LeGet32(s->m_soundDefs.Ptr() + 4 * i);
}

// The sounds' local points through the instance's transform; the ones that
// ended leave the list. True when any still plays.
bool FollowSounds(const ModelInstance* inst, TArray<MdlSound>* sounds) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelLoadWorldTransform(inst);
    for (unsigned i = 0; i < sounds->Count();) {
        MdlSound& entry = (*sounds)[i];
        // A copy is transformed, so entry.local stays in model space for the next update.
        Coord3f world = entry.local;
        GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &world);
        if (SndMove(entry.sound, SndVec3{world.x, world.y, world.z})) {
            ++i;
        } else {
            // Closed before the removal, since entry refers to the slot that RemoveUnordered fills
            // anew.
            HandleCloseSafe(HandleToRec(entry.sound));
            sounds->RemoveUnordered(i);  // the moved entry is looked at next
        }
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return sounds->Count() != 0;
}

}  // namespace

void ModelPlaySoundDef(ModelInstance* inst, const uint8_t* def, uint32_t soundFlags, TArray<MdlSound>* list) {
    const ModelSkeleton* s = inst->m_skel;
    wchar_t path[PATH_MAX_CHARS];
    ResolvePath(s, s->m_soundPaths.Get(LeGet32(def + 4)), path);
    // The cast to int16_t keeps the sign: 0xFFF6 gives -10, where a plain conversion would give
    // 65526.
    const Coord3f local = {(float)(int16_t)LeGet16(def + 12), (float)(int16_t)LeGet16(def + 14),
                           (float)(int16_t)LeGet16(def + 16)};
    Coord3f world = local;
    GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &world);
    HSound sound = SndPlay3d(path, soundFlags, SndVec3{world.x, world.y, world.z}, MdlF32(def + 8));
    // ModelSetSoundParam reaches only sounds already listed, so a new one gets the stored values
    // here.
    for (const MdlSoundParam& p : inst->m_soundParams)
        SndSetScriptVariable(sound, p.key, p.value);
    list->Add(MdlSound{sound, local});
}

void ModelSetSoundParam(HModel model, uint32_t key, int32_t value) {
    ModelInstance* inst = ModelFromHandle(model);
    TArray<MdlSoundParam>& params = inst->m_soundParams;
    // Lower bound in a list sorted by key: with keys 3, 7, 9 and key 8, lo ends at 2, where the
    // insert keeps the order.
    unsigned lo = 0, hi = params.Count();
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (params[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < params.Count() && params[lo].key == key) {
        if (params[lo].value == value)
            return;
        params[lo].value = value;
    } else {
        params.Insert(lo, MdlSoundParam{key, value});
    }
    for (TArray<MdlSound>* list : {&inst->m_eventSounds, &inst->m_ambientSounds}) {
        for (const MdlSound& sound : *list)
            SndSetScriptVariable(sound.sound, key, value);
    }
}

void ModelPlaySoundEvents(ModelInstance* inst, int64_t from, int64_t to, const MdlSeqChannel& ch) {
    const ModelSkeleton* s = inst->m_skel;
    const unsigned n = s->m_soundDefCount;
    if (!n || (inst->m_flags & MODEL_FLAG_NO_SOUND_EVENTS) || from >= to)
        return;
    // The search needs the definitions sorted by sequence; lo becomes the first one of ch.seq, if
    // there is one.
    unsigned lo = 0, hi = n;
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (DefSequence(s, mid) < ch.seq)
            lo = mid + 1;
        else
            hi = mid;
    }
    bool pushed = false;
    for (unsigned i = lo; i < n && DefSequence(s, i) == ch.seq; ++i) {
        // With n = 3, record 2 starts at byte 12 + 36 = 48.
        const uint8_t* def = s->m_soundDefs.Ptr() + 4 * n + SOUND_DEF_BYTES * i;
        const int32_t time = (int32_t)LeGet32(def);
        // Stopping here relies on time order within a sequence.
        if (time >= to)
            break;
        if (time < from)
            continue;
        // Pushed for the first due sound only; the pop below hangs on the same flag.
        if (!pushed) {
            GrTransformPush(GR_TRANSFORM_WORLD);
            ModelLoadWorldTransform(inst);
            pushed = true;
        }
        ModelPlaySoundDef(inst, def, inst->m_flags & MODEL_FLAG_SOUNDS_2D ? SOUND_FLAGS_EVENT_2D : SOUND_FLAGS_EVENT,
                          &inst->m_eventSounds);
        inst->m_flags |= MODEL_FLAG_AMBIENT_SOUNDS;
    }
    if (pushed)
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void ModelUpdateSounds(ModelInstance* inst) {
    // Worked out anew each time: event sounds set it while one still plays, ambient sounds
    // whenever their list had entries.
    inst->m_flags &= ~MODEL_FLAG_AMBIENT_SOUNDS;
    if (inst->m_eventSounds.Count() && FollowSounds(inst, &inst->m_eventSounds))
        inst->m_flags |= MODEL_FLAG_AMBIENT_SOUNDS;
    if (inst->m_ambientSounds.Count()) {
        FollowSounds(inst, &inst->m_ambientSounds);
        inst->m_flags |= MODEL_FLAG_AMBIENT_SOUNDS;
    }
}

void ModelSpawnEventModels(ModelInstance* inst, int64_t from, int64_t to, const MdlSeqChannel& ch) {
    const ModelSkeleton* events = ModelSeqTracks(inst->m_skel, ch.seq);
    const CMdlStringList& names = inst->m_skel->m_skeletonNames;
    for (unsigned i = 0; i < events->m_eventTimes.Count(); ++i) {
        const int64_t time = (int32_t)events->m_eventTimes[i];
        // The whole list is gone through, so these times need no order.
        if (time < from || time >= to || events->m_events.Word(i, 0) != EVENT_CREATE_MODEL)
            continue;
        // A lineage skeleton's event names an entry of this skeleton's list.
        const uint32_t name = events->m_events.Word(i, 4);
        if (name >= names.Count())
            continue;
        wchar_t path[PATH_MAX_CHARS];
        ResolvePath(inst->m_skel, names.Get(name), path);
        // Without this limit, a model whose creation event names itself would recurse without end.
        if (s_spawnDepth == MAX_SPAWN_DEPTH) {
            LogPrintf(LOG_ERROR, L"Model: event models nest too deep at '%s'", path);
            continue;
        }
        ++s_spawnDepth;
        HModel child = ModelCreateBasic(path, inst->m_position);
        --s_spawnDepth;
        ModelInstance* c = ModelFromHandle(child);
        if (const uint32_t key = c->m_skel->m_linkKey)
            ModelLinkChild(inst, key, c, time == MODEL_EVENT_AT_CREATION ? 0 : MODEL_LINK_UNLINK_AT_END);
        HandleClose(HandleToRec(child));
    }
}
