// Models: placed, drawable copies of model files. A model file is read once
// into a geometry and a skeleton record that every instance of the file
// shares; an instance is built into a graphics model with its particle
// clouds, cloths, lightning, streaks, lights and ambient sounds, and is held
// through HModel handles (closed with HandleClose; the last reference
// destroys it). A file that cannot be read gives a model that is not loaded
// and draws as a white four-sided cylinder (radius 36, height 72).
//
// World axes: z grows downward, so up is (0, 0, -1). Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmatrix.h"

HANDLE_DECLARE(HModel);
HANDLE_DECLARE(HFile);
HANDLE_DECLARE(HGrGeoset);
HANDLE_DECLARE(HGrTexture);
HANDLE_DECLARE(HGrModel);

const unsigned MODEL_NUM_TEX_BLITIDS = 6;  // replaceable slot textures
const uint32_t MODEL_ATTACH_KEY_MARKER = 0x64B0B3FA;

// Creation flags.
const uint32_t MODEL_CREATE_NO_IMPOSTOR = 0x2;
const uint32_t MODEL_CREATE_NO_AMBIENT_SOUNDS = 0x4;
const uint32_t MODEL_CREATE_HIGH_DETAIL_TEXTURES = 0x80;

// Link flags.
const uint32_t MODEL_LINK_UNLINK_AT_END = 0x1;  // the child must be loaded
const uint32_t MODEL_LINK_OWN_OPACITY = 0x2;
const uint32_t MODEL_LINK_4 = 0x4;
const uint32_t MODEL_LINK_WORLD_SPACE = 0x8;
const uint32_t MODEL_LINK_OWN_SEQUENCES = 0x10;

// fileName: a disk path or an archive pseudo path. Slot textures may be null.
HModel ModelCreate(const wchar_t fileName[], Coord3f position, uint32_t createFlags,
                   const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]);
HModel ModelCreateBasic(const wchar_t fileName[], Coord3f position);
// A skinned model: a private copy of the file's skeleton (never an impostor),
// drawn as the white cylinder until ModelSetGeometry gives it its pieces.
HModel ModelCreateSkinned(const wchar_t skeletonFileName[], Coord3f position, uint32_t createFlags,
                          const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]);
// Its geometry made again of the geometry files made for its skeleton: parts
// of one material become one geoset, seams weld, bones nothing uses go.
// results (or null) receives each file's class flags, 0 for a file left out
// (made for another skeleton, or holding what pieces may not: lights,
// lightning, streaks). A file not loaded yet leaves the model a cylinder.
// Children stay linked at the attach points whose keys remain.
void ModelSetGeometry(HModel model, unsigned count, const wchar_t* const fileNames[], uint32_t results[]);
void ModelSetGeometryByFileId(HModel model, unsigned count, const unsigned fileIds[], uint32_t results[]);

// Queries. A model that is not loaded answers empty results.
bool ModelIsLoaded(HModel model);
bool ModelIsAnimated(HModel model);
void ModelGetFileName(HModel model, unsigned chars, wchar_t fileName[]);
uint32_t ModelGetFlags(HModel model);          // the geometry's class flags
uint32_t ModelGetSkeletonFlags(HModel model);  // the skeleton's class flags
uint32_t ModelGetLinkKey(HModel model);        // the attach point a child links at by default
float ModelGetScaleFactor(HModel model);
void ModelGetBoundsVector(HModel model, unsigned index, float* x, float* y, float* z);
void ModelGetAttachKeys(HModel model, TArray<uint32_t>* keys);
// Every attach point with the key, in file order: its animated position, or
// the model's own position and forward vector before the first animation.
void ModelGetAttachPoints(HModel model, uint32_t key, TArray<Coord3f>* positions, TArray<Coord3f>* directions);
// Kind 2: the one marker attach point and the marker radius; 0 otherwise.
unsigned ModelGetMarkerPoint(HModel model, unsigned kind, Coord3f* point, float* radius);
// The sound files the skeleton names for the event (pointers into the record).
void ModelGetSoundPaths(HModel model, uint32_t event, TArray<const wchar_t*>* paths);

// Collision layers (numbered from 1). The first layer a ray hits: 1 and the
// layer, *distance lowered to the hit; else 0.
unsigned ModelIntersectRay(HModel model, Coord3f origin, Coord3f direction, float radius, float* distance,
                           unsigned* layer);
// The height of the layer under the point: 1 and the z of the hit.
unsigned ModelQueryHeight(HModel model, Coord3f point, unsigned layer, float radius, float* height);
// The layer's triangles near the point in world space as a position-only
// geoset, remade only when they changed (by checksum). 1 when *geoset changed.
// A layer the model lacks holds no triangles.
unsigned ModelGetLayerGeometry(HModel model, Coord3f point, unsigned layer, float radius, HGrGeoset* geoset,
                               uint32_t* checksum, unsigned* changed);

// Links: the child hangs at the parent's first attach point with the key.
void ModelLink(HModel parent, uint32_t key, HModel child, uint32_t linkFlags);
void ModelUnlink(HModel parent, uint32_t key, HModel child);

void ModelSetOpacity(HModel model, unsigned opacity);
// The pace of the instance's animation: each step's time times the rate
// (1 at creation, 0 holds it). INFINITY makes it immediate: its steps keep
// their pace, but a new main sequence replaces the old one at once, without
// the cross-fade.
void ModelSetRate(HModel model, float rate);
// Hints the instance keeps for whoever draws or shows it, with no look of
// their own in the model system: the render flags (props give 3, ghosts 2),
// the debug variant and the group of visibility ids a debug view shows.
void ModelSetRenderFlags(HModel model, uint32_t flags);
uint32_t ModelGetRenderFlags(HModel model);
void ModelSetVariant(HModel model, unsigned value);
unsigned ModelGetVariant(HModel model);
void ModelSetVisIdGroup(HModel model, unsigned group);
unsigned ModelGetVisIdGroup(HModel model);
// 0: the skeleton's own distance.
void ModelSetImpostorDistance(HModel model, float distance);
void ModelSetRenderPass(HModel model, unsigned pass);

// The bloated form of a model file, for reading: an archive file's stream 2,
// made from its stored stream 0 when missing, or a disk path. Null when it
// cannot be opened, with a log line; MODEL_OPEN_QUIET neither bloats nor logs.
const unsigned MODEL_OPEN_QUIET = 0x2;
HFile ModelOpenFile(const wchar_t fileName[], unsigned flags);

// The collision container of a model file (an archive file's stream 11, or a
// disk path), read on demand by the map and props. Null (logged) when absent.
HFile ModelLoadCollisionFile(const wchar_t fileName[], unsigned* error);
struct ModelCollisionShape {
    uint8_t bytes[16];
};
struct ModelCylinder {
    uint32_t index;
    float x, y, z;
};
// Appends what the container holds; the class-flag outs are 0 without them.
// Any out may be null; a null file does nothing.
void ModelLoadCollision(HFile file, uint32_t* skeletonClassFlags, uint32_t* geometryClassFlags,
                        TArray<ModelCollisionShape>* shapes, TArray<ModelCylinder>* cylinders);
// Line-of-sight plane groups: a flag byte and a plane count per group, the planes (a, b, c, d).
void ModelLoadSightPlanes(HFile file, TArray<uint8_t>* flags, TArray<uint32_t>* planeCounts,
                          TArray<float>* planes);

// Once per frame with the frame's elapsed seconds: the model clock and the
// periodic purge of unused file records (every 10 s of model time).
void ModelAdvanceTime(float seconds);
// The wind the particle clouds of every model drift in (units per second).
void ModelSetWind(Coord3f wind);
Coord3f ModelGetWind();

// The frame's drawing: ModelAdvanceTime, then the view point, then
// ModelAnimate for every model to draw, which poses it (and what is linked to
// it) for the elapsed seconds and appends its graphics models to the list;
// the caller renders the list and empties it. Without a list the instance is
// only advanced.
const uint32_t MODEL_ANIMATE_IMPOSTOR_ALONE = 0x1;
const uint32_t MODEL_ANIMATE_FIXED_LOD = 0x2;        // no level-of-detail choice
const uint32_t MODEL_ANIMATE_HIDE_CLOUDS = 0x4;
const uint32_t MODEL_ANIMATE_CHILDREN_ONLY = 0x8;    // the instance's own models are not appended
const uint32_t MODEL_ANIMATE_HIDE_PRIMARY = 0x10;
void ModelAnimate(HModel model, float seconds, TArray<HGrModel>* renderList, uint32_t flags);
// Stops the particle emitters of the model and of everything linked to it; the
// particles live on. The longest life left, in seconds. With mark, the models
// are drawn without their own geometry from then on.
float ModelStopEmitters(HModel model, bool mark);

// Sequences. The main channel loops one sequence over the whole skeleton;
// changing it fades the old one out over 0.2 s. Ids the skeleton lacks go
// through the fallback table, then to the first sequence. Flags: 0x1 start at
// the end, 0x2 switch at once, 0x4 play once, 0x8 frozen, 0x10 keep the time
// when the sequence already plays.
void ModelSeqPlayDefault(HModel model, uint32_t seqId, uint32_t flags);
// The same without the first sequence's stand-in: nothing when neither the id
// nor its fallback is found.
void ModelSeqPlayById(HModel model, uint32_t seqId, uint32_t flags);
void ModelSeqPlayIndex(HModel model, unsigned seqIndex, uint32_t flags);
// Mixes the sequence in for blendTime seconds, ramping its weight up to ratio
// (0 < ratio <= 1) and down again; ignored while a blend runs.
void ModelSeqBlend(HModel model, unsigned seqIndex, float startOffset, float blendTime, float rampIn,
                   float rampOut, float ratio);
// Deformers: the first sequence of the id over the bones of its deformer set,
// with the weight (clamped to 0..1); phase 0..1 sets their time.
void ModelSeqPlay(HModel model, uint32_t seqId, float weight, uint32_t flags);
void ModelSeqSetPhase(HModel model, uint32_t seqId, float phase);
void ModelSeqStop(HModel model, uint32_t seqId);
// The sequences that carry the id: *startIndex the first whose id is not below it.
void ModelSeqFind(HModel model, uint32_t seqId, unsigned* count, unsigned* startIndex);
struct ModelSeqInfo {
    uint32_t id;
    float duration;  // seconds
    float value;
};
// An index past the sequences is logged and reports sequence 0.
void ModelSeqGetInfo(HModel model, unsigned seqIndex, ModelSeqInfo* info);
struct ModelSeqAction {
    uint32_t id;
    float time;  // seconds
};
// Null and 0 for an index past the sequences.
const ModelSeqAction* ModelSeqGetActions(HModel model, unsigned seqIndex, unsigned* count);
void ModelGetSequences(HModel model, TArray<uint32_t>* sequences);
// Once, at start: pairs of {id, fallback id}; 0xFFFFFFFF is no fallback.
void ModelSeqSetFallbacks(unsigned count, const uint32_t pairs[][2]);
// The seconds until the sequences of the channels (a mask) end by themselves,
// at the instance's rate: the longest of them. A play-once channel ends at its
// sequence's end, a blend or a cross-fade when its time is up; a looping or
// frozen channel, an empty one and an instance held at rate 0 never end and
// count 0, as do the loop seam's smoothing and a model without sequences.
const unsigned MODEL_SEQ_CHANNEL_MAIN = 0x1;
const unsigned MODEL_SEQ_CHANNEL_BLEND = 0x2;
const unsigned MODEL_SEQ_CHANNEL_DEFORMERS = 0x4;
float ModelGetSeqTime(HModel model, unsigned channels);

// A value (by key) for the scripts of the sounds the model plays, now and later.
void ModelSetSoundParam(HModel model, uint32_t key, int32_t value);

// Debug overlays drawn with the model: 7 and 8 bound cylinders, 9 a marker
// of a model with lights, 10 its sound events; 0 none.
void ModelSetDebugModel(HModel model, unsigned kind);

// The eye for level of detail and the direction billboard bones face; views
// that draw into a texture push a copy of the view, set their own and pop it.
void ModelSetViewPoint(Coord3f eye, Coord3f direction);
void ModelViewPush();
void ModelViewPop();
// While non-zero every model shows its finest level of detail.
void ModelPushHighDetail(bool on);
// While non-zero models are drawn whole, never as their distant pictures
// (the water's reflection and the finest detail ask it).
void ModelPushReflectionPass(bool on);
bool ModelInReflectionPass();
// A switch for the debug views of the game-master keys; the models
// themselves never read it.
void ModelToggleDebug();
bool ModelGetDebug();

// Placement. forward and up must have unit length (else the defaults
// (0, 1, 0) and (0, 0, -1) stand in, logged); ModelSetPositionForward keeps
// the default up. The matrix form is a plain translation.
void ModelSetPosition(HModel model, Coord3f position, Coord3f forward, Coord3f up);
void ModelSetPositionForward(HModel model, Coord3f position, Coord3f forward);
void ModelSetPositionMatrix(HModel model, Coord3f position);
// The rows of the world transform of a position, forward and up, the rotation scaled.
void ModelMakeTransformRows(Coord3f position, Coord3f forward, Coord3f up, float scale, float row0[4],
                            float row1[4], float row2[4]);
// 0 < scale < 10000; linked children keep their own.
void ModelSetScale(HModel model, float scale);
float ModelGetScale(HModel model);

// Loads a model file of the archive ahead of use (pseudo paths only): its
// bloated stream is read in the background and a model of it is kept, so
// that its records are cached for ModelCreate. True when the model is ready
// or needs no preloading; never bloats. The 32 most recently requested
// completed files are kept. ModelAdvanceTime completes and evicts them.
bool ModelPreload(const wchar_t fileName[]);
void ModelPreloadShutdown();
// The entries held, completed or not.
unsigned ModelPreloadCount();

// The effect tables: A from the archive file id (0 none), B from a path
// (null none) for models loaded from disk paths. At UI start-up.
void ModelSystemInit(unsigned effectFileId, const wchar_t effectPath[]);
// Effect ids 1..255: a model shows up to four, the largest first; adding a
// fifth smaller than all four does nothing.
void ModelAddEffect(HModel model, unsigned id);
void ModelRemoveEffect(HModel model, unsigned id);

// 0 the model's own materials, 1 the mip view (texture levels 1, 2 and the
// rest red, green and blue), 2 the complexity view (flat, white through green
// and yellow to red with the model's part count); 0 for any other mode.
unsigned ModelSetMaterialMode(HModel model, unsigned mode);
// Replaceable textures (slots 0..5): null gives the model file's own.
void ModelSetBlitTexture(HModel model, unsigned slot, HGrTexture texture);
// Duplicates (or null) of the slot's texture and of the second texture the
// model file gives the slot; either out may be null. The slot's texture is
// for drawing into: null when it cannot be modified (a cube texture).
void ModelGetTexture(HModel model, unsigned slot, HGrTexture* texture, HGrTexture* source);
// The model file's own texture of the slot copied again over the model's copy
// (what was drawn into it goes); nothing for a slot that cannot be modified.
void ModelRefreshTexture(HModel model, unsigned slot);
// Parameter vectors 0..3: 0 tints models whose effects ask for it.
void ModelSetParam(HModel model, unsigned index, const float value[4]);
// A slot's texture rectangle: four values that every part of the model hands
// its materials as the slot's constant, "mdlTexRect0" to "mdlTexRect4", and
// for the glow's slot (5) the glow program's colour, "mdlGlowColor"; what a
// material makes of them (a colour to glow in, the ends of a beam) is the
// model file's. Kept through rebuilds; false (zeros) for a slot never set.
void ModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);
bool ModelGetTextureRect(HModel model, unsigned slot, float rect[4]);

// Drawing into a texture: between ModelPushOffscreen(true) and (false) every
// model counts its textures as ready.
void ModelPushOffscreen(bool on);
// Doubled blending of model materials (the pre-game screens and bright maps).
void ModelSetOverbright(bool on);
bool ModelGetOverbright();
// The model texture-quality setting: one value for every model, 0 until set.
void ModelSetTexQuality(unsigned quality);
unsigned ModelGetTexQuality();
// A new 4 x 4 texture of the colour that stands in for a missing texture.
HGrTexture MdlTexCreateDefault(uint32_t flags);

// Option 1 keeps unused file records until the periodic purge even when the
// last model goes (the client sets it at start).
void ModelSystemSetOption(unsigned value);
void ModelSystemShutdown();

// Stored model files (archive stream 0) expanded into the bloated stream (2)
// and the collision container (11); a file of container type 5 also gives
// its UI images (streams 1 and 12). False when a chunk failed to convert (the
// streams are written all the same). With a state pointer a type 5 file takes
// two calls, the images in the second; *state is null once the work is done,
// and the data must stay unchanged until then.
struct MdlBloatState;
bool MdlDecompBloat(unsigned fileId, unsigned bytes, const void* data, MdlBloatState** state = nullptr);
// Streams 1 and 12 of a model from its stored stream; true when it has a UI image.
bool IMdlDecompUnpackUiImpostor(unsigned fileId);
