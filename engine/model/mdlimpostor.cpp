// The impostor manager: sheets, target sets shared by model and facing
// octant, the entries of the instances, and the refresh that keeps the most
// used pictures when the sheets are full.
#include "engine/model/mdlimpostor.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexsheet.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlimpostortest.h"
#include "engine/model/mdlmtlform.h"
#include "engine/model/mdlpriv.h"

// Draws models into small pictures on shared texture sheets and shows them on flat quads in place
// of distant instances. An instance holds an Entry by id, the entry names a shared TargetSet by
// id, and the set holds one Target per viewing octant. ModelTryImpostor drives a draw: ImpostorUse
// moves the fade and renders a picture on demand, then ImpostorPlace and ImpostorFade set up the
// quad. ImpostorsUpdate redraws the pictures for a new device and, when the sheets are full,
// trades little used pictures for wanted ones. All of it shares the one Manager and its sheet
// lists.
const float IMPOSTOR_CAMERA_DIRS[MODEL_IMPOSTOR_ANGLES][2] = {
    {0.892399f, -0.369644f}, {0.369644f, -0.892399f}, {-0.369644f, -0.892399f}, {-0.892399f, -0.369644f},
    {-0.892399f, 0.369644f}, {-0.369644f, 0.892399f}, {0.369644f, 0.892399f},   {0.892399f, 0.369644f},
};

// The index matches IMPOSTOR_CAMERA_DIRS when x, y points from the eye to the model, since each
// camera stands on the opposite side. For example (-0.89, 0.37) has the larger x and a positive y,
// giving 0, and camera 0 stands at (0.89, -0.37). Ties in size go to the first branch. Only signs
// and relative sizes matter, so the direction need not have unit length.
unsigned ImpostorOctant(float x, float y) {
    if (std::fabs(x) <= std::fabs(y))
        return y > 0 ? (x >= 0 ? 2 : 1) : (x >= 0 ? 5 : 6);
    return y > 0 ? (x >= 0 ? 3 : 0) : (x >= 0 ? 4 : 7);
}

namespace {

const unsigned SHEET_COUNT = 14;
const unsigned SHEET_SIZE = 256;
const uint32_t CAPS_RENDER_TARGETS = 0x100000;
const uint32_t CAPS_EFFECT_PASS = 0x8000;
const unsigned STATUS_NOT_AVAILABLE = 0;
const unsigned STATUS_RENDERED = 1;
const int64_t REFRESH_TICKS = 50000;
const float CAMERA_TILT = 0.9659258f;  // cos 15 degrees
const float TARGET_HEIGHT = 76;        // the point the pictures look at, above the model's origin
const float CAMERA_RISE = 129.4f;
const float RECT_INSET = 0.006f;       // keeps filtering inside the rectangle
const unsigned SMALL_RADIUS = 45, SMALL_HEIGHT = 90;
const uint32_t PICTURE_SEQUENCE = 0x8985FC36;
const uint32_t RENDER_FLAGS = 0x36, RENDER_FLAGS_40 = 0x76;
const uint32_t QUAD_FVF = 0x101;
const unsigned QUAD_PASS = 3;
const unsigned PICTURE_EFFECT = 2;

// One picture of a set, seen from one octant. The texture, the material and the status go
// together: AllocTarget brings the texture and status, RenderTarget the material, and
// ReleaseTarget takes all three away.
struct Target {
    Coord3f camera;
    // Clock of the latest counted use; useCount holds only the uses at that clock, and Refresh
    // treats any other clock as no use at all.
    int64_t lastUsed = -1;
    unsigned useCount = 0;
    unsigned width = 0, height = 0;
    HGrMaterial mtl = nullptr;
    HGrTexture renderTarget = nullptr;
    unsigned status = STATUS_NOT_AVAILABLE;
    // Left, top, right and bottom on the sheet as fractions of its size, with rows counted from
    // the top.
    float rect[4] = {};
    int32_t bestFade = 0;
};

// The pictures shared by entries with the same geometry, skeleton, flag and facing octant. It is
// allocated on its own and the manager's array holds only the pointer, so references into it
// survive growth of that array.
struct TargetSet {
    unsigned hash = 0;
    ModelGeometry* geom = nullptr;
    ModelSkeleton* skel = nullptr;
    unsigned octant = 0;
    uint32_t flag = 0;
    bool binaryOnly = false;
    // Entries referring to this set; ReleaseSet deletes the set when it reaches zero.
    unsigned count = 0;
    unsigned id = 0;
    unsigned numAngles = 0;
    // Position and facing of the entry that first made the set. Every picture is drawn with the
    // model there, whichever entry asks for it.
    Coord3f reference = {};
    Coord3f facing = {};
    // Smallest x and y, then largest x and y, measured at nearDistance.
    float bounds[4] = {};
    float nearDistance = 0;
    float farDistance = 0;  // of the farthest corner
    Target targets[MODEL_IMPOSTOR_ANGLES];
    THashLink link;
};

// What one instance owns: its quad, its fade and its reference to a set.
struct Entry {
    HGrModel quad = nullptr;
    // The material last put on the quad, kept for comparison. It must be changed whenever that
    // material is closed, or ImpostorUse could take a new one at the same address for it.
    HGrMaterial mtl = nullptr;
    unsigned numAngles = MODEL_IMPOSTOR_ANGLES;
    uint8_t alpha = 0;
    unsigned targetId = 0;
    Coord3f position = {};
    int64_t lastClock = -1;
    // Clock ticks of fade gained so far, from 0 to IMPOSTOR_FADE_FULL; -1 until the first
    // ImpostorUse.
    int32_t fade = -1;
    float tiltA[4] = {0, 0, 0, 1}, tiltB[4] = {0, 0, 0, 1};
    unsigned index = 0;
};

struct Manager {
    bool enabled = false;
    bool workRequested = false;
    // Only sheets in freeSheets are searched for space. Closing a picture does not move its sheet
    // back, so SheetsToFree has to follow a release before the space can be found.
    TArray<HGrTextureSheet> freeSheets, fullSheets;
    TArray<Entry*> impostors{64};
    TArray<TargetSet*> sets{64};
    THashTable<TargetSet, THashKeyIdent> table{&TargetSet::link};
    TArray<unsigned> freeImpostors, freeSets;
    HGrMaterial dummyMtl = nullptr;
    unsigned renderedTargets = 0;
    int64_t lastRefresh = 0;
    GrDeviceMark device = {0, 0};  // the pictures are drawn on
    unsigned rendersThisInterval = 0;
    unsigned picturesDrawn = 0;
    unsigned sheetWidth = SHEET_SIZE, sheetHeight = SHEET_SIZE;
    TArray<HGrModel> modelArray;
    // Slot 0 of both arrays stays empty, which lets an id of zero mean none.
    Manager() {
        impostors.Add(nullptr);
        sets.Add(nullptr);
    }
};

Manager& M() {
    static Manager* s_manager = new Manager;  // lives to the end: instances may go in exit-time code
    return *s_manager;
}

// The id must belong to a living entry: zero, an id past the end and an emptied slot all fail the
// asserts.
Entry* EntryOf(unsigned id) {
    Manager& m = M();
    ASSERT_TEXT(id, "impostorId");
    ASSERT_TEXT(id < m.impostors.Count(), "impostorId < m_impostors.Count()");
    Entry* e = m.impostors[id];
    ASSERT_TEXT(e && e->index == id, "m_impostors[impostorId]->index == impostorId");
    return e;
}

TargetSet* SetOf(unsigned id) {
    Manager& m = M();
    ASSERT_TEXT(id, "targetId");
    ASSERT_TEXT(id < m.sets.Count(), "targetId < m_targetSetRef.Count()");
    return m.sets[id];
}

bool HasRenderTargets() {
    return (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGETS) != 0;
}

void SheetsToFull() {
    Manager& m = M();
    // Walking from the end keeps the indices still to be visited valid when an element is removed.
    for (unsigned i = m.freeSheets.Count(); i--;) {
        if (GrTextureSheetIsFull(m.freeSheets[i])) {
            m.fullSheets.Add(m.freeSheets[i]);
            m.freeSheets.RemoveAt(i);
        }
    }
}

void SheetsToFree() {
    Manager& m = M();
    for (unsigned i = m.fullSheets.Count(); i--;) {
        if (!GrTextureSheetIsFull(m.fullSheets[i])) {
            m.freeSheets.Add(m.fullSheets[i]);
            m.fullSheets.RemoveAt(i);
        }
    }
}

bool CanFit(unsigned width, unsigned height) {
    for (HGrTextureSheet sheet : M().freeSheets)
        if (GrTextureSheetCanFit(sheet, {width, height}))
            return true;
    return false;
}

}  // namespace

// Without render targets it returns with enabled still false and no sheets. Otherwise the device
// is noted here, so that the next ImpostorsUpdate does not take it for a new one and redraw
// everything.
void ImpostorInitSheets(unsigned count, unsigned width, unsigned height) {
    Manager& m = M();
    ASSERT_TEXT(!m.freeSheets.Count(), "!m_freeSheetCount");
    if (!HasRenderTargets())
        return;
    m.enabled = true;
    m.workRequested = true;
    m.device = GrDeviceGetMark();
    m.sheetWidth = width;
    m.sheetHeight = height;
    for (unsigned i = 0; i < count; ++i) {
        const HGrTextureSheet sheet = GrTextureSheetCreate({width, height});
        m.freeSheets.Add(sheet);
        const HGrTexture texture = GrTextureSheetGetTexture(sheet);
        GrDevicePreloadTextures(nullptr, 1, &texture);
        HandleCloseSafe(HandleToRec(texture));
    }
    const HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int op = GR_TEXOP_LOAD;
    const uint32_t layerFlags = 0x12;
    // Stands in on quads that have no picture at the moment; ReleaseTarget depends on it being
    // there.
    m.dummyMtl = GrMaterialCreate(1, &white, &op, &layerFlags, nullptr, nullptr, 0, GR_SORT_DEFAULT);
    HandleClose(HandleToRec(white));
}

namespace {

// Projects the bound box's corners through the look-at the pictures use:
// the bounds on the nearest corner's depth, which is returned, and the
// farthest corner's depth.
float Bounds(const Coord3f& bound, float distance, float out[4], float* farthest) {
    Coord3f corners[8];
    for (unsigned k = 0; k < 8; ++k)
        corners[k] = {k & 1 ? bound.x : -bound.x, k & 2 ? bound.x : -bound.x, k & 4 ? -bound.z : -bound.y};
    // The world transform serves as scratch space for the look-at; the push and pop leave the
    // caller's matrix as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformLookAt(GR_TRANSFORM_WORLD, {distance * CAMERA_TILT, 0, -TARGET_HEIGHT - CAMERA_RISE},
                      {0, 0, -TARGET_HEIGHT}, {0, 0, -1});
    GrTransformPoints(GR_TRANSFORM_WORLD, false, 8, corners);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    float nearest = INFINITY;
    *farthest = 0;
    for (const Coord3f& c : corners) {
        nearest = std::min(nearest, c.z);
        *farthest = std::max(*farthest, c.z);
    }
    out[0] = out[1] = INFINITY;
    out[2] = out[3] = -INFINITY;
    for (const Coord3f& c : corners) {
        // Scales each corner onto the plane of the nearest one. With a nearest depth of 400, a
        // corner at depth 500 and x 50 lands at x 40.
        const float px = nearest / c.z * c.x, py = nearest / c.z * c.y;
        out[0] = std::min(out[0], px);
        out[1] = std::min(out[1], py);
        out[2] = std::max(out[2], px);
        out[3] = std::max(out[3], py);
    }
    return nearest;
}

// Returns the id of a matching set with one more reference, or of a new set holding one; the
// caller owes a ReleaseSet for either. No picture is drawn here.
unsigned FindOrMakeSet(Coord3f position, ModelGeometry* geom, ModelSkeleton* skel, Coord3f facing, uint32_t flag) {
    Manager& m = M();
    const unsigned octant = ImpostorOctant(facing.x, facing.y);
    const void* key[2] = {geom, skel};
    // The hash covers only the two pointers, so sets differing in octant or flag share it and the
    // lookup has to compare all four.
    const unsigned hash = HashData(key, sizeof(key));
    TargetSet* existing = m.table.FindIf(hash, [&](const TargetSet* s) {
        return s->geom == geom && s->skel == skel && s->flag == flag && s->octant == octant;
    });
    if (existing) {
        ASSERT_TEXT(existing->count, "existing->count");
        ASSERT_TEXT(existing->skel == skel, "existing->skel == skel");
        ++existing->count;
        return existing->id;
    }
    unsigned id;
    if (m.freeSets.Count()) {
        id = m.freeSets.Pop();
    } else {
        id = m.sets.Count();
        m.sets.Add(nullptr);
    }
    TargetSet* set = new TargetSet;
    m.sets[id] = set;
    set->hash = hash;
    set->geom = geom;
    set->skel = skel;
    set->octant = octant;
    set->flag = flag;
    set->count = 1;
    set->id = id;
    set->numAngles = MODEL_IMPOSTOR_ANGLES;
    set->binaryOnly = geom->m_layeredMtls.mtlCount == 0;
    set->reference = position;
    set->facing = facing;
    const Coord3f bound = skel->m_bounds[0];
    const float distance = skel->m_impostorDistance;
    set->nearDistance = Bounds(bound, distance, set->bounds, &set->farDistance);
    const float r = bound.x, h = std::fabs(bound.y - bound.z);
    // Wide or tall models get half the texels along their short side. A radius of 30 with height
    // 80 gives 32 by 32, radius 100 with height 40 gives 64 by 32, radius 20 with height 100 gives
    // 32 by 64, and the rest get 64 by 64.
    unsigned width = 64, height = 64;
    if (r <= SMALL_RADIUS && h <= SMALL_HEIGHT)
        width = height = 32;
    else if (r > 2 * h)
        height = 32;
    else if (h > 4 * r)
        width = 32;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        Target& t = set->targets[k];
        t.width = width;
        t.height = height;
        // The cameras ring the reference position. The table's directions already have the length
        // of CAMERA_TILT, so multiplying by the distance gives the horizontal offset, and the
        // height is set apart.
        t.camera = {position.x + distance * IMPOSTOR_CAMERA_DIRS[k][0],
                    position.y + distance * IMPOSTOR_CAMERA_DIRS[k][1], position.z - TARGET_HEIGHT - CAMERA_RISE};
    }
    m.table.Insert(set, hash);
    return id;
}

// Gives up one picture; the target must hold one. The caller runs SheetsToFree afterwards so that
// the space can be used again.
void ReleaseTarget(TargetSet* set, unsigned angle) {
    Manager& m = M();
    Target& t = set->targets[angle];
    ASSERT(t.renderTarget);
    ASSERT(m.renderedTargets);
    ASSERT(m.dummyMtl);
    // Quads of the set lose their material before it is closed. Those showing another angle are
    // switched too, which costs little: ImpostorUse sees the mismatch and puts the right picture
    // back.
    for (Entry* e : m.impostors) {
        if (e && e->targetId == set->id && e->quad && e->mtl != m.dummyMtl) {
            GrModelSetMaterial(e->quad, m.dummyMtl);
            e->mtl = m.dummyMtl;
        }
    }
    HandleCloseSafe(HandleToRec(t.mtl));
    HandleClose(HandleToRec(t.renderTarget));
    t.mtl = nullptr;
    t.renderTarget = nullptr;
    t.status = STATUS_NOT_AVAILABLE;
    t.useCount = 0;
    --m.renderedTargets;
}

// Drops one reference. The last one frees the pictures and the set, so a caller must copy what it
// still needs from the set beforehand.
void ReleaseSet(unsigned id) {
    Manager& m = M();
    TargetSet* set = SetOf(id);
    ASSERT(set->count);
    if (--set->count)
        return;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k)
        if (set->targets[k].renderTarget)
            ReleaseTarget(set, k);
    SheetsToFree();
    m.table.Unlink(set);
    delete set;
    m.sets[id] = nullptr;
    // The id is up for reuse at once; the next FindOrMakeSet that builds a set may return the same
    // number.
    m.freeSets.Add(id);
}

// Reserves space on the first free sheet that has it and returns false when none does. The status
// already says rendered although nothing is drawn yet, so a RenderTarget call must follow.
bool AllocTarget(TargetSet* set, unsigned angle) {
    Manager& m = M();
    Target& t = set->targets[angle];
    ASSERT(t.status == STATUS_NOT_AVAILABLE);
    for (HGrTextureSheet sheet : m.freeSheets) {
        uint32_t rect[4];
        const HGrTexture texture = GrTextureSheetAlloc(sheet, {t.width, t.height}, rect);
        if (!texture)
            continue;
        // Even indices are horizontal and odd ones vertical. On a 256 by 256 sheet the texels 64,
        // 32, 128, 64 become 0.25, 0.125, 0.5, 0.25.
        for (unsigned i = 0; i < 4; ++i)
            t.rect[i] = (float)rect[i] / (i & 1 ? m.sheetHeight : m.sheetWidth);
        ASSERT_TEXT(!t.renderTarget, "!impostor->renderTarget");
        t.renderTarget = texture;
        t.status = STATUS_RENDERED;
        ++m.renderedTargets;
        // Sheet space has changed, so the next due ImpostorsUpdate has to look at how full the
        // sheets are.
        m.workRequested = true;
        return true;
    }
    return false;
}

void RenderAngle(HModel model, TargetSet* set, unsigned angle) {
    Manager& m = M();
    const Target& t = set->targets[angle];
    m.modelArray.Clear();
    ModelAnimate(model, 0, &m.modelArray, 0);
    ASSERT_TEXT(m.modelArray.Count() > 0, "s_modelArray.Count() > 0");
    GrModelSetCameraArray(m.modelArray.Count(), m.modelArray.Ptr());
    GrDeviceSetRenderTarget(nullptr, t.renderTarget, true);
    GrDevicePushFog(nullptr);
    // Alpha is zero as well, so texels the model does not cover stay transparent when the picture
    // is blended.
    const uint32_t black = 0;
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    const unsigned debugMode = GrDeviceGetDebugMode(nullptr);
    if (debugMode != 1)
        GrDeviceSetDebugMode(nullptr, 0);
    // The viewport counts from the bottom while the rectangle counts from the top, hence the swap:
    // rows 0.125 to 0.25 become 0.75 to 0.875.
    GrDeviceSetViewport(nullptr, {t.rect[0], 1 - t.rect[3], t.rect[2], 1 - t.rect[1]});
    GrDeviceClear(nullptr, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &black);
    auto draw = [&] {
        GrDeviceRender(nullptr, m.modelArray.Count(), m.modelArray.Ptr(), 0);
        GrDeviceFlush(nullptr);
    };
    // With the capability, a model with layered materials is drawn plainly first and then again
    // with the effect, and one without them is drawn with the effect only. The flush inside draw
    // ends the plain pass before the effect is added. Without the capability there is a single
    // plain draw.
    if (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_EFFECT_PASS) {
        if (!set->binaryOnly)
            draw();
        ModelAddEffect(model, PICTURE_EFFECT);
    }
    draw();
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetViewport(nullptr, {0, 0, 1, 1});
    GrDevicePopFog(nullptr);
    GrDeviceSetDebugMode(nullptr, debugMode);
    ++m.rendersThisInterval;
    ++m.picturesDrawn;
}

// The material image of every picture: the sheet through the quad's texture
// transform (its rectangle), modulated by the quad's colour, whose alpha is
// the picture's share of the cross-fade, and blended by alpha over what lies behind.
const TArray<uint8_t>& PictureImage() {
    const uint32_t FILE_OP_BLEND_ALPHA = 6;
    const uint32_t FILE_MODULATE_DIFFUSE = 0x2 | 0x10 | 0x20, FILE_CLAMP = 0x40 | 0x80, FILE_TRANSFORM = 0x400;
    static const TArray<uint8_t> s_image =
        MtlImage(MTL_SORT_CODE_FADING, {{FILE_OP_BLEND_ALPHA, FILE_MODULATE_DIFFUSE | FILE_CLAMP | FILE_TRANSFORM, 0}});
    return s_image;
}

// Draws a picture into space AllocTarget has reserved, using a temporary model posed like the
// set's first entry, then builds the material that shows it. The old material must have been
// closed and cleared before, as the assert near the end demands.
void RenderTarget(TargetSet* set, unsigned angle, uint32_t flag) {
    ASSERT(set->id != 0);
    Target& t = set->targets[angle];
    ASSERT(t.status == STATUS_RENDERED);
    const HModel model = ModelCreateFromRecords(set->geom, set->skel, set->reference,
                                                flag ? RENDER_FLAGS_40 : RENDER_FLAGS, nullptr);
    ModelSetPosition(model, set->reference, set->facing, {0, 0, -1});
    ModelSeqPlayDefault(model, PICTURE_SEQUENCE, 0x2);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // The bounds frame the model at the nearest corner's depth; a projection's
    // distance is its far plane, so the same frustum is taken out to the
    // farthest corner, or the whole model would lie beyond it.
    const float k = set->farDistance / set->nearDistance;
    // With a nearest depth of 400 and a farthest of 600, k is 1.5, so a left edge of -50 at the
    // near corner becomes -75 at the far one: the same angle, reaching deeper.
    GrTransformPerspective(GR_TRANSFORM_PROJECTION,
                           {set->bounds[0] * k, set->bounds[1] * k, set->bounds[2] * k, set->bounds[3] * k},
                           set->farDistance);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, t.camera,
                      {set->reference.x, set->reference.y, set->reference.z - TARGET_HEIGHT}, {0, 0, -1});
    ModelPushOffscreen(true);
    RenderAngle(model, set, angle);
    ModelPushOffscreen(false);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    HandleClose(HandleToRec(model));
    ASSERT_TEXT(!t.mtl, "!m_targetSetRef[targetId]->targets[angle].mtl");
    const TArray<uint8_t>& image = PictureImage();
    const int transform = 0;
    t.mtl = GrMaterialCreateFromData(image.Count(), image.Ptr(), 1, &t.renderTarget, 1, &transform,
                                     GR_MATERIAL_NO_DEPTH_WRITES);
}

// Builds the upright rectangle that stands in for the model. It reads the set's bounds, so
// targetId must be valid first. The size depends on the skeleton alone, which is why the quad can
// stay when ImpostorMove changes sets.
void CreateQuad(Entry* e) {
    Manager& m = M();
    const TargetSet* set = SetOf(e->targetId);
    const Coord3f bound = set->skel->m_bounds[0];
    // The bounds were measured at the nearest corner, but the quad stands at the model's axis,
    // farther from the camera. For a distance of 500 and a near depth of 400 the factor is 483 /
    // 400, about 1.21.
    const float a = set->skel->m_impostorDistance * CAMERA_TILT / set->nearDistance;
    const float x0 = a * set->bounds[0], x1 = a * set->bounds[2];
    const float c = -(bound.y + bound.z) / 2, h = a * (set->bounds[3] - set->bounds[1]) / 2;
    // The first two corners are the upper ones, since up is negative z; they get v 1, and the
    // texture transform in ImpostorUse turns that into the top row of the picture.
    const float vertices[4][5] = {
        {x0, 0, c - h, 1, 1}, {x1, 0, c - h, 0, 1}, {x0, 0, c + h, 1, 0}, {x1, 0, c + h, 0, 0}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    const HGrGeoset geoset = GrGeosetCreate(4, QUAD_FVF, vertices, 6, indices, 0);
    HGrMaterial material = m.dummyMtl;
    HGrTexture white = nullptr;
    if (!material) {
        white = GrTextureCreateSolid(0xFFFFFFFF);
        const int op = GR_TEXOP_LOAD;
        material = GrMaterialCreate(1, &white, &op, nullptr, nullptr, nullptr, 0, GR_SORT_DEFAULT);
    }
    const HGrGeometry geometry = GrGeometry(geoset);
    e->quad = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    e->mtl = material;
    if (white) {
        GrMaterialClose(material);
        HandleClose(HandleToRec(white));
        // The temporary material is closed above, so its address must not be kept for comparison;
        // null makes the next ImpostorUse set the real picture.
        e->mtl = nullptr;
    }
    HandleClose(HandleToRec(geoset));
    GrModelSetRenderPass(e->quad, QUAD_PASS);
    unsigned stream;
    GrModelSetUserTag(e->quad, ExtractArchiveFileId(set->skel->Name(), &stream) | 0xC0000000);
}

// Turns the ground's slope into two unit quaternions about the y axis: tiltA from the sideways
// part of up, tiltB from the part along the facing.
void SetTilt(Entry* e, Coord3f up, Coord3f f) {
    const float ev = up.x * f.y - up.y * f.x, g = up.x * f.x + up.y * f.y;
    // The signed square keeps the direction of the lean and serves as the tangent of half the
    // angle. A sideways part of 0.5, a lean of 30 degrees, gives 0.25 and a turn of about 28.
    // Level ground gives zero, which leaves the quad upright.
    const float e2 = ev * std::fabs(ev), g2 = g * std::fabs(g);
    const float ne = 1 / std::sqrt(1 + e2 * e2), ng = 1 / std::sqrt(1 + g2 * g2);
    if (up.z > 0) {
        const float a[4] = {0, -ne, 0, e2 * ne}, b[4] = {0, -ng, 0, g2 * ng};
        std::copy(a, a + 4, e->tiltA);
        std::copy(b, b + 4, e->tiltB);
    } else {
        const float a[4] = {0, e2 * ne, 0, -ne}, b[4] = {0, g2 * ng, 0, -ng};
        std::copy(a, a + 4, e->tiltA);
        std::copy(b, b + 4, e->tiltB);
    }
}

// A purely vertical forward has no heading, so a fixed one is returned and the division by zero
// avoided.
Coord3f Flatten(Coord3f forward) {
    const float l = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    return l > 0 ? Coord3f{forward.x / l, forward.y / l, 0} : Coord3f{0, 1, 0};
}

// The rotation rows of the normalised blend of two quaternions.
void NlerpToRows(const float q0[4], const float q1[4], float t, float rows[3][4]) {
    float q[4];
    for (unsigned i = 0; i < 4; ++i)
        q[i] = q0[i] + (q1[i] - q0[i]) * t;
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const float x = q[0] / l, y = q[1] / l, z = q[2] / l, w = q[3] / l;
    const float r[3][4] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0}};
    std::copy(&r[0][0], &r[0][0] + 12, &rows[0][0]);
}

// Brings the pictures back on a new device, or shuts everything down if that device cannot render
// to textures.
void DeviceReset() {
    Manager& m = M();
    if (!HasRenderTargets()) {
        ImpostorsShutdown();
        return;
    }
    if (!m.freeSheets.Count() && !m.fullSheets.Count() && m.enabled)
        ImpostorInitSheets(SHEET_COUNT, SHEET_SIZE, SHEET_SIZE);
    // By index: a picture's model may make event models, whose entries add sets.
    for (unsigned i = 0; i < m.sets.Count(); ++i) {
        TargetSet* set = m.sets[i];
        if (!set)
            continue;
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
            Target& t = set->targets[k];
            if (t.status != STATUS_RENDERED)
                continue;
            // The rectangle stays; only the picture is drawn again.
            for (Entry* e : m.impostors)
                if (e && e->mtl == t.mtl)
                    e->mtl = nullptr;
            // Entries have been made to forget this material above, so they pick up its
            // replacement on their next use. The pointer is cleared because RenderTarget insists
            // on an empty one.
            HandleCloseSafe(HandleToRec(t.mtl));
            t.mtl = nullptr;
            RenderTarget(set, k, set->flag);
        }
    }
}

struct Ranked {
    unsigned priority;
    unsigned setId;
    unsigned angle;
};

// Shares out full sheets by use. Every angle of every set is ranked, drawn or not; unused pictures
// at the tail are released first, and then the most used angles without a picture take space from
// the lowest ranked ones that have one.
void Refresh(int64_t clock) {
    Manager& m = M();
    TArray<Ranked> ranked;
    for (TargetSet* set : m.sets) {
        if (!set)
            continue;
        ASSERT_TEXT(set->numAngles == MODEL_IMPOSTOR_ANGLES, "(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES");
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
            const Target& t = set->targets[k];
            // Only uses at exactly this clock count. The update therefore has to run with the
            // clock value that the ImpostorUse calls saw, or all priorities come out zero.
            ranked.Add({t.lastUsed == clock && set->count ? t.useCount : 0, set->id, k});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.priority > b.priority; });
    // One less than the number of pictures held before any release. With 3 pictures and priorities
    // 9, 7, 4, 2, 0, 0, 0, 0, k is 2 and the walk from the end stops at position 3. As 3 is above
    // k, more angles are wanted than could be held, and positions 0 and 1 are then made sure of a
    // picture.
    const int k = (int)m.renderedTargets - 1;
    int pos = (int)ranked.Count() - 1;
    for (; pos > k && !ranked[(unsigned)pos].priority; --pos) {
        TargetSet* set = m.sets[ranked[(unsigned)pos].setId];
        if (set->targets[ranked[(unsigned)pos].angle].renderTarget)
            ReleaseTarget(set, ranked[(unsigned)pos].angle);
    }
    SheetsToFree();
    if (pos <= k || k < 1)
        return;
    int low = pos;  // the rendered targets below the wanted ones give way from the end
    for (int i = 0; i < k && i < low; ++i) {
        TargetSet* want = m.sets[ranked[(unsigned)i].setId];
        const unsigned angle = ranked[(unsigned)i].angle;
        if (!want || want->targets[angle].status == STATUS_RENDERED)
            continue;
        bool placed = false;
        // One victim may not be enough, as its space can be too small or badly placed, so
        // releasing goes on until the picture fits or the candidates run out.
        while (!placed && low > i) {
            TargetSet* victim = m.sets[ranked[(unsigned)low].setId];
            const unsigned va = ranked[(unsigned)low--].angle;
            if (!victim->targets[va].renderTarget)
                continue;
            ReleaseTarget(victim, va);
            SheetsToFree();
            placed = AllocTarget(want, angle);
        }
        if (!placed)
            return;
        RenderTarget(want, angle, want->flag);
        SheetsToFull();
    }
}

}  // namespace

void ImpostorsInit() {
    ImpostorInitSheets(SHEET_COUNT, SHEET_SIZE, SHEET_SIZE);
}

// Frees the device objects but keeps the sets and entries, so ids held by instances stay valid.
// Entries get a new quad when ImpostorUse or ImpostorPlace next needs one.
void ImpostorsShutdown() {
    Manager& m = M();
    for (TargetSet* set : m.sets) {
        if (!set)
            continue;
        for (Target& t : set->targets) {
            HandleCloseSafe(HandleToRec(t.mtl));
            HandleCloseSafe(HandleToRec(t.renderTarget));
            t.mtl = nullptr;
            t.renderTarget = nullptr;
            t.status = STATUS_NOT_AVAILABLE;
        }
    }
    for (Entry* e : m.impostors) {
        if (e && e->quad) {
            GrModelClose(e->quad);
            e->quad = nullptr;
            e->mtl = nullptr;
        }
    }
    for (HGrTextureSheet sheet : m.freeSheets)
        HandleClose(HandleToRec(sheet));
    for (HGrTextureSheet sheet : m.fullSheets)
        HandleClose(HandleToRec(sheet));
    m.freeSheets.Clear();
    m.fullSheets.Clear();
    m.renderedTargets = 0;
    m.enabled = false;
    if (m.dummyMtl)
        GrMaterialClose(m.dummyMtl);
    m.dummyMtl = nullptr;
}

bool ImpostorsEnabled() {
    return M().enabled;
}

// The device check comes before the time limit, so a new device is dealt with on the first call
// that sees it. The sheet work runs at most once per REFRESH_TICKS: after a pass at 100000, a
// clock of 150000 still returns and 150001 goes on.
void ImpostorsUpdate(int64_t clock) {
    Manager& m = M();
    // A device made since holds none of the pictures, whatever its reset
    // count; without a device they wait for the next one.
    const GrDeviceMark device = GrDeviceGetMark();
    if (device.serial && device != m.device) {
        m.device = device;
        DeviceReset();
    }
    if (clock <= m.lastRefresh + REFRESH_TICKS)
        return;
    m.lastRefresh = clock;
    m.rendersThisInterval = 0;
    if (!m.workRequested)
        return;
    SheetsToFull();
    SheetsToFree();
    // 32 by 32 is the smallest picture size, so Refresh runs only when no picture at all would
    // fit.
    if (!CanFit(32, 32))
        Refresh(clock);
    // Cleared after Refresh, because AllocTarget sets it again for the pictures placed there.
    m.workRequested = false;
}

// Returns an id above zero that the caller must hand to ImpostorDestroy. The set has to be found
// before CreateQuad, which reads its bounds. The picture itself waits for the first ImpostorUse
// that needs it.
unsigned ImpostorCreate(ModelGeometry* geometry, ModelSkeleton* skeleton, Coord3f position, Coord3f forward,
                        Coord3f up, uint32_t createFlag) {
    Manager& m = M();
    const Coord3f facing = Flatten(forward);
    unsigned id;
    if (m.freeImpostors.Count()) {
        id = m.freeImpostors.Pop();
    } else {
        id = m.impostors.Count();
        m.impostors.Add(nullptr);
    }
    ASSERT_TEXT(id, "newIndex");
    Entry* e = new Entry;
    m.impostors[id] = e;
    e->index = id;
    e->position = position;
    SetTilt(e, up, facing);
    e->targetId = FindOrMakeSet(position, geometry, skeleton, facing, createFlag);
    CreateQuad(e);
    return id;
}

void ImpostorDestroy(unsigned id) {
    if (!id)
        return;
    Manager& m = M();
    Entry* e = EntryOf(id);
    // The entry is still listed with its quad here, so if this was the last reference,
    // ReleaseTarget can take the picture's material off the quad before closing it.
    ReleaseSet(e->targetId);
    if (e->quad)
        GrModelClose(e->quad);
    delete e;
    m.impostors[id] = nullptr;
    m.freeImpostors.Add(id);
}

void ImpostorMove(unsigned id, Coord3f position, Coord3f forward, Coord3f up) {
    if (!id)
        return;
    Entry* e = EntryOf(id);
    e->position = position;
    const Coord3f facing = Flatten(forward);
    TargetSet* set = SetOf(e->targetId);
    // Within the same octant the pictures still apply, and only the position changes.
    if (ImpostorOctant(facing.x, facing.y) == set->octant)
        return;
    // Copied out first, since releasing the last reference deletes the set.
    ModelGeometry* geom = set->geom;
    ModelSkeleton* skel = set->skel;
    const uint32_t flag = set->flag;
    ReleaseSet(e->targetId);
    e->targetId = FindOrMakeSet(position, geom, skel, facing, flag);
    SetTilt(e, up, forward);
}

// Returns true when the quad is ready to show the picture for this view. Sets *exists once the
// fade is up to date and leaves it alone otherwise, so the caller must start it at false. d2max is
// a squared distance: at or beyond it the picture is wanted.
bool ImpostorUse(unsigned id, const ModelView& view, float d2max, int64_t clock, uint32_t flags, bool* exists) {
    Manager& m = M();
    Entry* e = EntryOf(id);
    TargetSet* set = SetOf(e->targetId);
    const float dx = e->position.x - view.eye.x, dy = e->position.y - view.eye.y, dz = e->position.z - view.eye.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    float inv = dx * dx + dy * dy;
    MathFastInvSqrt(&inv);
    Target& t = set->targets[ImpostorOctant(dx * inv, dy * inv)];
    // A picture without space is not wanted, so the fade runs back towards the model instead of to
    // something that cannot be drawn.
    const bool room = t.status == STATUS_RENDERED || CanFit(t.width, t.height);
    const bool want = d2 >= d2max && room;
    // The first use jumps straight to one end, so an instance that appears far away does not start
    // with a cross-fade.
    if (e->fade == -1) {
        e->lastClock = clock;
        e->fade = want ? IMPOSTOR_FADE_FULL : 0;
    }
    if (!(flags & MODEL_ANIMATE_FIXED_LOD)) {
        const int64_t step = clock - e->lastClock;
        // Fade is counted in clock ticks: from 100, a step of 40 leads to 140 or 60. The sum is
        // taken in 64 bits and then clamped, so a long gap between uses simply ends the fade.
        const int64_t fade = want ? e->fade + step : e->fade - step;
        e->fade = (int32_t)std::clamp<int64_t>(fade, 0, IMPOSTOR_FADE_FULL);
        e->lastClock = clock;
    }
    if ((flags & MODEL_ANIMATE_IMPOSTOR_ALONE) && d2 < d2max)
        return false;
    // Uses are counted even when there is no room; that is how Refresh learns of angles that
    // deserve a picture but have none.
    if (!(flags & MODEL_ANIMATE_FIXED_LOD) && (d2 >= d2max || e->fade)) {
        if (t.lastUsed != clock) {
            t.lastUsed = clock;
            t.useCount = 0;
            t.bestFade = 0;
        }
        ++t.useCount;
        t.bestFade = std::max(t.bestFade, e->fade);
    }
    *exists = true;
    if (t.status != STATUS_RENDERED && !room)
        return false;
    if (!e->quad)
        CreateQuad(e);
    if (t.status != STATUS_RENDERED) {
        if (!AllocTarget(set, (unsigned)(&t - set->targets)))
            return false;
        // The picture is drawn on the spot, inside the use. An instance with a fade of zero can
        // get here too, so its picture may be ready before the fade begins.
        RenderTarget(set, (unsigned)(&t - set->targets), set->flag);
    }
    ASSERT_TEXT(t.mtl, "mtl");
    // The texture transform depends only on the picture's rectangle, so it needs setting only when
    // the material changes.
    if (t.mtl != e->mtl) {
        GrModelSetSubmodelMaterial(e->quad, 0, t.mtl);
        e->mtl = t.mtl;
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // On a 256 texel sheet the inset is about 1.5 texels a side. The rectangle 0.25, 0.125,
        // 0.5, 0.25 shrinks to 0.256, 0.131, 0.494, 0.244; v 0 then maps to 0.244 and v 1 to
        // 0.131.
        const float left = t.rect[0] + RECT_INSET, top = t.rect[1] + RECT_INSET;
        const float right = t.rect[2] - RECT_INSET, bottom = t.rect[3] - RECT_INSET;
        // The quad's v runs up its height; the sheet's rows run down from its top.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {left, bottom, 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE, {right - left, -(bottom - top), 1});
        GrModelSetTextureTransform(e->quad, 0);
    }
    (void)m;
    return true;
}

int32_t ImpostorGetFade(unsigned id) {
    return EntryOf(id)->fade;
}

HGrModel ImpostorGetModel(unsigned id) {
    return EntryOf(id)->quad;
}

// Sets the quad's world transform from the caller's axes, the entry's position, the ground tilt
// and the scale. The world transform is overwritten and not restored.
void ImpostorPlace(unsigned id, const float frame[3][4], const float direction[2], float scale) {
    Entry* e = EntryOf(id);
    const float p[3] = {e->position.x, e->position.y, e->position.z};
    float rows[3][4];
    for (unsigned r = 0; r < 3; ++r) {
        std::copy(frame[r], frame[r] + 3, rows[r]);
        rows[r][3] = p[r];
    }
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    float a[4] = {e->tiltA[0], e->tiltA[1], e->tiltA[2], e->tiltA[3]};
    if (direction[1] > 0)
        a[1] = -a[1];
    float tilt[3][4];
    // For a unit direction the squared y lies between 0 and 1 and serves as the weight: looking
    // along x gives tiltB, along y gives tiltA, and (0.6, 0.8) takes 0.64 of tiltA.
    NlerpToRows(e->tiltB, a, direction[1] * direction[1], tilt);
    GrTransformMultiply(GR_TRANSFORM_WORLD, tilt[0], tilt[1], tilt[2]);
    if (scale != 1)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    if (!e->quad)
        CreateQuad(e);
    GrModelSetWorldTransform(e->quad, 0);
}

// Splits the opacity between quad and model and returns true once the quad carries all of it. The
// model gets the remainder, so rounding loses nothing: 255 at half fade gives 127 to the quad and
// 128 to the model. It needs an earlier ImpostorUse, as the fade is -1 before that.
bool ImpostorFade(unsigned id, float opacity, uint8_t* modelOpacity) {
    Entry* e = EntryOf(id);
    const float w = (float)e->fade / IMPOSTOR_FADE_FULL;
    const uint8_t alpha = (uint8_t)(opacity * w);
    *modelOpacity = (uint8_t)(opacity - alpha);
    if (alpha != e->alpha) {
        e->alpha = alpha;
        GrModelSetSubmodelColor(e->quad, 0, (uint32_t)alpha << 24 | 0xFFFFFF);
    }
    return e->fade >= IMPOSTOR_FADE_FULL;
}

// The handles returned still belong to the target; they hold good only until the picture is
// released or redrawn.
ImpostorTargetInfo ImpostorGetTarget(unsigned id, unsigned angle) {
    const Entry* e = EntryOf(id);
    const Target& t = SetOf(e->targetId)->targets[angle];
    return {e->targetId, t.width, t.height, t.status == STATUS_RENDERED, {t.rect[0], t.rect[1], t.rect[2], t.rect[3]},
            t.mtl, t.renderTarget};
}

unsigned ImpostorRenderedCount() {
    return M().renderedTargets;
}

unsigned ImpostorPicturesDrawn() {
    return M().picturesDrawn;
}

// True means the picture replaces the model entirely. False means the model must be drawn,
// possibly together with a quad already added to the list while the two cross-fade. The instance
// must have an impostor, as id zero fails in EntryOf.
bool ModelTryImpostor(ModelInstance* inst, TArray<HGrModel>* list, uint32_t flags) {
    const ModelView& view = ModelViewTop();
    float dir[2] = {inst->m_position.x - view.eye.x, inst->m_position.y - view.eye.y};
    float inv = dir[0] * dir[0] + dir[1] * dir[1];
    MathFastInvSqrt(&inv);
    dir[0] *= inv;
    dir[1] *= inv;
    bool exists = false;
    const bool usable =
        ImpostorUse(inst->m_impostor, view, inst->m_impostorDistSq, ModelGetClock(), flags, &exists);
    // No share of the picture is left, so the model gets back the full opacity that an earlier
    // cross-fade may have lowered.
    if (exists && ImpostorGetFade(inst->m_impostor) == 0) {
        if (inst->m_appliedOpacity != inst->m_requestedOpacity)
            ModelApplyOpacity(inst, inst->m_requestedOpacity, false);
        return false;
    }
    if (!usable || !((inst->m_flags2 & MODEL_FLAG2_READY) || ModelMaterialsReady(inst)))
        return false;
    // Without a list only the answer is wanted, but ImpostorUse has already moved the fade and
    // counted the use.
    if (!list)
        return true;
    const HGrModel quad = ImpostorGetModel(inst->m_impostor);
    ASSERT_TEXT(quad, "impostor");
    list->Add(quad);
    ImpostorPlace(inst->m_impostor, view.facing, dir, inst->m_scale);
    // The picture stands alone whatever the fade says, so no opacity is split.
    if (flags & MODEL_ANIMATE_IMPOSTOR_ALONE)
        return true;
    uint8_t modelOpacity;
    if (ImpostorFade(inst->m_impostor, inst->m_requestedOpacity, &modelOpacity))
        return true;
    ModelApplyOpacity(inst, modelOpacity, false);
    return false;
}
