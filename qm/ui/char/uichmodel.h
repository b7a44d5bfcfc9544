// The animated character of a slot of the pre-game scene: a player composite
// built from a packed appearance, its model, an optional linked model, an idle
// sequence started at a random phase and a fade. Shared by counted
// references: every owner adds one and releases it, the last release deletes
// the object. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/model/model.h"
#include "qm/composite/composite.h"

class UiCharModel;

const unsigned UI_CHAR_MODEL_SEQ_LISTS = 7;
const unsigned UI_CHAR_MODEL_ITEM_VALUES = 9;
const uint32_t UI_CHAR_MODEL_IDLE_SEQ = 0x8985fc38;  // the idle sequence id of list 1
const unsigned UI_CHAR_MODEL_VIS_HIDDEN = 4;         // the visibility id a slot's model never shows

UiCharModel* UiCharModelCreate();
void UiCharModelAddRef(UiCharModel* model);
void UiCharModelRelease(UiCharModel* model);
int UiCharModelGetRefCount(const UiCharModel* model);

// Applies an appearance; a composite that already shows it keeps serving and
// its result (non-zero) is returned, otherwise a new composite and model are
// built (0).
unsigned UiCharModelSetAppearance(UiCharModel* model, uint32_t appearance);
uint32_t UiCharModelGetAppearance(const UiCharModel* model);
// Makes this model's composite the controlled player's and remembers the model.
void UiCharModelSetControlled(UiCharModel* model);
void UiCharModelSetPosition(UiCharModel* model, Coord3f position, Coord3f forward);
void UiCharModelSetSequences(UiCharModel* model, unsigned list, unsigned count, const uint32_t seqIds[]);
void UiCharModelRestartPhase(UiCharModel* model);
void UiCharModelSetOpacityTarget(UiCharModel* model, float target);
void UiCharModelSetItem(UiCharModel* model, uint32_t compositeId, uint32_t color, uint32_t third);
void UiCharModelClearItems(UiCharModel* model);
// Dresses the model in the starter equipment of the chapter and its primary
// profession; a colour that is no dye colour takes one of them at random.
void UiCharModelSetStarter(UiCharModel* model, unsigned chapter, uint32_t color);
// Loads a model file and links it to the character; a file that does not
// load is not linked.
void UiCharModelLink(UiCharModel* model, unsigned fileId);
void UiCharModelSetItemValue(UiCharModel* model, uint32_t value, unsigned index);
void UiCharModelUpdateVisibility(UiCharModel* model);
// Fades, animates and keeps the render models (appended to the list when given);
// they belong to the character's models.
void UiCharModelAnimate(UiCharModel* model, float seconds, TArray<HGrModel>* models);
void UiCharModelAppendModels(UiCharModel* model, TArray<HGrModel>* models);
void UiCharModelGetAttachPoints(UiCharModel* model, uint32_t key, TArray<Coord3f>* positions,
                                TArray<Coord3f>* directions);
// The heights of the character at the smallest and largest body scale (0, 0
// without a composite, a loaded model or render models), and its own height.
void UiCharModelGetSize(UiCharModel* model, float out[2], float* height);
float UiCharModelGetScale(UiCharModel* model);

// For the scene and tests.
HCompositePlayer UiCharModelGetComposite(const UiCharModel* model);
HModel UiCharModelGetModel(const UiCharModel* model);
HModel UiCharModelGetLinked(const UiCharModel* model);
float UiCharModelGetOpacity(const UiCharModel* model);
float UiCharModelGetTime(const UiCharModel* model);
float UiCharModelGetDuration(const UiCharModel* model);
unsigned UiCharModelGetSequenceIndex(const UiCharModel* model);
unsigned UiCharModelGetRenderCount(const UiCharModel* model);
UiCharModel* UiCharModelGetControlled();
