// Making model instances: the shared records of the file, the instance, and
// its graphics model with every part, material, colour and transform it
// starts with; the white cylinder for a model without valid data.
#include <cstring>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpriv.h"

namespace {

// Marks "nowhere" for attach points not yet placed, and "never" as the impostor distance of a
// model without one.
const float INF = std::numeric_limits<float>::infinity();
const float PLACEHOLDER_RADIUS = 36;
const float PLACEHOLDER_HEIGHT = 72;
const unsigned PLACEHOLDER_SIDES = 4;

// Raised in Construct and lowered in the destructor, where reaching 0 frees the shared textures
// and unused files unless s_systemOption is set.
unsigned s_liveInstances;
unsigned s_systemOption;

// 1 + the position of the first track whose first word is the hash; 0 for none.
uint32_t TrackIndex(const CMdlRecords& tracks, uint32_t hash) {
    // A hash of 0 means the material is not animated, so it must not be looked up among the
    // tracks.
    if (!hash)
        return 0;
    for (unsigned i = 0; i < tracks.Count(); ++i) {
        if (tracks.Word(i, 0) == hash)
            return i + 1;
    }
    return 0;
}

// The 0-based position of the texture animation with the hash, 0 when none.
uint32_t TexAnimIndex(const ModelSkeleton* s, uint32_t hash) {
    for (unsigned i = 0; i < s->m_texAnims.Count(); ++i) {
        if (s->m_texAnims.Word(i, 16) == hash)
            return i;
    }
    // 0 is also the position of the first animation, so this result cannot tell a miss from a hit.
    // Where that matters, HasTexAnim is asked as well.
    return 0;
}

bool HasTexAnim(const ModelSkeleton* s, uint32_t hash) {
    for (unsigned i = 0; i < s->m_texAnims.Count(); ++i) {
        if (s->m_texAnims.Word(i, 16) == hash)
            return true;
    }
    return false;
}

// The animation indices inside the materials, against this skeleton's
// tracks. False when a layer or transform names what the skeleton lacks.
bool ResolveIndices(ModelGeometry* g, const ModelSkeleton* s) {
    // Texture transforms are numbered with the skeleton's animations first, then the reserved
    // identity, then the reserved projection. With 3 animations and both reserved, identity is 3
    // and projection 4; without the identity, projection is 3. ModelBuild must set the reserved
    // ones in this same order.
    const unsigned texAnims = s->m_texAnims.Count();
    const bool identity = g->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    const bool projection = g->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    MdlLayeredMtls& l = g->m_layeredMtls;
    for (MdlLayeredMtl& m : l.mtls)
        m.animIndex = TrackIndex(s->m_colorTracks, m.animHash);
    // Starts from a copy, so the bits added below go only into drawFlags and layerFlags keeps what
    // the test for 0x800 reads.
    l.drawFlags = l.layerFlags;
    for (unsigned i = 0; i < l.layerCount; ++i) {
        if (l.texTransformHash[i])
            l.texTransformIndex[i] = TexAnimIndex(s, l.texTransformHash[i]);
        if (l.texCoordSource[i] >= 0)
            continue;
        if (l.layerFlags[i] & 0x800) {
            // Such a layer depends on its own texture animation. TexAnimIndex would quietly give
            // the first one for an unknown hash, so the hash is checked here and a miss fails the
            // whole geometry.
            if (!HasTexAnim(s, l.texTransformHash[i]))
                return false;
            l.drawFlags[i] |= 0x20000000;  // flip v
        } else {
            l.texTransformIndex[i] = texAnims + (identity ? 1 : 0);
            l.drawFlags[i] |= 0x800;
        }
    }
    MdlBinaryMtls& b = g->m_binaryMtls;
    for (MdlBinaryMtl& m : b.mtls)
        m.animIndex = TrackIndex(s->m_colorTracks, m.animHash);
    for (MdlBinaryConst& k : b.consts) {
        // The two bits pick the table to search: both mean byte tracks, 0x2 alone float tracks,
        // 0x4 alone colour tracks, neither the vec4 tracks. The index means something only
        // together with the same bits.
        const bool f2 = k.flags & 0x2, f4 = k.flags & 0x4;
        const CMdlRecords& tracks = f2 && f4 ? s->m_byteTracks
                                    : f2     ? s->m_floatTracks
                                    : f4     ? s->m_colorTracks
                                             : s->m_vec4Tracks;
        k.animIndex = TrackIndex(tracks, k.hash);
    }
    for (MdlBinaryTransform& t : b.transforms) {
        if (t.hash) {
            t.index = TexAnimIndex(s, t.hash);
        } else if (t.flags & 0x1) {
            // Without the reserved slot the index would point past the transforms the model sets,
            // so the geometry is rejected instead.
            if (!projection)
                return false;
            t.index = texAnims + (identity ? 1 : 0);
        } else {
            if (!identity)
                return false;
            t.index = texAnims;
        }
    }
    return true;
}

// Three levels of detail per geoset; a level with the previous count shares its geoset.
void BuildGeosets(ModelGeometry* g) {
    // Geoset i owns the slots 3i to 3i + 2, from the finest level on. Geoset 2 has 6, 7 and 8, and
    // ModelBuild takes slot 6 for the graphics model.
    g->m_grGeosets.SetCountExact(3 * g->m_geosets.Count());
    for (unsigned i = 0; i < g->m_geosets.Count(); ++i) {
        MdlGeoset& s = g->m_geosets[i];
        HGrGeoset* levels = &g->m_grGeosets[3 * i];
        const GrGeosetGroups groups = {s.head[6], s.groups.Ptr(), s.head[7], s.bones.Ptr()};
        levels[0] = GrGeosetCreateGrouped(s.head[4], s.head[5], s.vertices.Ptr(), s.head[1], s.indices[0].Ptr(),
                                          groups, 0);
        // Each level is derived from the one before, so they must be made in order. The index
        // counts sit in head[1] to head[3]: level 2 reads head[3].
        for (unsigned level = 1; level < 3; ++level) {
            // A repeated level gets a duplicate of the handle, so every slot holds a handle of its
            // own.
            if (s.Repeats(level))
                levels[level] = HandleFromRec<HGrGeoset>(HandleDuplicate(HandleToRec(levels[level - 1])));
            else
                levels[level] = GrGeosetCopy(levels[level - 1], s.head[level + 1], s.indices[level].Ptr(), 0);
        }
    }
}

// Clearing the built flag makes calls such as ModelIsLoaded and the attach point queries treat the
// instance as empty, although it has something to draw.
void BuildPlaceholder(ModelInstance* inst) {
    inst->m_flags &= ~MODEL_FLAG_BUILT;
    HGrMaterial material = ModelMaterialCreateSolid(0xFFFFFFFF);
    // The height is negated because z grows downward: the cylinder stands up from the model's
    // position.
    inst->m_grModel = GrBuildCylinderModel(0, 0, PLACEHOLDER_RADIUS, -PLACEHOLDER_HEIGHT, 0, PLACEHOLDER_SIDES,
                                           material);
    GrMaterialClose(material);
    GrModelSetAlpha(inst->m_grModel, inst->m_appliedOpacity);
}

bool IsValid(const ModelInstance* inst) {
    // A geometry marked invalid by a failed ModelBuild stays so, and every later instance that
    // shares it gets the placeholder as well.
    return inst->m_geom->PartCount() && inst->m_skel->IsValid() && !inst->m_geom->m_invalid;
}

void Construct(ModelInstance* inst, ModelSkeleton* skel, ModelGeometry* geom, uint32_t createFlags,
               Coord3f position) {
    ASSERT(!inst->m_geom);
    inst->m_position = position;
    inst->m_flags = createFlags | MODEL_FLAG_CHANGED | MODEL_FLAG_ORIENTED;
    ++s_liveInstances;
    // The instance holds one reference to each record until its destructor releases them.
    ModelFileRecordAcquire(geom);
    ModelFileRecordAcquire(skel);
    inst->m_geom = geom;
    inst->m_skel = skel;
    // One action point per attach point, in the same order, so an index found in the skeleton's
    // table also serves here. Children hang on these entries, which is why ModelUnbuild leaves
    // them alone.
    inst->m_actionPoints.SetCountExact(skel->m_attachPoints.Count());
    for (MdlActionPoint& p : inst->m_actionPoints)
        p = {{INF, INF, INF}, {0, 0, 0}, 1, 0, nullptr};
    if (skel->m_seqCount)
        inst->m_seq.main.time = ModelSeqAt(skel, 0).start;
    // Entries are made only while there are sheets to draw them into.
    const bool impostor = !(createFlags & MODEL_CREATE_NO_IMPOSTOR) &&
                          (skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR);
    // Kept squared, as ModelSetImpostorDistance also stores it. Infinity stands for a model that
    // has no impostor.
    inst->m_impostorDistSq = impostor ? skel->m_impostorDistance * skel->m_impostorDistance : INF;
    if (impostor && ImpostorsEnabled()) {
        inst->m_impostor = ImpostorCreate(geom, skel, position, {0, 1, 0}, {0, 0, -1}, createFlags & 0x40);
        inst->m_flags |= MODEL_FLAG_IMPOSTOR;
    }
    // The starting colour for ComponentColour: 255 times 0.4 gives 102 and 255 times 0.5 is cut to
    // 127, so at opacity 255 the parts begin as 0xFF66667F.
    const float params3[4] = {0.4f, 0.4f, 0.5f, 1.0f};
    memcpy(inst->m_params[3], params3, sizeof(params3));
}

uint32_t ComponentColour(const ModelInstance* inst) {
    const float* p = inst->m_params[3];
    const uint32_t r = (uint32_t)(255 * p[0]), g = (uint32_t)(255 * p[1]), b = (uint32_t)(255 * p[2]);
    return (uint32_t)inst->m_appliedOpacity << 24 | r << 16 | g << 8 | b;
}

uint32_t TintColour(const ModelInstance* inst) {
    const float* p = inst->m_params[0];
    // Each channel is cut to its low byte so that it cannot spill into its neighbour: 1.0 gives
    // 255, while 2.0 gives 510 and keeps 254.
    auto byte = [](float v) { return (uint32_t)(uint8_t)(int)(255 * v); };
    return 0xFF000000 | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2]);
}

}  // namespace

void ModelApplyColours(ModelInstance* inst) {
    const ModelGeometry* g = inst->m_geom;
    // The complexity view wins over a tint, and a tint over the instance's own colour. Only the
    // last of these carries the applied opacity in its top byte.
    const uint32_t colour = inst->m_materialMode == MODEL_MODE_COMPLEXITY ? ModelComplexityColour(g->PartCount())
                            : inst->m_flags & MODEL_FLAG_TINT           ? TintColour(inst)
                                                                        : ComponentColour(inst);
    ModelForEachSubmodel(g, [&](unsigned submodel, EMdlPart part, uint32_t, unsigned) {
        if (part == MDL_PART_GEOSET || part == MDL_PART_CLOTH)
            GrModelSetSubmodelColor(inst->m_grModel, submodel, colour);
    });
}

// The graphics geosets belong to the shared geometry, so the first instance makes them and later
// ones find them ready.
void ModelBuildGeosets(ModelGeometry* g) {
    if (!g->m_built) {
        BuildGeosets(g);
        g->m_built = true;
    }
}

// Turns the records into a graphics model, or into the placeholder if they are not valid. It can
// run again after ModelUnbuild, which clears m_grModel and the part lists; links, opacity and
// sequence state carry over.
void ModelBuild(ModelInstance* inst) {
    ASSERT(!inst->m_grModel);
    ModelGeometry* g = inst->m_geom;
    const ModelSkeleton* s = inst->m_skel;
    // The indices are written into the shared geometry, so they are resolved only before its first
    // build. ModelBuildGeosets sets m_built and therefore has to come later.
    if (!g->m_built && IsValid(inst) && !ResolveIndices(g, s)) {
        ModelLogLoadFailed(g->Name(), MODEL_ERR_MATERIALS);
        g->m_invalid = true;
    }
    if (!IsValid(inst)) {
        BuildPlaceholder(inst);
        return;
    }
    inst->m_flags |= MODEL_FLAG_BUILT;
    if ((s->m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED) || (g->m_geometryFlags & MODEL_GEOMETRY_FLAG_EFFECTS) ||
        g->m_lights.Count() || g->m_lightAnims.Count() || g->m_cloths.Count() || g->m_streakSystems.Count() ||
        s->m_texAnims.Count())
        inst->m_flags |= MODEL_FLAG_EFFECT_PARTS;
    if (s->m_colorTracks.Count())
        inst->m_flags |= MODEL_FLAG_COLOR_TRACKS | MODEL_FLAG_EFFECT_PARTS;
    if (g->m_binaryMtls.mtlCount)
        inst->m_flags |= MODEL_FLAG_BINARY_MTLS | MODEL_FLAG_EFFECT_PARTS;
    ModelBuildGeosets(g);
    MtlSetLoadTextures(g, inst->m_flags & MODEL_CREATE_HIGH_DETAIL_TEXTURES, inst->m_slotTextures, inst->m_flags);
    MtlSetBuild(g, ModelMainKey(inst), inst->m_slotTextures, s->m_texAnims.Count(), &inst->m_mainMtls,
                &inst->m_flags);
    // The alternate set reports its flags into a copy, so that only the main set decides the flags
    // of the instance.
    uint32_t scratch = inst->m_flags & ~MODEL_FLAG_REAPPLY;
    MtlSetBuild(g, MODEL_MTL_KEY_ALTERNATE, inst->m_slotTextures, s->m_texAnims.Count(), &inst->m_altMtls,
                &scratch);

    TArray<HGrGeometry> components;
    TArray<uint32_t> mtlIndices;
    // Geosets go in first, so geoset i is submodel i. ModelBuildParts then appends to both arrays,
    // which must stay equally long: entry n of one is the material of entry n of the other.
    for (unsigned i = 0; i < g->m_geosets.Count(); ++i) {
        components.Add(GrGeometry(g->m_grGeosets[3 * i]));
        mtlIndices.Add(g->m_geosets[i].MaterialIndex());
    }
    ModelBuildParts(inst, &components, &mtlIndices);
    inst->m_cloudsOn.SetCountExact(inst->m_clouds.Count());
    for (int& on : inst->m_cloudsOn)
        on = 1;

    TArray<HGrMaterial> materials;
    TArray<uint32_t> colours;
    for (uint32_t index : mtlIndices) {
        materials.Add(ModelMainMaterial(inst, index));
        colours.Add(ComponentColour(inst));
    }
    ASSERT_TEXT(materials.Count() == components.Count(), "grCompMtls.Count() == components.Count()");
    inst->m_grModel = GrModelCreate(components.Count(), components.Ptr(), materials.Ptr(), nullptr, colours.Ptr());
    inst->m_transformCount = g->m_boneCount;  // the bones the geometry's parts hang on
    // The graphics model was created with the main materials. An instance already faded, perhaps
    // while it showed the placeholder, has to change to the alternate set now.
    if (inst->m_appliedOpacity != 255)
        ModelApplyMaterials(inst);
    // Built again (a skinned model's new pieces) under a tint or the complexity
    // view, or with an effect that binds values.
    if (inst->m_flags & MODEL_FLAG_TINT)
        ModelApplyColours(inst);
    MtlSetApplyConstants(inst, inst->m_mainMtls);
    inst->m_flags2 |= 0x1;
    if (inst->m_flags & MODEL_FLAG_SHOWN_AT_ONCE)
        inst->m_flags2 |= MODEL_FLAG2_READY;
    unsigned stream;
    // The top bits tell geometries with a name (0xF) from those without one (0xE); the file id
    // comes from the skeleton's name in either case.
    const uint32_t tag = g->Name()[0] ? 0xF0000000 : 0xE0000000;
    GrModelSetUserTag(inst->m_grModel, ExtractArchiveFileId(s->Name(), &stream) | tag);

    // Reserved texture transforms follow the skeleton's texture animations.
    unsigned reserved = s->m_texAnims.Count();
    if (g->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) {
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrModelSetTextureTransform(inst->m_grModel, reserved++);
    }
    if (g->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) {
        // Maps -1..1 to 0..1 with y turned over, scaling before moving: (-1, 1) becomes (0, 0) and
        // (1, -1) becomes (1, 1).
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, -0.5f, 1});
        GrModelSetTextureTransform(inst->m_grModel, reserved);
    }
    if (g->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_PARTS) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        // The slot after the last bone serves parts that hang on no bone. It and slot 0 start as
        // the identity.
        GrModelSetWorldTransform(inst->m_grModel, g->m_boneCount);
        GrModelSetWorldTransform(inst->m_grModel, 0);
    }
    ModelBuildLights(inst);
    ModelRebuildDebugModel(inst);
    // Children linked before this build still point their emitters at the graphics model that was
    // closed, or at none, so they are tied to the new one.
    for (MdlActionPoint& p : inst->m_actionPoints) {
        if (p.children) {
            for (ModelInstance* child : *p.children)
                ModelLinkEmitters(inst, child, true);
        }
    }
    // What the skeleton starts with the instance, once (a skinned model is built again).
    if (inst->m_flags2 & MODEL_FLAG2_STARTED)
        return;
    // From here on a rebuild returns above, so ambient sounds and creation events do not start a
    // second time.
    inst->m_flags2 |= MODEL_FLAG2_STARTED;
    if (!(inst->m_flags & MODEL_CREATE_NO_AMBIENT_SOUNDS))
        ModelBuildAmbientSounds(inst);
    // The end is widened to 64 bits before 1 is added, so the sum cannot overflow whatever the
    // constant is.
    ModelSpawnEventModels(inst, MODEL_EVENT_AT_CREATION, (int64_t)MODEL_EVENT_AT_CREATION + 1, inst->m_seq.main);
}

namespace {

// started: the instance starts its ambient sounds and creation events.
HModel CreateFromRecords(ModelGeometry* geometry, ModelSkeleton* skeleton, Coord3f position, uint32_t createFlags,
                         const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS], bool started) {
    ModelInstance* inst = new ModelInstance;
    Construct(inst, skeleton, geometry, createFlags, position);
    // The handles are duplicated: the caller keeps its own and the destructor closes these. They
    // must be in place before ModelBuild, which makes the materials from them. A null array or
    // entry leaves the slot as it is.
    for (unsigned i = 0; slotTextures && i < MODEL_NUM_TEX_BLITIDS; ++i) {
        if (slotTextures[i])
            inst->m_slotTextures[i] = HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(slotTextures[i])));
    }
    // Setting the flag in advance makes ModelBuild skip the sounds and the creation events.
    if (!started)
        inst->m_flags2 |= MODEL_FLAG2_STARTED;
    ModelBuild(inst);
    return HandleFromRec<HModel>(HandleCreate(inst, "HModel", HANDLE_KEY_MODEL, nullptr, nullptr));
}

HModel CreateFromFile(const wchar_t fileName[], Coord3f position, uint32_t createFlags,
                      const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS], bool started) {
    ASSERT_TEXT(fileName, "fileName");
    ModelGeometry* geometry;
    ModelSkeleton* skeleton;
    HFile file;
    ModelLoadFile(fileName, &geometry, &skeleton, &file);
    HModel model = CreateFromRecords(geometry, skeleton, position, createFlags, slotTextures, started);
    // The file is closed only after Construct has taken the instance's own references to both
    // records.
    HandleCloseSafe(HandleToRec(file));
    return model;
}

}  // namespace

HModel ModelCreate(const wchar_t fileName[], Coord3f position, uint32_t createFlags,
                   const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]) {
    return CreateFromFile(fileName, position, createFlags, slotTextures, true);
}

HModel ModelCreateFromRecords(ModelGeometry* geometry, ModelSkeleton* skeleton, Coord3f position,
                              uint32_t createFlags, const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]) {
    return CreateFromRecords(geometry, skeleton, position, createFlags, slotTextures, true);
}

HModel ModelCreateBasic(const wchar_t fileName[], Coord3f position) {
    return ModelCreate(fileName, position, 0, nullptr);
}

HModel ModelCreateHeld(const wchar_t fileName[]) {
    return CreateFromFile(fileName, {0, 0, 0}, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr,
                          false);
}

// Drops all that ModelBuild made and leaves the records, links, slot textures and opacity, so the
// instance can be built again or destroyed.
void ModelUnbuild(ModelInstance* inst) {
    for (ModelMtlSet** set : {&inst->m_mainMtls, &inst->m_altMtls}) {
        if (!*set)
            continue;
        // Each set remembers the flags it brought to the instance. They are cleared before the
        // release, while the set can still be read.
        inst->m_flags &= ~(*set)->resultFlags;
        MtlSetRelease(inst->m_geom, *set);
        *set = nullptr;
    }
    for (HGrLight light : inst->m_lights)
        GrLightClose(light);
    for (HGrCloth cloth : inst->m_cloths)
        GrClothClose(cloth);
    for (HGrCloud cloud : inst->m_clouds)
        GrCloudClose(cloud);
    for (HGrLightning lightning : inst->m_lightnings)
        GrLightningClose(lightning);
    for (HGrStreak streak : inst->m_streaks)
        GrStreakClose(streak);
    inst->m_lights.Clear();
    inst->m_cloths.Clear();
    inst->m_clouds.Clear();
    inst->m_cloudsOn.Clear();
    inst->m_lightnings.Clear();
    inst->m_streaks.Clear();
    inst->m_streakEmitters.Clear();
    // Both pointers must end up null: ModelBuild asserts it for m_grModel, and the pass and
    // opacity setters test for it.
    for (HGrModel* model : {&inst->m_grModel, &inst->m_debugModel}) {
        if (*model)
            GrModelClose(*model);
        *model = nullptr;
    }
    // What the build derives from the parts goes with them.
    inst->m_flags &= ~(MODEL_FLAG_BUILT | MODEL_FLAG_ANIMATED | MODEL_FLAG_EFFECT_PARTS | MODEL_FLAG_COLOR_TRACKS |
                       MODEL_FLAG_BINARY_MTLS);
    inst->m_transformCount = 0;
}

ModelInstance::~ModelInstance() {
    ASSERT_TEXT(!RefCount(), "!m_refCount");
    ImpostorDestroy(m_impostor);
    ModelUnbuild(this);
    for (HGrTexture& texture : m_slotTextures)
        HandleCloseSafe(HandleToRec(texture));
    for (const MdlSound& sound : m_ambientSounds) {
        SndStopFade(sound.sound, 0);
        HandleCloseSafe(HandleToRec(sound.sound));
    }
    for (const MdlSound& sound : m_eventSounds)  // they play out
        HandleCloseSafe(HandleToRec(sound.sound));
    for (MdlActionPoint& p : m_actionPoints) {
        if (!p.children)
            continue;
        // Detached directly, not through ModelUnlinkChild, which would reorder the list under this
        // loop. A child that nobody else references is destroyed here, and its own children in
        // turn.
        for (ModelInstance* child : *p.children)
            ModelDetachChild(this, child);
        delete p.children;
    }
    // The records go after the parts and links, since ModelUnbuild and ModelDetachChild still read
    // the geometry.
    ModelFileRecordRelease(m_geom, false);
    ModelFileRecordRelease(m_skel, false);
    // The count drops in either case; a nonzero option only keeps the shared textures and files
    // loaded when no instance is left.
    if (!--s_liveInstances && !s_systemOption) {
        ModelTexShutdown();
        ModelFileDestroyUnused();
    }
}

unsigned ModelLiveInstances() {
    return s_liveInstances;
}

void ModelSystemSetOption(unsigned value) {
    s_systemOption = value;
}

// Frees the shared textures and unused files whatever the option says, after the preloads and
// impostors have been shut down.
void ModelSystemShutdown() {
    ModelPreloadShutdown();
    ImpostorsShutdown();
    ModelTexShutdown();
    ModelFileDestroyUnused();
}
