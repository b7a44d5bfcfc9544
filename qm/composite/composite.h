// Character composites: a character put together from its packed appearance
// and the items it wears, and the model that shows it.
//
// Composite ids carry their type in bits 22 and up and an index below; types
// 14 and up are extra items, worn over the body. A character summary keeps an
// item in 16 bits: its short form holds the type in bits 11-15 and the index
// in bits 0-10 (CompositeIdFromShort widens it).
//
// Until the composite data names the geometry of bodies and items, a body is
// the model file of its race and sex (COMPOSITE_BODY_FILE_FIRST on) and an
// item's file is COMPOSITE_ITEM_FILE_FIRST plus its short form; a body file
// that is not there shows the model system's placeholder. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/model/model.h"
#include "qm/guild/cli/guildcli.h"

HANDLE_DECLARE(HCompositePlayer);

const unsigned COMPOSITE_TYPE_SHIFT = 22;
const unsigned COMPOSITE_TYPE_EXTRA_FIRST = 14;
const unsigned COMPOSITE_SHORT_TYPE_SHIFT = 11;
const unsigned COMPOSITE_SLOTS = 9;
const unsigned COMPOSITE_BODY_FILE_FIRST = 0x3e000;  // + race x 2 + sex
const unsigned COMPOSITE_ITEM_FILE_FIRST = 0x3f000;  // + the short form of the id

// The composite data file, once at start-up. Its format is not settled yet:
// the file is opened when the archive holds it and its size logged, and
// nothing of it is used; false when it is not there.
const unsigned COMPOSITE_DATA_FILE_ID = 13290;
bool CompositeDataLoad();

// Composite data: what an id says of itself.
unsigned CompositeDataGetType(uint32_t id);
bool CompositeDataIsExtraType(uint32_t id);
// Whether an id of that type serves a profession (every profession, until the
// data says otherwise).
bool CompositeDataMatches(uint32_t id, unsigned profession, unsigned type);
// The faces and hair styles a race and profession offer new characters
// (types 10-13: faces of sex 1 and 0, hair styles of sex 1 and 0), in their
// order, into *ids; the count. Until the composite data names them, an id is
// its type and the value the choice stores in the packed appearance (faces
// numbered through the races).
const unsigned COMPOSITE_TYPE_FACE_FEMALE = 10;
const unsigned COMPOSITE_TYPE_FACE_MALE = 11;
const unsigned COMPOSITE_TYPE_HAIR_FEMALE = 12;
const unsigned COMPOSITE_TYPE_HAIR_MALE = 13;
unsigned CompositeDataGetIds(unsigned type, unsigned race, unsigned profession, TArray<uint32_t>* ids);
// The full id of a summary's 16-bit item field, and back (an id without a
// short form is an assertion).
uint32_t CompositeIdFromShort(uint32_t shortId);
uint32_t CompositeIdToShort(uint32_t id);
// Appends the archive files the ids need, one per id.
void CompositeCollectFiles(unsigned count, const uint32_t ids[], TArray<uint32_t>* files);
// The body scale of a body-scale slot value (-8..7) as a uniform factor.
float CompositeBodyScale(int bodyScale);

// A player's composite and its model (*model gets a reference the caller
// closes). The kind and flags are kept for the builder.
HCompositePlayer CompositeCreatePlayer(unsigned kind, uint32_t flags, uint32_t appearance, Coord3f position,
                                       HModel* model, float* scale);
// Offers an appearance (null: the controlled player's composite). Non-zero
// when the composite already shows it and keeps serving; the composite never
// changes. *factor (when given) gets the body scale of the offer's body-scale
// slot.
// The composite of a character that is no player's, of its class (or of the
// mode it takes, a class too): until the composite data names the geometry of
// classes, a body of the class record's appearance.
HCompositePlayer CompositeCreateForAgent(AgentId agent, uint32_t classOrMode, Coord3f position, HModel* model,
                                         float* scale);
// The character's appearance as the character client now has it.
void CompositeApplyCharacterData(HCompositePlayer composite, AgentId agent);
unsigned CompositeCompareAppearance(HCompositePlayer composite, uint32_t appearance, float* factor);
uint32_t CompositeGetAppearance(HCompositePlayer composite);
// The slots hold two kinds of id, each placed by its own call. Composite ids:
// one of a type already worn replaces it, otherwise it takes the first free
// slot; one with no free slot is refused with a log line.
void CompositeSetItem(HCompositePlayer composite, uint32_t id, uint32_t color, uint32_t second);
// An item of the item client (0: none) and its dye in an equipment slot below
// COMPOSITE_SLOTS (null: the controlled player's composite). A composite id
// standing in the slot stays when the slot is emptied and moves to the first
// free slot for an item (refused with a log line when there is none).
void CompositeSetSlotItem(HCompositePlayer composite, unsigned slot, uint32_t item, uint32_t dye);
void CompositeClearSlots(HCompositePlayer composite);
// Slot contents of either kind for the builder and its tests; false (zeros)
// for an empty slot.
bool CompositeGetSlotItem(HCompositePlayer composite, unsigned slot, uint32_t* id, uint32_t* color,
                          uint32_t* second);
// The item and dye CompositeSetSlotItem put into the slot; false (zeros) when
// it holds none (empty, or a composite id).
bool CompositeGetSlotEquipment(HCompositePlayer composite, unsigned slot, uint32_t* item, uint32_t* dye);
// Every slot of one composite into another, each entry of its kind.
void CompositeCopyItems(HCompositePlayer to, HCompositePlayer from);
// What a slot's part is to others (null: the controlled player's composite):
// its own model (a weapon's, which streaks and swing sounds ride on) and its
// flags (the sounds of its material). Items build no geometry yet, so a slot
// has no model and no flags.
HModel CompositeGetSlotModel(HCompositePlayer composite, unsigned slot);
uint32_t CompositeGetSlotFlags(HCompositePlayer composite, unsigned slot);
// The model of an item of the item client shown on its own (a dropped item
// whose model is a composite's part): until the composite data names the
// parts, a model of the item's own file; null for an item the item client
// does not know. The caller closes it.
HModel CompositeCreateItemModel(uint32_t item, Coord3f position);
// Team colours: a guild's cape with a team colour id, or the bare id; a
// rebuild shows the composite without either. The builder reads them back
// (the cape's words are zeros when it has none).
void CompositeRebuild(HCompositePlayer composite);
void CompositeSetTeamColor(HCompositePlayer composite, const GuildCliCape& cape, unsigned teamColor);
void CompositeSetTeamColorId(HCompositePlayer composite, unsigned teamColor);
unsigned CompositeGetTeamColor(HCompositePlayer composite, GuildCliCape* cape);
// A cape drawn over a modifiable texture in a team's colour: the texture
// takes the team colour's adjustment and the art of the cape's emblem
// (ConstGuildGetEmblem) is laid over it from its corner at its own size,
// blended by its alpha; an emblem without art draws none.
void CompositeDrawCape(HGrTexture texture, const GuildCliCape& cape, unsigned teamColor);
// User-interface pictures, new textures the caller closes: of a model file by
// its archive file id (the item flags will choose among a composite item's
// parts once the composite data names them), and of an item of the item
// client (an item id of 0 is an assertion). A model without a picture, and an
// item the item client does not know, give the default picture. The dye
// colours are not in the constant tables yet, so a tinted picture shows
// untinted.
HGrTexture CompositeLoadUiTexture(uint32_t geometryFileId, uint32_t itemFlags);
HGrTexture CompositeLoadUiTextureTinted(uint32_t geometryFileId, uint32_t itemFlags, uint32_t color, uint32_t tint);
HGrTexture CompositeLoadItemUiTexture(uint32_t item);
// The loader of a model file's picture is the UI's (UiLoadTexture), which
// stands above: the UI installs it with its icon caches while the program
// initialises its globals. Without it every picture is the default one.
using CompositeUiPictureProc = void (*)(const wchar_t path[], HGrTexture* texture, uint32_t textureFlags,
                                        HGrTexture* mask, uint32_t maskFlags);
void CompositeSetUiPictureProc(CompositeUiPictureProc proc);

// Tabard pictures, width to height 1:2 (64 x 128 larger, 32 x 64 smaller):
// without a cape the whole picture in the team colour of the value; a cape
// shows its background colour, a band of its pattern colour down the middle
// and a square of its emblem colour (the emblem and pattern art are not in
// the tree). Rows run from the top. The texture is new; the caller closes it.
Coord2u CompositeTabardSize(bool larger);
void CompositeTabardPixels(bool larger, const GuildCliCape* cape, unsigned value, uint32_t pixels[]);
HGrTexture CompositeCreateTabardTexture(bool larger, const GuildCliCape* cape, unsigned value);
// A packed guild colour (colour id << 4 | brightness) as opaque 0xAARRGGBB:
// sixteen hues around the colour circle, at sixteen steps of brightness.
uint32_t CompositeGuildColor(uint32_t packed);

// The controlled player's composite (null: none) holds its own reference.
void CompositeSetControlledPlayer(HCompositePlayer composite);
HCompositePlayer CompositeGetControlledPlayer();
// Once per frame: finishes pending builds (items build no geometry yet, so
// there is none).
void CompositeUpdatePending(float seconds);
void CompositeShutdown();
