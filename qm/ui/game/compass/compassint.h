// What the compass's parts share: the square, the world <-> compass mapping
// and each part's record and calls.
#pragma once

#include "qm/ui/game/compass/compassgroups.h"

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/game/compass/compass.h"

const float COMPASS_RANGE = 4500.0f;
const float COMPASS_RADIUS = 0.40625f;
const float COMPASS_RADIUS_SQ = 0.1650390625f;
const float COMPASS_EDGE_RADIUS = 0.375f;
const float COMPASS_SCALE = COMPASS_RADIUS / COMPASS_RANGE;
const float COMPASS_INVERSE_SCALE = COMPASS_RANGE / COMPASS_RADIUS;
const float COMPASS_TILE = 96.0f;
const unsigned COMPASS_RENDER_PASS = 6;

struct CompassVec {
    float x, y;
};
// The compass square in frame coordinates.
struct CompassRect {
    float x0, y0, x1, y1;
};

// --- geometry

CompassRect CompassRectFromSize(float w, float h);
// The size the frame asks for an offered one: the aspect 1 : 1.1.
CompassVec CompassMeasure(float w, float h);
// (u, v) of a world point: its offset from the centre in fractions of the side.
CompassVec CompassOffset(CompassVec centre, CompassVec p);
// A world point in frame coordinates (y0 added), inside the circle of the
// limit or, when limit > 0, pinned to it in the point's direction.
CompassVec CompassToFrame(const CompassRect& rect, CompassVec centre, CompassVec d, CompassVec p, float limit);
bool CompassInRange(CompassVec centre, CompassVec p, float radius);
// A point of the frame back to the world.
CompassVec CompassToWorld(const CompassRect& rect, CompassVec centre, CompassVec d, CompassVec point);
// Inside the map disc (a point of the frame).
bool CompassInDisc(const CompassRect& rect, CompassVec point);
int32_t CompassTile(float world);
float CompassSide(const CompassRect& rect);

// The focus agent's point and the drawing direction, as the render step and
// the canvas take them; false without a focus agent.
bool CompassFocus(CompassVec* centre);
CompassVec CompassDirection();  // (0, 1) when locked north-up
bool CompassIsLocked();

// Flags: the hero agent of flag n (1-based place among the active heroes),
// 0 when there is none; the place of a hero (0 when it is none).
AgentId CompassIntGetHeroAgent(unsigned flag);
unsigned CompassIntGetHeroFlag(AgentId agent);
bool CompassIsFlagSet(unsigned flag);
// Orders flag 0..7 to a point; a flag without its hero orders nothing.
void CompassOrderFlag(unsigned flag, const AgentPoint& point);

// A material of one layer of an archive texture; a model of a dynamic set
// in the frames' pass at the identity (the material goes with it).
HGrMaterial CompassMaterial(unsigned textureFile, uint32_t texFlags, int texOp, uint32_t layerFlags, unsigned sortOrder);
HGrModel CompassDynasetModel(HGrDynaset dynaset, HGrMaterial material);
// A dynamic set emptied (vertices and indices) and its model hidden, or the model shown.
void CompassDynasetShow(HGrDynaset dynaset, HGrModel model, bool shown);
// A model of the frame pass with one textured layer.
HGrModel CompassQuadModel(const float rect[4], unsigned textureFile, uint32_t texFlags, int texOp, uint32_t layerFlags,
                          unsigned sortOrder);
void CompassPlace(HGrModel model, float x, float y, float scale);

// --- flag buttons

const unsigned COMPASS_BUTTONS = 4;
const unsigned COMPASS_BUTTON_CLEAR = 4;  // the clear-all button's sector
const unsigned COMPASS_BUTTON_NONE = 8;
// The sector under a point of a square of side s: 0..3, the clear-all
// button's 4, or 8 outside the ring.
unsigned CompassAiButtonAt(float s, CompassVec point);
bool CompassAiIsAvailable(unsigned flag);
bool CompassAiCanGiveFlags();
bool CompassAiAnySet();
void CompassAiDraw(FrameId frame, float s, unsigned hover, bool clearHover, unsigned placing);
// The buttons' tip: its kind for the hover, and the tip set, kept or
// cleared after each draw (*shownKind the kind shown last).
enum : unsigned {
    COMPASS_TIP_CLEAR,
    COMPASS_TIP_SET,
    COMPASS_TIP_FLAG_ALL,
    COMPASS_TIP_FLAG_ALL_LEADER,
    COMPASS_TIP_HERO_1,  // to 3
    COMPASS_TIP_NONE = 7,
};
unsigned CompassTipKind(unsigned hover, bool clearHover, bool hoveredSet);
void CompassTipUpdate(FrameId frame, float s, unsigned* shownKind, unsigned hover, bool clearHover);
// The tip of the marker under a flag being dragged: the offset from the
// compass's lower left corner (the marker's place, 12 pixels toward the
// screen's middle) and the tip's corner that takes it, by where the
// compass's centre stands in the root frame.
struct CompassMarkerTipPlace {
    CompassVec offset;
    unsigned corner;
};
CompassMarkerTipPlace CompassMarkerTipPlaceFor(CompassVec compassCentre, CompassVec rootSize, CompassVec marker);
// The marker's name as the compass's tip (none without a marker or a name),
// and its place beside the marker.
void CompassMarkerTipShow(FrameId frame, uint32_t markerId);
void CompassMarkerTipMove(FrameId frame, CompassVec marker);
// The image index of a button 0..3 or of the clear-all button (4).
unsigned CompassAiImage(unsigned button, bool hovered, bool set, bool placing, bool available, bool anySet);

// --- markers

struct CompassMarkerEntry {
    uint32_t id;
    bool visible;
    unsigned slot;
    CompassVec position;  // +inf until drawn
};
struct CompassMarkerPage {
    HGrTexture texture;
    HGrDynaset dynaset;
    HGrModel model;
    TArray<uint8_t> vertices;
};
struct CompassMarker {
    CompassRect rect;
    int32_t region[4];  // tiles of the explored field the map covers
    float mapRect[4];
    TArray<CompassMarkerEntry> entries;
    TArray<CompassMarkerPage> pages;
    unsigned nextSlot;
    uint32_t highlight;
};
// The alpha of a marker at distance r (fractions of the side) from the centre.
unsigned CompassMarkerAlpha(float r, bool highlighted);
bool CompassMarkerIsVisible(const CompassMarker& markers, const CharCliMarker& marker);
CompassMarker* CompassMarkerCreate(const CompassRect& rect);
void CompassMarkerDestroy(CompassMarker* markers);
void CompassMarkerAdd(CompassMarker* markers, const CharCliMarker& marker);
void CompassMarkerRecheck(CompassMarker* markers);
void CompassMarkerRender(CompassMarker* markers, CompassVec centre, CompassVec d);
void CompassMarkerAddModels(CompassMarker* markers, FrameId frame);
uint32_t CompassMarkerHitTest(const CompassMarker& markers, CompassVec point, CompassVec* position);
uint32_t CompassMarkerNear(const CompassMarker& markers, CompassVec world);

// --- canvas: flags, pings and strokes

const unsigned COMPASS_PINGS_MAX = 8;
const float COMPASS_PING_SECONDS = 3.0f;
const unsigned COMPASS_KNOT_MS = 25;
const unsigned COMPASS_SEND_MS = 250;
const float COMPASS_KNOT_SECONDS = 5.0f;
const uint32_t COMPASS_PING_RED = 0xFFFF0000;

struct CompassKnot {
    unsigned due;  // ms, 0 at once
    float age;
    CompassVec p;
};
struct CompassStroke {
    int32_t owner;  // 0 own, -1 the path, else the party player word
    int32_t number;
    uint32_t colour;
    TArray<CompassKnot> knots;
};
struct CompassPing {
    float age;
    AgentId agent;
    uint32_t colour;
    HGrModel marker, ring;
    CompassVec p;
    uint32_t ringColour, markerAlpha;  // as drawn last
};
struct CompassCanvas {
    FrameId frame;
    CompassRect rect;
    HGrModel flags[COMPASS_FLAGS];
    bool flagShown[COMPASS_FLAGS];
    CompassVec flagPoints[COMPASS_FLAGS];
    // Where the batches go: the character client's request (the tests' own).
    void (*send)(uint32_t stroke, unsigned knotCount, const int32_t knots[][2]);
    // Where the world's flag goes (null: it is removed): the agent views' (the tests' own).
    void (*worldFlag)(unsigned flag, const AgentPoint* point);
    TArray<int32_t> freeStrokes;  // taken from the end
    int32_t nextStroke;
    int32_t stroke;
    bool drawing;
    unsigned lastKnotTime, lastRender;
    TArray<CompassPing> pings;
    TArray<CompassStroke*> strokes;
    TArray<int32_t> pendingKnots;  // pairs of tiles
    unsigned sendCountdown;
    HGrDynaset strokeGeometry;
    HGrModel strokeModel;
    unsigned visibleKnots;  // drawn last frame
};
CompassCanvas* CompassCanvasCreate(FrameId frame, const CompassRect& rect, unsigned now);
void CompassCanvasDestroy(CompassCanvas* canvas);
void CompassCanvasSetRect(CompassCanvas* canvas, const CompassRect& rect);
void CompassCanvasRender(CompassCanvas* canvas, CompassVec centre, CompassVec d, unsigned now);
void CompassCanvasAddModels(CompassCanvas* canvas, FrameId frame);
// The player's mouse, with the world point under it.
void CompassCanvasBeginStroke(CompassCanvas* canvas, CompassVec world, unsigned now);
void CompassCanvasContinueStroke(CompassCanvas* canvas, CompassVec world, unsigned now);
void CompassCanvasEndStroke(CompassCanvas* canvas, CompassVec world, unsigned now);
void CompassCanvasAddStroke(CompassCanvas* canvas, const CompassStrokeNote& note, unsigned now);
void CompassCanvasAddPing(CompassCanvas* canvas, CompassVec world, uint32_t colour);
void CompassCanvasPingAgent(CompassCanvas* canvas, AgentId agent);
void CompassCanvasShowPath(CompassCanvas* canvas, unsigned count, const float (*points)[4]);
void CompassCanvasShowFlag(CompassCanvas* canvas, AgentId agent, const AgentPoint& point, bool onMarker);
// Flag 0..7, or 8 for every flag set.
void CompassCanvasClearFlag(unsigned flag);
CompassStroke* CompassCanvasFindStroke(CompassCanvas* canvas, int32_t owner, int32_t number);

// --- agents, the selection ring and the player arrow

struct CompassTarget {
    FrameId frame;
    CompassRect rect;
    TArray<AgentId> agents, found;
    TArray<CompassVec> positions;
    HGrDynaset dots;
    HGrModel dotModel, ringModel, arrowModel;
    AgentId selected;
    bool ringShown, arrowShown;
    // The quest target: the challenge, its world point (+inf none), the
    // turning sign and its angle in [0, 2 pi).
    int32_t questId;
    CompassVec questPoint;
    HGrModel questModel;
    float spin;
    bool questShown;
    CompassVec questAt;  // where the sign stands in the frame, as drawn last
};
// The groups agents are drawn in, in order: their filter and style.
CompassTarget* CompassTargetCreate(FrameId frame, const CompassRect& rect);
void CompassTargetDestroy(CompassTarget* target);
void CompassTargetRender(CompassTarget* target, CompassVec centre, CompassVec d, CompassVec camera, float seconds);
void CompassTargetAddModels(CompassTarget* target, FrameId frame);
// The quest target: shown at the point, with the effect frame (child
// COMPASS_QUEST_EFFECT_CHILD of the compass frame) and its sound when asked;
// cleared, its effect frame gone.
void CompassTargetSet(CompassTarget* target, int32_t id, CompassVec point, bool withEffect);
void CompassTargetClear(CompassTarget* target);
int32_t CompassTargetGetId(const CompassTarget* target);

// --- the quest effect: two orange rings turning and swelling for a second

const unsigned COMPASS_QUEST_EFFECT_CHILD = 0;
const float COMPASS_QUEST_EFFECT_SIZE = 65.0f;
// CompassQuestEffectProc is in compass.h: other windows pulse with it too.
// An effect's size (0..1 of its scale) and colour as drawn last, for the tests.
bool CompassQuestEffectGetLook(FrameId frame, float* size, uint32_t* colour);

// The canvas and the targets of a compass frame (null before its first build).
CompassCanvas* CompassIntGetCanvas(FrameId frame);
CompassTarget* CompassIntGetTarget(FrameId frame);

// --- the minimap

struct CompassBand {
    int32_t x0, y0, x1, y1;
    bool operator==(const CompassBand&) const = default;
};

const int32_t COMPASS_MAP_TEXELS = 128;    // the side of the toroidal texture
const int32_t COMPASS_CHUNK_TEXELS = 512;  // the side of a world-map chunk image
// An image as DXT1 blocks of 8 bytes, rows of width / 4 blocks.
struct CompassDxt1 {
    unsigned width, height;  // texels
    TArray<uint8_t> blocks;
};
struct CompassMapChunk {
    int32_t x, y;  // (-1, -1) empty
    CompassDxt1 image;
    unsigned stamp;
};
struct CompassMap {
    CompassRect rect;
    uint8_t texels[COMPASS_MAP_TEXELS / 4 * COMPASS_MAP_TEXELS / 4 * 8];
    bool started;
    float mapRect[4];
    int32_t mapValid[4];  // texels of the map
    int32_t filled[4];    // the texel window held (left, bottom, right, top)
    unsigned stamp;
    unsigned world;
    // Where the map lies in the world map, in texels; without it, the pattern.
    bool hasOrigin;
    int32_t origin[2];
    CompassMapChunk chunks[4];
    // A world-map chunk's image (512 x 512 texels); false where there is none.
    bool (*loadChunk)(unsigned world, int32_t cx, int32_t cy, CompassDxt1* out);
    // The mission's own image (0 none), read by file id on first use.
    uint32_t missionImageFile;
    bool (*loadImage)(uint32_t file, CompassDxt1* out);
    bool missionImageTried;
    CompassDxt1 missionImage;
    CompassDxt1 pattern;
    TArray<CompassBand> bands;  // filled by the last update, in order
    HGrModel disc;
};
// An image file decoded, and converted to DXT1 by the image library where it is not.
bool CompassLoadDxt1(const wchar_t fileName[], CompassDxt1* out);
CompassMap* CompassMapCreate(const CompassRect& rect);
void CompassMapDestroy(CompassMap* map);
// True when the window moved and the texture changed.
bool CompassMapUpdate(CompassMap* map, CompassVec centre);
void CompassMapRender(CompassMap* map, CompassVec centre, CompassVec d);
void CompassMapAddModels(CompassMap* map, FrameId frame);

// --- the face

struct CompassFace {
    CompassRect rect;
    HGrModel face;
};
CompassFace* CompassFaceCreate(const CompassRect& rect);
void CompassFaceDestroy(CompassFace* face);
void CompassFaceRender(CompassFace* face, CompassVec d);
void CompassFaceAddModels(CompassFace* face, FrameId frame);
