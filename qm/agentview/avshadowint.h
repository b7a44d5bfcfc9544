// What the shadow module's files share, and what its tests read.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/map/mapoverlay.h"
#include "qm/agentview/avshadow.h"

const uint32_t CAPS_RENDER_TARGETS = 0x80000;  // shadow groups need them
const float AV_SHADOW_MAX_RADIUS = 150, AV_SHADOW_MAX_HEIGHT = 200;
const unsigned AV_SHADOW_SHRINK_UPDATES = 500;

class CShadow : public CHandleObject {
public:
    ~CShadow() override;

    float m_extent = 0;  // the projected area's horizontal half size
    float m_height = 0;  // of the projected caster
    float m_largestExtent = 0, m_largestHeight = 0;  // since the last resize
    uint32_t m_updates = 0;                           // extent updates since the last resize
    float m_opacity = 1;
    float m_fadeRate = 0;  // opacity lost a second (negative: gained); 0 no fade
    HMapOverlay m_overlay = nullptr;
    Coord3f m_position = {0, 0, 0};
    float m_key = 0;  // of the proximity sort
    bool m_reset = false;
    int m_group = -1;  // -1 a blob
    int m_textureIndex = -1;
    int m_targetGroup = -1;
    bool m_inProximityTransition = false;
    bool m_priority = false;
    TLink m_projectable;  // may take a texture
};

// A row of the group table of a quality.
struct AvShadowGroupRow {
    unsigned count, width, height;
};

struct AvShadowState {
    bool initialised = false;
    unsigned quality = AV_SHADOW_QUALITY_DEFAULT;
    const AvShadowGroupRow* table = nullptr;
    unsigned rows = 0;
    TArray<HGrTexture> m_texture;            // every group's textures
    TArray<TArray<int>> m_freeIndices;       // a group's free textures, last in first out
    TArray<unsigned> reserve;                // a group's textures kept for shadows to come
    HGrTexture blob = nullptr;
    float elevation = 0, sinE = 0, cosE = 0, cotE = 0;
    float darkness = 0;        // of the frame's sun light
    uint32_t shadowColor = 0;  // the same
    LIST_DECLARE(CShadow, m_projectable) projectable;
    TArray<CShadow*> s_transitionArray;
    TArray<HGrModel> work;
    TArray<CShadow*> sorted;
};
AvShadowState& AvShadowGet();

CShadow* AvShadowFromHandle(HShadow shadow);
// Whether the device can render shadow textures.
bool AvShadowGroupsPossible();

// Groups (avshadowgroup.cpp).
const AvShadowGroupRow* AvShadowTable(unsigned quality, unsigned* rows);
void AvShadowBuildGroups();
void AvShadowCloseGroups();
// The first group with a free texture beyond its reserve: its index, or -1.
int AvShadowTakeFree(int* index);
void AvShadowReturnIndex(CShadow* shadow);
void AvShadowCancelTransition();
// The texture of a group's index, or the blob texture for -1.
HGrTexture AvShadowTexture(int index);
// The nearest shadows get the groups at once, without a fade.
void AvShadowAssignNow(Coord3f centre);

// The work list's models, from the sun, into the shadow's group texture
// through the shared target (avshadowrender.cpp). Without the target nothing
// is drawn; opening it twice keeps the first.
void AvShadowRenderOpen();
void AvShadowRenderClose();
HGrTexture AvShadowRenderTarget();  // null while closed
void AvShadowRender(const CShadow* shadow);
