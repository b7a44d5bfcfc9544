// A map's props: its placed models (buildings, rocks, trees, bridges, gates)
// in a spatial partition, with the collision outlines the path and sight
// builds read. The map core makes one prop set per map (PropsImport of the
// bloated chunk, PropsCreateDefault without one, PropsBloat while expanding a
// stripped map), tells it every frame what the camera sees
// (PropsUpdateVisibility), animates and collects the visible props' models
// (PropsUpdate) and frees it with PropsDestroy. Models are built the first
// time a prop is seen. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/model/model.h"

struct MsProgress;
struct Props;

// Placement flags (the chunk's flag byte).
const uint32_t PROPS_FLAG_NO_MODEL_COLLISION = 0x1;  // its own outline only
const uint32_t PROPS_FLAG_ALWAYS_VISIBLE = 0x2;
const uint32_t PROPS_FLAG_KEEP_ID_FLAG = 0x4;  // an id does not make it immediate
const uint32_t PROPS_FLAG_MODEL_40 = 0x8;
const uint32_t PROPS_FLAG_IMMEDIATE = 0x10;
const uint32_t PROPS_FLAG_CUBE_MAP = 0x20;
const uint32_t PROPS_FLAG_RENDER_TARGET = 0x40;
const uint32_t PROPS_FLAG_NO_SIGHT = 0x80;  // also a debug colour

// One point of a collision outline (24 bytes, as in the chunk).
struct PropsCollisionPoint {
    float x, y, z;
    uint32_t plane;  // 0 a ground obstacle, else a walkable plane, 1-based over the map
    uint32_t flags;  // PROPS_POINT_...; other bits as in the model
    uint16_t portal;      // 1-based over the map, 0 for none
    uint16_t otherPlane;  // beyond the portal, 0 the ground
};
static_assert(sizeof(PropsCollisionPoint) == 24);
const uint32_t PROPS_POINT_LAST = 0x2;    // the outline's last point
const uint32_t PROPS_POINT_PORTAL = 0x4;  // a portal edge starts here

// What the sight build takes of a prop.
struct PropsSightPlacement {
    const wchar_t* modelFileName;
    float position[3];
    float forward[3];
    float up[3];
    float scale;
    uint32_t id;  // 0xFFFFFFFF for none
    int8_t flags;
    unsigned propIndex;
};

// The map's dependency names: model and texture file names by index.
struct PropsNames {
    const wchar_t* const* names;
    unsigned count;
};

// ---------------------------------------------------------------------------
// Creation and destruction. mapRect: x0, y0, x1, y1; at most 255 cells of
// 1536 units across and down.

Props* PropsCreateDefault(const float mapRect[4]);
// Null, with a log line, when the chunk is damaged. With keepCollision the
// collision points, pathable list and portal points are kept for the path build.
Props* PropsImport(unsigned dataBytes, const void* data, const float mapRect[4], const PropsNames& names,
                   bool keepCollision);
// Appends the bloated chunk made from the stripped one, with the props'
// collision outlines read from their models' collision data (a model that
// cannot be read is logged and left out). False, with a log line, when the
// stripped chunk is damaged. progress may be null.
bool PropsBloat(unsigned dataBytes, const void* data, const PropsNames& names, MsProgress* progress,
                TArray<uint8_t>* out);
void PropsDestroy(Props* props);

// The detail level of prop sets made afterwards (0 counts as 1): their view
// distance is min(level x 21504, 36864).
void PropsSetDetail(unsigned level);
// Fading of props that hide the view target; off during cinematics.
void PropsEnableFade(bool on);
// One frame of a fade of something that hides the view target (props and
// ground cover): occluded, it waits out the timer, then fades to 20 %; free,
// it waits half a second, then comes back. True when the opacity changed.
bool PropsFadeStep(float* opacity, float* timer, bool occluded, float seconds);

// ---------------------------------------------------------------------------
// Queries.

unsigned PropsGetCount(const Props* props);
// The prop's model file name.
const wchar_t* PropsGetName(const Props* props, unsigned index);
// A new handle to the prop's model, or null before it is built.
HModel PropsGetModel(const Props* props, unsigned index);
// The prop index of the id, or -1.
int PropsFindById(const Props* props, uint32_t id);
// The height of the prop's surface layer + 1 under the point; false (and 0)
// without a model or a surface there.
bool PropsQueryAltitude(const Props* props, unsigned index, unsigned layer, const float point[3], float limit,
                        float* altitude);

// The kept collision data (PropsImport with keepCollision): the records and
// the portal points ({x, y} pairs) are appended; the pathable list (per plane
// the prop index that owns it, entry 0 unused) is lent.
void PropsGetCollisionShapes(const Props* props, TArray<PropsCollisionPoint>* points, TArray<float>* portalPoints);
const uint16_t* PropsGetPathableList(const Props* props, unsigned* count);
// One record per prop; names are lent for the prop set's life.
void PropsGetSightPlacements(const Props* props, TArray<PropsSightPlacement>* placements);

// ---------------------------------------------------------------------------
// Changes the gadgets make through the map.

struct PropsColor {
    float brightness, contrast, hue, saturation, value;
};
// Colour and variant change the texture of slot 2 (or slot 1) of a built
// prop's model, copied afresh from its file first; a variant wins over a colour.
void PropsSetColor(Props* props, unsigned index, const PropsColor& color);
// The callback changes the prop's texture for the key (key 0: none).
using FPropsVariant = void (*)(HGrTexture texture, uint32_t key, bool secondSlot);
void PropsSetVariant(Props* props, unsigned index, uint32_t key, FPropsVariant callback);
// State 0 holds the prop's model in its pose (its clock stands), any other
// lets it run; kept for a model built later.
void PropsSetAnimation(Props* props, unsigned index, int state);
// The model's sequence by id (first) with play flags (second); kept for a
// model built later.
void PropsPlaySequence(Props* props, unsigned index, int first, int second);
// The model file's own texture of the slot (0..5) copied again over the
// prop's model's copy; nothing before the model is built.
void PropsRefreshTexture(Props* props, unsigned index, unsigned slot);
// Cycles the debug display through its seven modes, each a debug variant of
// the built models by their placement flags (mode 5 shows visibility-id group 2).
void PropsDrawDebug(Props* props);

// ---------------------------------------------------------------------------
// Every frame.

// The environment cube map nearest a point (a new reference), for props with
// PROPS_FLAG_CUBE_MAP: installed by the map core when it starts.
using FPropsCubeMap = HGrTexture (*)(const float point[3]);
void PropsSetCubeMapSource(FPropsCubeMap source);

// The visible props of the main and the reflection pass: those of the
// partition cells within the view distance (or distanceLimit when smaller)
// of the camera whose bits are set in the visibility sets (one bit a cell,
// rows from the north edge), and the always-visible props. Without sets, the
// levels the map publishes for its window (MsVisGetLevel), or where it
// publishes none, every cell.
void PropsUpdateVisibility(Props* props, const float camera[3], const float target[3], float distanceLimit,
                           const uint32_t* mainCells, const uint32_t* reflectionCells);
// Main pass (reflection false): builds the models of newly visible props,
// animates each visible prop once a frame, fades those that hide the target
// and appends their render models to models (and to secondModels, when
// given, for props that draw with the render target). The reflection pass
// animates the reflection list into models.
void PropsUpdate(Props* props, bool reflection, float seconds, int frameStamp, TArray<HGrModel>* models,
                 TArray<HGrModel>* secondModels);

// Rays: origin, unit direction and a distance that a hit shortens.
// The prop's bounding cylinder; false for a distance below 0.1.
bool PropsIntersectBounds(const Props* props, unsigned index, const float origin[3], const float direction[3],
                          float* distance);
// The prop's render models of this frame.
bool PropsIntersectModel(const Props* props, unsigned index, const float origin[3], const float direction[3],
                         float* distance);
// The collision geometry of the visible props: the nearest hit's prop and layer, else 0, 0.
bool PropsIntersectRay(const Props* props, const float origin[3], const float direction[3], float* distance,
                       int* propIndex, unsigned* propLayer);
