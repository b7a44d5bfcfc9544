// Impostors: distant models drawn as one textured quad showing a picture of
// the model taken from the side the eye looks from. Pictures are rendered on
// demand into rectangles of shared render-target sheets, eight directions a
// model, shared by every instance of a model that faces the same way (a
// target set); the model and its picture cross-fade over 1.5 s. Game thread only.
#pragma once

#include <cstdint>

#include "engine/gr/grmaterial.h"
#include "engine/model/mdlanim.h"
#include "engine/model/model.h"

struct ModelGeometry;
struct ModelSkeleton;

const unsigned MODEL_IMPOSTOR_ANGLES = 8;
const int32_t IMPOSTOR_FADE_FULL = 150000;  // ticks of a whole cross-fade

// The directions angle k looks from (unit vectors at cos 15 degrees), and
// the octant of a view direction, which angle serves it.
extern const float IMPOSTOR_CAMERA_DIRS[MODEL_IMPOSTOR_ANGLES][2];
unsigned ImpostorOctant(float x, float y);

// The sheets (none without render targets; impostors are then never drawn):
// ImpostorsInit makes 14 of 256 x 256 texels.
void ImpostorsInit();
void ImpostorInitSheets(unsigned count, unsigned width, unsigned height);
void ImpostorsShutdown();
bool ImpostorsEnabled();
// Once a frame before the clock advances: re-renders after a device reset
// and, at most every 0.5 s, evicts the least used pictures when space ran out.
void ImpostorsUpdate(int64_t clock);

unsigned ImpostorCreate(ModelGeometry* geometry, ModelSkeleton* skeleton, Coord3f position, Coord3f forward,
                        Coord3f up, uint32_t createFlag);
void ImpostorDestroy(unsigned impostorId);  // 0: nothing
void ImpostorMove(unsigned impostorId, Coord3f position, Coord3f forward, Coord3f up);
// This frame's state: usable when the picture can be drawn; exists once asked.
bool ImpostorUse(unsigned impostorId, const ModelView& view, float distanceSqMax, int64_t clock, uint32_t flags,
                 bool* exists);
int32_t ImpostorGetFade(unsigned impostorId);  // -1 until first used
HGrModel ImpostorGetModel(unsigned impostorId);
void ImpostorPlace(unsigned impostorId, const float frame[3][4], const float direction[2], float scale);
// The picture's share of opacity; *modelOpacity the model's. True when the picture stands alone.
bool ImpostorFade(unsigned impostorId, float opacity, uint8_t* modelOpacity);

// The instance's side of the animation pass: true when the picture alone
// stands for the model this frame (the model itself is then not drawn).
struct ModelInstance;
bool ModelTryImpostor(ModelInstance* instance, TArray<HGrModel>* list, uint32_t flags);
