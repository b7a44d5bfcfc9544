// What other modules ask of and change on a model instance through its
// handle: queries, collision layers, links at attach points and opacity.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/str.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Collision queries start this far above the point (z grows downward).
const float QUERY_RAISE = 12000;

// The lookup uses the same key under which CreateFromRecords registers its handles. The text is
// only what the assertion shows, the name of the caller's argument: "iLink" for the child of a
// link.
ModelInstance* Get(HModel model, const char text[] = "iModel") {
    ModelInstance* inst = static_cast<ModelInstance*>(HandleGetObject(HandleToRec(model), HANDLE_KEY_MODEL));
    ASSERT_TEXT(inst, text);
    return inst;
}

// True from a ModelBuild that found valid data until the next ModelUnbuild. An instance showing
// the placeholder cylinder has a graphics model too, so a non-null m_grModel is no substitute for
// this test.
bool Built(const ModelInstance* inst) {
    return inst->m_flags & MODEL_FLAG_BUILT;
}

// The first attach point with the key, or the count.
unsigned FindAttachPoint(const ModelSkeleton* s, uint32_t key) {
    for (unsigned i = 0; i < s->m_attachPoints.Count(); ++i) {
        if (s->m_attachPoints.Word(i, 0) == key)
            return i;
    }
    // The count means "no such point". Callers must test for it before they index m_actionPoints,
    // which has exactly one entry per attach point.
    return s->m_attachPoints.Count();
}

// Appends to the arrays without clearing them, one entry per matching point in the skeleton's
// order. An instance that is not built adds nothing. Directions may be null; otherwise both arrays
// grow in step.
void AttachPoints(const ModelInstance* inst, uint32_t key, TArray<Coord3f>* positions, TArray<Coord3f>* directions) {
    if (!Built(inst))
        return;
    const bool animated = inst->m_flags & MODEL_FLAG_ANIMATED;
    for (unsigned i = 0; i < inst->m_skel->m_attachPoints.Count(); ++i) {
        if (inst->m_skel->m_attachPoints.Word(i, 0) != key)
            continue;
        const MdlActionPoint& p = inst->m_actionPoints[i];
        // Construct fills the points with infinite positions, so an instance not marked as
        // animated answers with its own position and forward instead. Three points with the key
        // then give the same place three times.
        positions->Add(animated ? p.position : inst->m_position);
        if (directions)
            directions->Add(animated ? p.direction : inst->m_forward);
    }
}

// Whether `to` hangs below `from`, at any depth (or is it).
bool Reaches(const ModelInstance* from, const ModelInstance* to) {
    // Goes depth first through the children lists. The recursion ends only because links form no
    // loop, which ModelLinkChild asserts with this very function before it adds a link.
    if (from == to)
        return true;
    for (const MdlActionPoint& p : from->m_actionPoints) {
        for (unsigned c = 0; p.children && c < p.children->Count(); ++c) {
            if (Reaches((*p.children)[c], to))
                return true;
        }
    }
    return false;
}

void KeyOf(const ModelInstance* inst, wchar_t key[]) {
    ModelFileNameKey(inst->m_skel->Name(), key, PATH_MAX_CHARS);
}

}  // namespace

ModelInstance* ModelFromHandle(HModel model) {
    return Get(model);
}

// Overwrites the current world transform, so callers put it between a push and a pop. A local
// point is scaled first, then turned, then moved, the reverse of the order of the calls.
void ModelLoadWorldTransform(const ModelInstance* inst) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, inst->m_position);
    if (inst->m_flags & MODEL_FLAG_ORIENTED) {
        // Local y is forward and local z down: the rows of (right, forward, -up).
        const Coord3f f = inst->m_forward, u = inst->m_up, r = Cross(u, f);
        // With forward (0, 1, 0) and up (0, 0, -1), right comes out as (1, 0, 0) and the three
        // rows are the identity, so such a model keeps its local axes.
        const float row0[4] = {r.x, f.x, -u.x, 0}, row1[4] = {r.y, f.y, -u.y, 0}, row2[4] = {r.z, f.z, -u.z, 0};
        GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
    }
    if (inst->m_scale != 1)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, inst->m_scale);
}

bool ModelIsLoaded(HModel model) {
    return Built(Get(model));
}

bool ModelIsAnimated(HModel model) {
    return Get(model)->m_flags & MODEL_FLAG_ANIMATED;
}

void ModelGetFileName(HModel model, unsigned chars, wchar_t fileName[]) {
    ASSERT_TEXT(fileName, "filename");
    StrCopy(fileName, Get(model)->m_skel->Name(), chars);
}

uint32_t ModelGetFlags(HModel model) {
    return Get(model)->m_geom->m_classFlags;
}

uint32_t ModelGetSkeletonFlags(HModel model) {
    return Get(model)->m_skel->m_classFlags;
}

uint32_t ModelGetLinkKey(HModel model) {
    return Get(model)->m_skel->m_linkKey;
}

float ModelGetScaleFactor(HModel model) {
    // A stored 0 reads as 1, so callers can multiply or divide by the answer.
    const float f = Get(model)->m_skel->m_scaleFactor;
    return f != 0 ? f : 1;
}

void ModelGetBoundsVector(HModel model, unsigned index, float* x, float* y, float* z) {
    ASSERT(index < 3);
    const Coord3f b = Get(model)->m_skel->m_bounds[index];
    *x = b.x;
    *y = b.y;
    *z = b.z;
}

// Keys are appended in the skeleton's order with duplicates kept, since several points may share
// one key.
void ModelGetAttachKeys(HModel model, TArray<uint32_t>* keys) {
    const CMdlRecords& points = Get(model)->m_skel->m_attachPoints;
    for (unsigned i = 0; i < points.Count(); ++i)
        keys->Add(points.Word(i, 0));
}

void ModelGetAttachPoints(HModel model, uint32_t key, TArray<Coord3f>* positions, TArray<Coord3f>* directions) {
    AttachPoints(Get(model), key, positions, directions);
}

// Answers only for kind 2, and only when exactly one point carries the marker key. With none or
// several it returns 0 and leaves the point and radius as they were.
unsigned ModelGetMarkerPoint(HModel model, unsigned kind, Coord3f* point, float* radius) {
    ASSERT_TEXT(radius, "radius");
    const ModelInstance* inst = Get(model);
    if (kind != 2)
        return 0;
    TArray<Coord3f> points;
    AttachPoints(inst, MODEL_ATTACH_KEY_MARKER, &points, nullptr);
    if (points.Count() != 1)
        return 0;
    *point = points[0];
    *radius = inst->m_skel->m_bounds[2].x;
    return 1;
}

void ModelGetSoundPaths(HModel model, uint32_t event, TArray<const wchar_t*>* paths) {
    ASSERT_TEXT(paths, "files");
    const ModelSkeleton* s = Get(model)->m_skel;
    const CMdlRecords& map = s->m_soundMap;
    unsigned lo = 0, hi = map.Count();
    // Finds the first entry not below the event, so the map must be sorted by it. For events 3, 5,
    // 5, 9 and a query of 5 the range shrinks from 0..4 to 0..2, 0..1, then 1..1, and the loop
    // below adds entries 1 and 2.
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (map.Word(mid, 8) < event)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (unsigned i = lo; i < map.Count() && map.Word(i, 8) == event; ++i)
        paths->Add(s->m_soundPaths.Get(map.Word(i, 0)));
}

// Layers are tried in order and the first one hit wins, even if a later one lies nearer. The layer
// reported counts from 1; 0 goes with a miss.
unsigned ModelIntersectRay(HModel model, Coord3f origin, Coord3f direction, float radius, float* distance,
                           unsigned* layer) {
    ASSERT_TEXT(distance, "dist");
    ASSERT_TEXT(layer, "layer");
    const ModelInstance* inst = Get(model);
    // The incoming distance is kept because the same variable is handed to each test. Every layer
    // must start from the caller's value, not from what the previous test left there.
    const float start = *distance;
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelLoadWorldTransform(inst);
    unsigned hit = 0;
    *layer = 0;
    for (unsigned i = 0; i < inst->m_geom->m_collision.Count() && !hit; ++i) {
        *distance = start;
        if (GrGeosetIntersectRay(inst->m_geom->m_collision[i].geoset, origin, direction, radius, distance)) {
            *layer = i + 1;
            hit = 1;
        }
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return hit;
}

// Layers count from 1 here, as ModelIntersectRay reports them. The height is a z coordinate: for a
// point at z 100 the ray starts at -11900, and a hit 12050 along it gives 150, which is below the
// point. Without a hit the height is not written.
unsigned ModelQueryHeight(HModel model, Coord3f point, unsigned layer, float radius, float* height) {
    ASSERT_TEXT(height, "height");
    ASSERT_TEXT(layer, "layer");
    const ModelInstance* inst = Get(model);
    if (layer > inst->m_geom->m_collision.Count())
        return 0;
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelLoadWorldTransform(inst);
    const Coord3f top = {point.x, point.y, point.z - QUERY_RAISE};
    float dist = FLT_MAX;
    HGrGeoset geoset = inst->m_geom->m_collision[layer - 1].geoset;
    // A positive radius sweeps a cylinder down, so ground beside the point can count as well; a
    // radius of 0 or less tests the single line.
    const unsigned hit = radius > 0 ? GrGeosetIntersectCylinder(geoset, top, {0, 0, 1}, radius, &dist)
                                    : GrGeosetIntersectRay(geoset, top, {0, 0, 1}, 0, &dist);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (!hit)
        return 0;
    *height = top.z + dist;
    return 1;
}

// Keeps the caller's geoset and checksum up to date between calls. The caller passes back what it
// got last time; a geoset that is replaced or no longer needed is closed here. Returns 1, also in
// *changed, when the geoset was rebuilt or the layer gave no triangles, and 0 when the old one
// still holds.
unsigned ModelGetLayerGeometry(HModel model, Coord3f point, unsigned layer, float radius, HGrGeoset* geoset,
                               uint32_t* checksum, unsigned* changed) {
    ASSERT_TEXT(layer, "layer");
    ASSERT_TEXT(geoset, "geoset");
    ASSERT_TEXT(checksum, "checksum");
    ASSERT_TEXT(changed, "geosetChanged");
    const ModelInstance* inst = Get(model);
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelLoadWorldTransform(inst);
    TArray<Coord3f> triangles;
    const Coord3f top = {point.x, point.y, point.z - QUERY_RAISE};
    // The layer may come from a map's data: one the model lacks holds nothing.
    if (layer <= inst->m_geom->m_collision.Count())
        GrGeosetCollectTriangles(inst->m_geom->m_collision[layer - 1].geoset, top, {0, 0, 1}, radius, &triangles);
    // The answer's indices are 16-bit: a layer from the file may hold more.
    const unsigned MAX_VERTICES = 0xFFFF;  // whole triangles
    // Each vertex gets its own index, so at most 65535 fit, with 65534 as the last index. That is
    // 21845 triangles of three vertices, so the cut never splits one.
    if (triangles.Count() > MAX_VERTICES) {
        LogPrintf(LOG_WARNING, "Model: layer %u collects %u vertices, %u kept", layer, triangles.Count(), MAX_VERTICES);
        triangles.SetCount(MAX_VERTICES);
    }
    unsigned result = 1;
    if (!triangles.Count()) {
        *checksum = 0;
        if (*geoset)
            GrGeosetClose(*geoset);
        *geoset = nullptr;
    } else {
        // The points go through the world transform before they are hashed, so the checksum covers
        // where the model stands as well as its shape.
        GrTransformPoints(GR_TRANSFORM_WORLD, false, triangles.Count(), triangles.Ptr());
        uint32_t h = triangles.Count();
        for (const Coord3f& v : triangles) {
            uint32_t x, y, z;
            // The raw bits of the floats are hashed, not their values, so even a tiny move counts
            // as a change.
            memcpy(&x, &v.x, 4);
            memcpy(&y, &v.y, 4);
            memcpy(&z, &v.z, 4);
            h = (h << 4) ^ z ^ x ^ y;
        }
        // The same checksum means the caller's geoset already holds these triangles, and neither
        // it nor the checksum is touched.
        if (h == *checksum) {
            result = 0;
        } else {
            TArray<uint16_t> indices;
            for (unsigned i = 0; i < triangles.Count(); ++i)
                indices.Add((uint16_t)i);
            if (*geoset)
                GrGeosetClose(*geoset);
            *geoset = GrGeosetCreate(triangles.Count(), GR_FVF_POSITION, triangles.Ptr(), indices.Count(),
                                     indices.Ptr(), 0);
            *checksum = h;
        }
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    *changed = result;
    return result;
}

// Ties the child's emitters to the parent's graphics model, or frees them when `on` is false, by
// passing a null model and an empty list. A child without clouds, such as a placeholder, has
// nothing to tie. ModelBuild calls this again for every linked child, because a rebuilt parent has
// a new graphics model.
void ModelLinkEmitters(ModelInstance* parent, ModelInstance* child, bool on) {
    const ModelGeometry* pg = parent->m_geom;
    const ModelGeometry* cg = child->m_geom;
    if (!child->m_clouds.Count())
        return;
    // They spawn on the parent's geosets: a parent without any lets them go.
    const bool attach = on && pg->m_geosets.Count();
    TArray<uint32_t> submodels;
    for (unsigned i = 0; attach && i < pg->m_geosets.Count(); ++i)
        submodels.Add(i);
    for (unsigned e = 0; e < cg->m_emitters.Count(); ++e) {
        if (cg->m_emitters.Word(e, 20) != 2)
            continue;
        // Emitters are numbered through the whole geometry, while the graphics layer wants a cloud
        // and a place within it; the two tables translate one into the other.
        GrCloudAttachEmitter(child->m_clouds[cg->m_emitterCloud[e]], cg->m_emitterIndex[e],
                             attach ? parent->m_grModel : nullptr, submodels.Count(), submodels.Ptr());
    }
}

void ModelLink(HModel parentHandle, uint32_t key, HModel childHandle, uint32_t linkFlags) {
    ModelLinkChild(Get(parentHandle), key, Get(childHandle, "iLink"), linkFlags);
}

// The refusals come before the first change, so a link that is turned down leaves both instances
// as they were. After that the child is listed, counted and referenced, and ModelDetachChild has
// to undo each of these.
void ModelLinkChild(ModelInstance* parent, uint32_t key, ModelInstance* child, uint32_t linkFlags) {
    if (child->m_flags & MODEL_FLAG_LINKED) {
        LogPrintf(LOG_ERROR, L"ModelLink(): Trying to link model that is already linked");
        return;
    }
    // The animation pass and sequences walk the links down: they must end.
    ASSERT(!Reaches(child, parent));
    const unsigned index = FindAttachPoint(parent->m_skel, key);
    wchar_t parentKey[PATH_MAX_CHARS], childKey[PATH_MAX_CHARS];
    KeyOf(parent, parentKey);
    KeyOf(child, childKey);
    if (index == parent->m_skel->m_attachPoints.Count()) {
        LogPrintf(LOG_WARNING, L"Model %s missing link location %#x for model %s", parentKey, key, childKey);
        return;
    }
    if ((linkFlags & MODEL_LINK_UNLINK_AT_END) && !Built(child)) {
        LogPrintf(LOG_ERROR, L"Model %s: invalid model file cannot be linked", childKey);
        return;
    }
    MdlActionPoint& point = parent->m_actionPoints[index];
    // The list is made with the first child and stays, even when emptied, until the parent's
    // destructor deletes it. Readers must therefore handle both a null and an empty list.
    if (!point.children)
        point.children = new TArray<ModelInstance*>(64);
    point.children->Add(child);
    child->m_flags |= MODEL_FLAG_LINKED;
    if (linkFlags & MODEL_LINK_UNLINK_AT_END)
        child->m_flags |= MODEL_FLAG_UNLINK_AT_END;
    ++parent->m_linkCount;
    child->AddRef();  // a linked child lives while it is linked
    if (linkFlags & MODEL_LINK_4)
        child->m_flags |= MODEL_FLAG_LINK_4;
    if (!(linkFlags & MODEL_LINK_OWN_OPACITY)) {
        child->m_flags |= MODEL_FLAG_FOLLOW_OPACITY;
        // The parent's requested opacity is passed on, not the one it shows at the moment, so both
        // head for the same value.
        ModelApplyOpacity(child, parent->m_requestedOpacity, true);
    }
    if (!(linkFlags & MODEL_LINK_OWN_SEQUENCES)) {
        child->m_flags |= MODEL_FLAG_FOLLOW_SEQUENCES;
        const uint32_t once = linkFlags & MODEL_LINK_UNLINK_AT_END ? MODEL_SEQ_ONCE : 0;
        ModelSeqFollow(child, parent, MODEL_SEQ_NOW | once);
    }
    if (linkFlags & MODEL_LINK_WORLD_SPACE)
        child->m_flags |= MODEL_FLAG_WORLD_SPACE;
    ModelLinkEmitters(parent, child, true);
    parent->m_flags |= MODEL_FLAG_CHANGED;
    if (parent->m_flags & MODEL_FLAG_FULL_DETAIL)
        child->m_flags |= MODEL_FLAG_FULL_DETAIL;
}

void ModelUnlink(HModel parentHandle, uint32_t key, HModel childHandle) {
    ModelInstance* parent = Get(parentHandle);
    ModelInstance* child = Get(childHandle, "iLink");
    const unsigned index = FindAttachPoint(parent->m_skel, key);
    if (index < parent->m_skel->m_attachPoints.Count())
        ModelUnlinkChild(parent, index, child);
}

// Does nothing unless the child really hangs at this point: a child linked elsewhere is not found
// in the list and keeps its link.
void ModelUnlinkChild(ModelInstance* parent, unsigned index, ModelInstance* child) {
    if (!(child->m_flags & MODEL_FLAG_LINKED) || !parent->m_actionPoints[index].children)
        return;
    TArray<ModelInstance*>& children = *parent->m_actionPoints[index].children;
    unsigned at = 0;
    while (at < children.Count() && children[at] != child)
        ++at;
    if (at == children.Count())
        return;
    // The last child fills the gap, so the order is not kept: removing A from A, B, C leaves C, B.
    // Code that walks the list while unlinking must look at the same position again.
    children[at] = children[children.Count() - 1];
    children.SetCount(children.Count() - 1);
    ModelDetachChild(parent, child);
}

// Undoes the link but leaves the parent's list alone: ModelUnlinkChild has already taken the child
// out, and the destructor drops the whole list. The release comes last because it may destroy the
// child.
void ModelDetachChild(ModelInstance* parent, ModelInstance* child) {
    ModelLinkEmitters(parent, child, false);
    child->m_flags &= ~(MODEL_FLAG_LINKED | MODEL_FLAG_UNLINK_AT_END | MODEL_FLAG_WORLD_SPACE |
                        MODEL_FLAG_FOLLOW_SEQUENCES | MODEL_FLAG_FOLLOW_OPACITY);
    child->m_flags |= MODEL_FLAG_CHANGED;
    --parent->m_linkCount;
    ASSERT_TEXT(child->RefCount(), "prevCount");
    child->Release();
}

// A tinted model keeps its main materials at any opacity; otherwise opacity below 255 selects the
// alternate set. Both sets exist only while the instance is built.
void ModelApplyMaterials(ModelInstance* inst) {
    const ModelGeometry* g = inst->m_geom;
    const bool alternate = !(inst->m_flags & MODEL_FLAG_TINT) && inst->m_appliedOpacity < 255;
    const ModelMtlSet* set = alternate ? inst->m_altMtls : inst->m_mainMtls;
    ASSERT_TEXT(set, "mtls");
    for (unsigned i = 0; i < g->m_geosets.Count(); ++i)
        GrModelSetSubmodelMaterial(inst->m_grModel, i, set->mtls[g->m_geosets[i].MaterialIndex()]);
    // Submodels are numbered geosets first, then clouds, then cloths. With 3 geosets and 2 clouds
    // the first cloth is submodel 5.
    const unsigned cloths = g->m_geosets.Count() + g->m_clouds.Count();
    for (unsigned i = 0; i < inst->m_cloths.Count(); ++i)
        GrModelSetSubmodelMaterial(inst->m_grModel, cloths + i, set->mtls[g->m_cloths.Word(i, 8)]);
}

// Two opacities are kept: the requested one is the goal, the applied one is what shows. On a built
// instance a request only records the goal, and calls with `requested` false move the applied
// value. Repeating the current request returns early, so the children are not visited either.
void ModelApplyOpacity(ModelInstance* inst, uint8_t value, bool requested) {
    if (!Built(inst)) {
        // The placeholder shows the opacity at once, without a fade; the model
        // built later starts from it.
        if (!requested || value == inst->m_requestedOpacity)
            return;
        inst->m_requestedOpacity = inst->m_appliedOpacity = value;
        if (inst->m_grModel)
            GrModelSetAlpha(inst->m_grModel, value);
    } else if (requested) {
        if (value == inst->m_requestedOpacity)
            return;
        inst->m_requestedOpacity = value;
    } else if (value != inst->m_appliedOpacity) {
        // The material set depends only on whether the opacity is 255, so going from 200 to 100
        // needs no new materials, while 255 to 254 or 0 to 255 does.
        const bool edge = value == 255 || inst->m_appliedOpacity == 255;
        inst->m_appliedOpacity = value;
        if (edge)
            ModelApplyMaterials(inst);
    }
    inst->m_flags |= MODEL_FLAG_CHANGED | MODEL_FLAG_REAPPLY;
    for (MdlActionPoint& p : inst->m_actionPoints) {
        if (!p.children)
            continue;
        for (ModelInstance* child : *p.children) {
            // Only children linked without MODEL_LINK_OWN_OPACITY follow. Each repeats the step
            // for its own children, so one call reaches down the whole chain.
            if (child->m_flags & MODEL_FLAG_FOLLOW_OPACITY)
                ModelApplyOpacity(child, value, requested);
        }
    }
}

void ModelSetOpacity(HModel model, unsigned opacity) {
    ModelApplyOpacity(Get(model), (uint8_t)opacity, true);
}

void ModelSetImpostorDistance(HModel model, float distance) {
    ModelInstance* inst = Get(model);
    if (!(inst->m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) || !Built(inst))
        return;
    if (distance == 0)
        distance = inst->m_skel->m_impostorDistance;
    // Squared with its sign kept: 50 becomes 2500 and -50 becomes -2500. An infinite distance
    // stays infinite, which turns the impostor off just below.
    inst->m_impostorDistSq = distance * (distance < 0 ? -distance : distance);
    if (std::isinf(inst->m_impostorDistSq)) {
        inst->m_flags &= ~MODEL_FLAG_IMPOSTOR;
        inst->m_flags |= MODEL_FLAG_CHANGED;
    } else if (inst->m_impostor) {
        inst->m_flags |= MODEL_FLAG_IMPOSTOR;
    }
}

void ModelSetRenderPass(HModel model, unsigned pass) {
    const ModelInstance* inst = Get(model);
    GrModelSetRenderPass(inst->m_grModel, pass);
    if (inst->m_debugModel)
        GrModelSetRenderPass(inst->m_debugModel, pass);
}
