// The model object: creation, cloning, destruction and the per-model state.
#include "engine/gr/grmodel.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/grxform.h"

namespace {

// Null is accepted, so callers can pass empty slots straight in. The count is checked before the
// Release, while the object is still sure to exist.
void ReleaseRef(CHandleObject* object) {
    if (!object)
        return;
    ASSERT_TEXT(object->RefCount() > 0, "prevCount");
    object->Release();
}

// m_renderRefCount is above zero while a device's render queue refers to the model. Functions that
// swap its geometry, materials, camera or first light zone check this first, because queued draws
// still rely on those objects.
void AssertNotQueued(const CGrModel* model) {
    ASSERT_TEXT(model->m_renderRefCount == 0, "m_renderRefCount == 0");
}

// A geoset sits in two slots, geoset and rayGeoset, and each slot owns a reference, so it is
// released twice here. The slots are cleared afterwards because IGrModelSetSubmodelGeometryObject
// asserts that they are empty.
void ReleaseGeometry(GrSubmodel* submodel) {
    ReleaseRef(submodel->dynaset);
    ReleaseRef(submodel->geoset);
    ReleaseRef(submodel->rayGeoset);
    submodel->dynaset = nullptr;
    submodel->geoset = submodel->rayGeoset = nullptr;
}

// The texture-transform sets as long as the submodels' materials need.
void SizeTexTransforms(CGrModel* model) {
    // The first set must cover the widest range of all the materials, the second only that of
    // materials whose shader has the bump flag. With ranges 3 (no bump) and 2 (bump), the first
    // set is sized for 3 and the second for 2. A model without submodels gets 0 for both.
    unsigned range = 0, range2 = 0;
    for (GrSubmodel& submodel : model->m_submodel) {
        const unsigned r = IGrMaterialGetTexTransformRange(submodel.material);
        range = std::max(range, r);
        if (submodel.shaderFlags & GR_SHADER_BUMP)
            range2 = std::max(range2, r);
    }
    IGrModelSizeTexTransforms(&model->m_texTransform, range);
    IGrModelSizeTexTransforms(&model->m_texTransform2, range2);
}

// Accepts a geoset as it is and checks that anything else is a dynaset. A handle that gives no
// object passes through as null, and the callers test for that.
CGrIdObject* ResolveGeometry(HGrGeometry geometry) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(HandleToRec(geometry), HANDLE_KEY_GRGEOMETRY);
    if (ptr && ptr->GetType() != DDI_GEOSET)
        GrIdCheckType(ptr, DDI_DYNASET);
    return ptr;
}

// The result may be null and is borrowed: callers don't release it, and
// IGrModelSetSubmodelMaterialObject takes the submodel's own reference.
CGrMaterial* ResolveMaterial(HGrMaterial material) {
    return (CGrMaterial*)HandleGetObject(HandleToRec(material), HANDLE_KEY_GRMATERIAL);
}

}  // namespace

// Both usage counts start at 0, and the destructor expects to find them at 0 again.
CGrModel::CGrModel()
    : CGrIdObject(DDI_MODEL), m_cachedCount(0), m_userTag(0), m_frustum(nullptr), m_lightZone(nullptr),
      m_lightZone2(nullptr), m_renderPass(0), m_texTransform2(4), m_renderRefCount(0), m_texTransform(4) {}

// Gives back each reference the model took: material and geometry per submodel, the camera
// snapshot, both zones and the kept texture rectangles. A model still queued or cached is logged
// with its user tag before the assertion, so that its owner can be found.
CGrModel::~CGrModel() {
    if (m_renderRefCount) {
        LogPrintf(LOG_ERROR, "Model 0x%x closed while queued for render.\n", m_userTag);
        ASSERT_TEXT(false, "Model closed while in render queue");
    }
    if (m_cachedCount) {
        LogPrintf(LOG_ERROR, "Model 0x%x closed while cached.\n", m_userTag);
        ASSERT_TEXT(false, "Model closed while cached");
    }
    for (unsigned i = m_submodel.Count(); i-- > 0;) {
        GrSubmodel& submodel = m_submodel[i];
        ReleaseRef(submodel.material);
        ReleaseGeometry(&submodel);
    }
    // The snapshot is given back through GrTransformRelease, not ReleaseRef, here and in SetCamera
    // alike.
    if (m_frustum)
        GrTransformRelease(m_frustum);
    ReleaseRef(m_lightZone);
    ReleaseRef(m_lightZone2);
    for (CHandleObject* kept : m_kept)
        ReleaseRef(kept);
}

// There is no AddRef: the entry in m_kept is the caller's own reference, which the destructor
// releases. A clone adds references of its own for the entries it copies.
void IGrModelKeep(CGrModel* model, CIGrTextureRef* rect) {
    model->m_kept.Add(rect);
}

// The per-submodel setters go through here for the range check, while loops over the whole list
// index m_submodel directly.
GrSubmodel& CGrModel::Submodel(unsigned index) {
    ASSERT_TEXT(index < m_submodel.Count(), "index < m_submodel.Count()");
    return m_submodel[index];
}

// Fills one of two shapes: a geoset sets geoset, rayGeoset and geosetId, a dynaset sets dynaset
// and dynasetId. The id of the other kind becomes all ones. The slots must be empty on entry, so a
// replacement calls ReleaseGeometry first.
void IGrModelSetSubmodelGeometryObject(GrSubmodel* submodel, CGrIdObject* geometry) {
    ASSERT(!submodel->dynaset && !submodel->geoset && !submodel->rayGeoset);
    if (geometry->GetType() == DDI_GEOSET) {
        submodel->geoset = submodel->rayGeoset = static_cast<CGrGeoset*>(geometry);
        // One reference for geoset and one for rayGeoset, matching the two releases in
        // ReleaseGeometry.
        geometry->AddRef();
        geometry->AddRef();
        submodel->geosetId = (uint32_t)IGrObjectGetDdiId(geometry);
        submodel->dynasetId = -1;
    } else {
        GrIdCheckType(geometry, DDI_DYNASET);
        // rayGeoset stays null for a dynaset, which is why GrModelIntersectRay passes over such
        // submodels.
        submodel->dynaset = static_cast<CGrDynaset*>(geometry);
        geometry->AddRef();
        submodel->dynasetId = geometry->GetId();
        submodel->geosetId = 0xFFFFFFFF;
    }
}

// Besides the reference, the submodel keeps copies of the material's shader, texture set, flags
// and sort order. They are read once here, so they are as they stood at the time of this call.
void IGrModelSetSubmodelMaterialObject(GrSubmodel* submodel, CGrMaterial* material) {
    // The new material is referenced before the old one is released: when both are the same
    // object, the other order could drop its last reference.
    material->AddRef();
    ReleaseRef(submodel->material);
    submodel->material = material;
    GrMaterialRenderInfo info;
    IGrMaterialGetRenderInfo(material, &info);
    submodel->key.shader = (uint32_t)info.shaderId;
    submodel->shaderFlags = info.shaderFlags;
    submodel->key.material = (uint32_t)info.textureSetId;
    submodel->drawFlags = info.materialFlags;
    submodel->key.sortGroup = info.sortOrder;
}

// Returns a model with one reference that belongs to the caller, usually passed on to
// IGrModelMakeHandle. The geometry and material pointers must all be non-null, as nothing is
// checked here. Without the optional arrays a submodel is visible and opaque white.
CGrModel* IGrModelCreateObject(unsigned count, CGrIdObject* const geometry[], CGrMaterial* const materials[],
                               const uint32_t visible[], const uint32_t colours[]) {
    CGrModel* model = new CGrModel;
    model->AddRef();
    model->m_submodel.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        GrSubmodel& submodel = model->m_submodel[i];
        submodel.modelId = (uint32_t)model->GetId();
        submodel.submodel = i;
        IGrModelSetSubmodelGeometryObject(&submodel, geometry[i]);
        IGrModelSetSubmodelMaterialObject(&submodel, materials[i]);
        submodel.visible = visible ? visible[i] : 1;
        submodel.colour = colours ? colours[i] : 0xFFFFFFFF;
        submodel.key.camera = 0xFFFFFFFF;
    }
    // Both calls read the finished submodel list, so they have to follow the loop: the first needs
    // the materials, the second the geometry's transform groups.
    SizeTexTransforms(model);
    IGrModelCompile(model);
    return model;
}

// Turns the creator's reference into a handle. The caller must not use its own reference after
// this call.
HGrModel IGrModelMakeHandle(CGrModel* model) {
    HandleRec* rec = HandleCreate(model, "HGrModel", HANDLE_KEY_GRMODEL, nullptr, nullptr);
    model->Release();  // the handle holds it now
    return HandleFromRec<HGrModel>(rec);
}

// Checks the access key and then the object's type. The pointer is borrowed, so callers use it
// without releasing it and need the handle to stay open meanwhile.
CGrModel* IGrModelFromHandle(HGrModel model) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(HandleToRec(model), HANDLE_KEY_GRMODEL);
    ASSERT(ptr);
    GrIdCheckType(ptr, DDI_MODEL);
    return static_cast<CGrModel*>(ptr);
}

// All handles are resolved before any model exists, so one bad handle returns null with nothing to
// undo. Null geometry or material arrays also return null.
HGrModel GrModelCreate(unsigned count, const HGrGeometry geometry[], const HGrMaterial materials[],
                       const uint32_t visible[], const uint32_t colours[]) {
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(geometry, "geoset");
    ASSERT_TEXT(materials, "material");
    if (!geometry || !materials)
        return nullptr;
    TArray<CGrIdObject*> geometryPtr;
    TArray<CGrMaterial*> materialPtr;
    geometryPtr.SetCountExact(count);
    materialPtr.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        geometryPtr[i] = ResolveGeometry(geometry[i]);
        materialPtr[i] = ResolveMaterial(materials[i]);
        const bool result = geometryPtr[i] && materialPtr[i];
        ASSERT_TEXT(result, "result");
        if (!result)
            return nullptr;
    }
    return IGrModelMakeHandle(
        IGrModelCreateObject(count, geometryPtr.Ptr(), materialPtr.Ptr(), visible, colours));
}

// Copies the arrays by value, then adds a reference for every shared object the copied pointers
// name. The compiled combiner can be copied as it is because the submodels and their order are the
// same. The render count stays 0, so a clone can be changed even while its source is queued.
HGrModel GrModelClone(HGrModel model) {
    ASSERT(PropIsInteractive());
    const CGrModel* source = IGrModelFromHandle(model);
    CGrModel* copy = new CGrModel;
    copy->AddRef();
    copy->m_combiner = source->m_combiner;
    copy->m_dynasetToBound = source->m_dynasetToBound;
    copy->m_texTransform = source->m_texTransform;
    copy->m_texTransform2 = source->m_texTransform2;
    copy->m_submodel = source->m_submodel;
    for (GrSubmodel& submodel : copy->m_submodel) {
        // The copied submodels still carry the source's id and must be stamped with the copy's
        // own.
        submodel.modelId = (uint32_t)copy->GetId();
        // A geoset appears in this list twice, as geoset and rayGeoset, and so gains the two
        // references that ReleaseGeometry will drop.
        for (CHandleObject* shared : {static_cast<CHandleObject*>(submodel.dynaset),
                                      static_cast<CHandleObject*>(submodel.geoset),
                                      static_cast<CHandleObject*>(submodel.rayGeoset),
                                      static_cast<CHandleObject*>(submodel.material)})
            if (shared)
                shared->AddRef();
    }
    // Nothing sets the second zone yet; the copy shares it like the first.
    for (CGrLightZone* zone : {source->m_lightZone, source->m_lightZone2})
        if (zone)
            zone->AddRef();
    copy->m_lightZone = source->m_lightZone;
    copy->m_lightZone2 = source->m_lightZone2;
    copy->m_kept = source->m_kept;
    for (CHandleObject* kept : copy->m_kept)
        kept->AddRef();
    if (source->m_frustum)
        source->m_frustum->AddRef();
    copy->m_frustum = source->m_frustum;
    return IGrModelMakeHandle(copy);
}

// The lookup is made only for its checks: it asserts that the handle really is a model before it
// is closed.
void GrModelClose(HGrModel model) {
    IGrModelFromHandle(model);
    HandleClose(HandleToRec(model));
}

// A model listed twice is counted twice and needs two releases. The destructor reports a model
// whose count hasn't come back to 0.
void GrModelAddCached(unsigned count, const HGrModel models[]) {
    for (unsigned i = 0; i < count; ++i)
        ++IGrModelFromHandle(models[i])->m_cachedCount;
}

// Returns the count left on the last model of the list, or 0 for an empty list. If two models
// stand at 1 and 3, they drop to 0 and 2 and the result is 2.
unsigned GrModelReleaseCached(unsigned count, const HGrModel models[]) {
    unsigned last = 0;
    for (unsigned i = 0; i < count; ++i) {
        CGrModel* ptr = IGrModelFromHandle(models[i]);
        ASSERT_TEXT(ptr->m_cachedCount, "m_cachedCount");
        last = --ptr->m_cachedCount;
    }
    return last;
}

void GrModelSetUserTag(HGrModel model, uint32_t tag) {
    IGrModelFromHandle(model)->m_userTag = tag;
}

// What is stored is the value IGrModelCheckRenderPass returns, not the raw argument.
void IGrModelSetRenderPassObject(CGrModel* model, unsigned pass) {
    model->m_renderPass = IGrModelCheckRenderPass(pass);
}

void GrModelSetRenderPass(HGrModel model, unsigned pass) {
    IGrModelSetRenderPassObject(IGrModelFromHandle(model), pass);
}

uint32_t IGrModelGetUserTag(const CGrModel* model) {
    return model->m_userTag;
}

void GrModelSetColor(HGrModel model, uint32_t colour) {
    for (GrSubmodel& submodel : IGrModelFromHandle(model)->m_submodel)
        submodel.colour = colour;
}

// Alpha is the top byte and the other three are kept: 0x80FF8040 with alpha 0x20 becomes
// 0x20FF8040.
void GrModelSetAlpha(HGrModel model, uint8_t alpha) {
    for (GrSubmodel& submodel : IGrModelFromHandle(model)->m_submodel)
        submodel.colour = (submodel.colour & 0x00FFFFFF) | (uint32_t)alpha << 24;
}

void GrModelSetSubmodelColor(HGrModel model, unsigned index, uint32_t colour) {
    IGrModelFromHandle(model)->Submodel(index).colour = colour;
}

void GrModelSetVisible(HGrModel model, uint32_t visible) {
    for (GrSubmodel& submodel : IGrModelFromHandle(model)->m_submodel)
        submodel.visible = visible;
}

void GrModelSetSubmodelVisible(HGrModel model, unsigned index, uint32_t visible) {
    IGrModelFromHandle(model)->Submodel(index).visible = visible;
}

// The model holds its own reference on the snapshot, so one snapshot can serve many models. It
// must not be queued, since its pending draws use the camera it has.
static void SetCamera(CGrModel* model, CGrCameraSnapshot* snapshot) {
    AssertNotQueued(model);
    if (model->m_frustum)
        GrTransformRelease(model->m_frustum);
    snapshot->AddRef();
    model->m_frustum = snapshot;
}

void GrModelSetCamera(HGrModel model) {
    SetCamera(IGrModelFromHandle(model), GrTransformGetCurrent());
}

void GrModelSetCameraArray(unsigned count, const HGrModel models[]) {
    // Fetched once before the loop, so that all the models share the same snapshot.
    CGrCameraSnapshot* snapshot = GrTransformGetCurrent();
    for (unsigned i = 0; i < count; ++i)
        SetCamera(IGrModelFromHandle(models[i]), snapshot);
}

// Sets the first zone only, and a null zone clears it.
static void SetLightZones(unsigned count, const HGrModel models[], CGrLightZone* zone) {
    for (unsigned i = 0; i < count; ++i) {
        CGrModel* ptr = IGrModelFromHandle(models[i]);
        AssertNotQueued(ptr);
        // The new reference comes before the release, so setting the zone a model already has
        // can't free it in between.
        if (zone)
            zone->AddRef();
        ReleaseRef(ptr->m_lightZone);
        ptr->m_lightZone = zone;
    }
}

void GrModelSetLightZone(unsigned count, const HGrModel models[], HGrLightZone zone) {
    // Stays null for a null handle, which clears the zone. A handle that is given must resolve, or
    // the assertion fires.
    CGrLightZone* zonePtr = nullptr;
    if (zone) {
        zonePtr = (CGrLightZone*)HandleGetObject(HandleToRec(zone), HANDLE_KEY_GRLIGHTZONE);
        ASSERT_TEXT(zonePtr, "zonePtr");
    }
    SetLightZones(count, models, zonePtr);
}

void GrModelSetCurrentLightZone(unsigned count, const HGrModel models[]) {
    SetLightZones(count, models, GrLightZoneGetCurrent());
}

// Stores new geometry and recompiles, keeping the world transforms by index;
// every device drops what it kept for the model.
static void ReplaceGeometry(CGrModel* model, unsigned first, unsigned count, CGrIdObject* const geometry[]) {
    AssertNotQueued(model);
    for (unsigned i = 0; i < count; ++i) {
        GrSubmodel& submodel = model->Submodel(first + i);
        geometry[i]->AddRef();  // the old geometry may be the new one
        ReleaseGeometry(&submodel);
        IGrModelSetSubmodelGeometryObject(&submodel, geometry[i]);
        geometry[i]->Release();
    }
    // Compiled once, after the last slot is filled. The groups of all submodels lie one after
    // another in the combiner, so a new group count in one shifts those behind it.
    IGrModelRecompile(model);
    IGrIdRelease(DDI_MODEL, model->GetId());
}

// Replaces the geometry of the first count submodels and leaves the rest alone. Each handle is
// resolved before the first slot changes.
void GrModelSetGeometry(HGrModel model, unsigned count, const HGrGeometry geometry[]) {
    CGrModel* ptr = IGrModelFromHandle(model);
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(geometry, "geoset");
    ASSERT_TEXT(count <= ptr->m_submodel.Count(), "count <= m_submodel.Count()");
    TArray<CGrIdObject*> objects;
    objects.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        objects[i] = ResolveGeometry(geometry[i]);
        ASSERT_TEXT(objects[i], "geometryPtr");
    }
    ReplaceGeometry(ptr, 0, count, objects.Ptr());
}

void GrModelSetSubmodelGeometry(HGrModel model, unsigned index, HGrGeometry geometry) {
    CGrModel* ptr = IGrModelFromHandle(model);
    // Called only for its range check, before the new geometry is looked up.
    ptr->Submodel(index);
    CGrIdObject* geometryPtr = ResolveGeometry(geometry);
    ASSERT_TEXT(geometryPtr, "geometryPtr");
    ReplaceGeometry(ptr, index, 1, &geometryPtr);
}

// The texture-transform sets only grow here, so transforms already stored aren't cut off by a
// material that needs fewer. With 2 entries, a range of 3 asks for 3, while a range of 1 leaves
// the 2. The caller checks the queue and tells the devices.
static void ReplaceMaterial(CGrModel* model, GrSubmodel* submodel, CGrMaterial* material) {
    IGrModelSetSubmodelMaterialObject(submodel, material);
    const unsigned range = IGrMaterialGetTexTransformRange(material);
    if (model->m_texTransform.Count() < range)
        IGrModelSizeTexTransforms(&model->m_texTransform, range);
    if (model->m_texTransform2.Count() < range)
        IGrModelSizeTexTransforms(&model->m_texTransform2, range);
}

void GrModelSetMaterial(HGrModel model, HGrMaterial material) {
    CGrModel* ptr = IGrModelFromHandle(model);
    AssertNotQueued(ptr);
    CGrMaterial* materialPtr = ResolveMaterial(material);
    ASSERT_TEXT(materialPtr, "materialPtr");
    for (unsigned i = ptr->m_submodel.Count(); i-- > 0;)
        ReplaceMaterial(ptr, &ptr->m_submodel[i], materialPtr);
    // Devices drop what they keep under this id once the new materials are in place. No recompile
    // is needed, because the combiner is built from geometry alone.
    IGrIdRelease(DDI_MODEL, ptr->GetId());
}

void GrModelSetSubmodelMaterial(HGrModel model, unsigned index, HGrMaterial material) {
    CGrModel* ptr = IGrModelFromHandle(model);
    AssertNotQueued(ptr);
    GrSubmodel& submodel = ptr->Submodel(index);
    CGrMaterial* materialPtr = ResolveMaterial(material);
    ASSERT_TEXT(materialPtr, "materialPtr");
    ReplaceMaterial(ptr, &submodel, materialPtr);
    IGrIdRelease(DDI_MODEL, ptr->GetId());
}

// Allowed on a queued model, unlike a change of geometry or material. The list's storage must then
// stay where it is, because queued draw records point into it.
void GrModelSetSubmodelConstant(HGrModel model, unsigned index, uint32_t constant, const float value[4]) {
    CGrModel* ptr = IGrModelFromHandle(model);
    GrModelConstants& overrides = ptr->Submodel(index).overrides;
    unsigned at;
    // Only a new constant in a full list forces growth: with 4 of 4 entries used, a fifth takes
    // this path, while a constant that Find locates does not.
    if (ptr->m_renderRefCount && overrides.Count() == overrides.Alloc() && !overrides.Find(constant, &at)) {
        // Growing would move the list that queued draw records point at.
        GrModelConstants grown(overrides);
        // The old list is kept in m_retiredConstants so that its storage outlives the queued
        // draws. The copy takes its place and is free to grow.
        ptr->m_retiredConstants.Add(std::move(overrides));
        overrides = std::move(grown);
    }
    IGrModelSetConstant(&overrides, constant, value);
}

// Returns a borrowed pointer, or null when the submodel has no geometry. The const_cast serves
// only to reach the range check in Submodel; nothing is written.
CGrIdObject* IGrModelGetSubmodelGeometry(const CGrModel* model, unsigned index) {
    const GrSubmodel& submodel = const_cast<CGrModel*>(model)->Submodel(index);
    if (submodel.dynaset)
        return submodel.dynaset;
    if (submodel.geoset)
        return submodel.geoset;
    return submodel.rayGeoset;
}

// The pointer leads into the model's own array, so it must be fetched again after a material
// change, which can resize the set.
const GrMatrix* IGrModelGetTexTransforms(const CGrModel* model, unsigned* count) {
    *count = model->m_texTransform.Count();
    return model->m_texTransform.Ptr();
}

const GrMatrix* IGrModelGetTexTransforms2(const CGrModel* model, unsigned* count) {
    *count = model->m_texTransform2.Count();
    return model->m_texTransform2.Ptr();
}
