// The character models of the UI's screens (character select and creation,
// the equipment doll): a character composite dressed slot by slot, the weapon
// stance that suits the weapons in hand, and one pair of lights shared by
// every such model while any screen holds a reference. Game thread only.
#pragma once

#include <cstdint>

#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/model/model.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"

const unsigned UI_CHAR_MODEL_SLOTS = COMPOSITE_SLOTS;  // equipment slots; 0 and 1 hold the weapons

// UiCharModelSetItemSlot flags.
const uint32_t UI_CHAR_MODEL_HIDE_SLOT_4 = 0x1;
const uint32_t UI_CHAR_MODEL_NO_BLEND = 0x2;  // the stance starts at once
const uint32_t UI_CHAR_MODEL_HIDE_SLOT_7 = 0x4;
const uint32_t UI_CHAR_MODEL_HIDE_SLOT_8 = 0x8;

// Dresses one slot of the composite (null: the controlled player's) from the
// arrays of item ids and dyes by slot (dyes may be null: no dye); an id the
// item client does not know dresses the slot empty. A two-handed item in slot
// 0 empties slot 1. Dressing a weapon slot starts a stance on the model:
// slot 0 that of its item, slot 1 that of slot 0's item, or of its own while
// slot 0 is empty.
void UiCharModelSetItemSlot(HCompositePlayer composite, HModel model, const ItemId items[UI_CHAR_MODEL_SLOTS],
                            const uint32_t dyes[], unsigned slot, uint32_t flags);
// Starts the stance sequence that suits the weapon's type: the first of its
// stances the model has, else the model's first sequence. Item 0, and an
// item the item client does not know, stand for no weapon.
void UiCharModelPlayStance(HModel model, ItemId item, bool noBlend);

const unsigned UI_CHAR_MODEL_STANCES = 12;
// The stance letters an item type tries in order; a 0 stands for the plain stance.
const char* UiCharModelGetStanceOrder(unsigned itemType);
// The sequence id of a stance letter, or of the plain stance for 0 (and for
// any other character).
uint32_t UiCharModelGetStanceSeqId(char letter);

// The shared light: a zone of two directional lights, made at the first
// reference and closed at the last; applying it needs a reference.
void UiCharModelLightAddRef();
void UiCharModelLightRelease();
void UiCharModelApplyLight(unsigned count, const HGrModel models[]);
// The zone while a reference is held, else null.
HGrLightZone UiCharModelLightGetZone();
