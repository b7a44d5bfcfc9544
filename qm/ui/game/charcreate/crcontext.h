// The model of character creation: every choice of the new character (the
// packed appearance of each race, sex and profession, the campaign, the
// colours of the creation slots), the create states, the items the game
// service equips on the temporary character, and the one request to the
// service that may be outstanding. Pages read it and change it only through
// these calls; each change is announced by a creation broadcast (ids from
// 0x20000000, with no data bytes, the value in the parameter). Game thread.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned CREATE_STATES = 6;  // 0 campaign, 1 profession, 2 sex, 3 appearance, 4 body, 5 name
const unsigned CREATE_STATE_NONE = 6;
const unsigned EQUIPMENT_SLOTS = 9;   // creation slots
const unsigned CR_EQUIP_NONE = ~0u;   // a creation slot without equipment slot
const unsigned CR_RACES = 3;
const unsigned CR_SEXES = 2;
const unsigned CR_PROFESSIONS = 11;   // professions 1-10
const unsigned CR_PROFESSION_NONE = 11;
const unsigned CR_COLORS = 8;         // the creation colours
const unsigned CR_PROFESSION_GAP_MS = 50;
const unsigned CR_COLOR_GAP_MS = 500;

// Options.
const uint32_t CR_OPTION_SHOW_HEAD = 0x1;
const uint32_t CR_OPTION_PVP = 0x2;

// Creation broadcasts.
const unsigned CR_MSG_APPEARANCE_CHANGED = 0x20000000;  // property
const unsigned CR_MSG_SEX_CHANGED = 0x20000001;
const unsigned CR_MSG_CHAPTER_CHANGED = 0x20000002;  // campaign
const unsigned CR_MSG_CREATE_ENABLE_CHANGED = 0x20000003;
const unsigned CR_MSG_SLOT_CHANGED = 0x20000004;  // creation slot
const unsigned CR_MSG_OPTIONS_CHANGED = 0x20000005;
const unsigned CR_MSG_PROFESSION_CHANGED = 0x20000006;
const unsigned CR_MSG_STATE_CHANGED = 0x20000008;

// Character-scope flag preferences creation sets.
enum : unsigned {
    CR_PREF_FLAG_A = 13,
    CR_PREF_FLAG_PVP = 14,
    CR_PREF_FLAG_B = 15,
    CR_PREF_FLAG_C = 16,
};

struct CCrContext;

CCrContext* CrContextCreate(FrameId previewFrame);
void CrContextDestroy(CCrContext* context);

// A PvP-only character or not; any state but 0 goes back to 0.
void CrContextSetPvp(CCrContext* context, bool pvp);
void CrContextSetState(CCrContext* context, unsigned state);
void CrContextSetChapter(CCrContext* context, unsigned campaign);  // 1-3
void CrContextSetSex(CCrContext* context, unsigned sex);
// A property with choices (not profession, race or sex) set to a choice index.
void CrContextSetProperty(CCrContext* context, unsigned property, unsigned index);
// A profession asked of the service, sent now or deferred by the throttle.
void CrContextRequestProfession(CCrContext* context, unsigned profession);
// The service confirmed a profession.
void CrContextSetProfession(CCrContext* context, unsigned profession);
void CrContextSetSlotColor(CCrContext* context, unsigned slot, unsigned color);
void CrContextSetOptions(CCrContext* context, uint32_t bits);
void CrContextClearOptions(CCrContext* context, uint32_t bits);
void CrContextSetNameValid(CCrContext* context, bool valid);
// The character exists: no option or colour request goes out any more.
void CrContextSetCreated(CCrContext* context);

uint32_t CrContextGetAppearance(const CCrContext* context);
uint32_t CrContextGetAppearanceForSex(const CCrContext* context, unsigned sex);
uint32_t CrContextGetProperty(const CCrContext* context, unsigned property);
unsigned CrContextGetState(const CCrContext* context);
unsigned CrContextGetChapter(const CCrContext* context);  // 0 none, 1-3
unsigned CrContextGetChapterIndex(const CCrContext* context);
unsigned CrContextGetSex(const CCrContext* context);
unsigned CrContextGetProfession(const CCrContext* context);
bool CrContextIsPvp(const CCrContext* context);
bool CrContextTestOptions(const CCrContext* context, uint32_t bits);
uint32_t CrContextGetSlotItem(const CCrContext* context, unsigned slot);
unsigned CrContextGetSlotColor(const CCrContext* context, unsigned slot);
bool CrContextIsSlotBusy(const CCrContext* context, unsigned slot);  // a colour request queued or awaited
FrameId CrContextGetPreviewFrame(const CCrContext* context);
bool CrContextIsProfessionAllowed(const CCrContext* context, unsigned profession);
bool CrContextCanCreate(const CCrContext* context);

// The service's item notifications, forwarded by the creation frame.
void CrContextItemAdded(CCrContext* context, uint32_t item);
void CrContextItemRemoved(CCrContext* context, uint32_t item);
// Every frame, before rendering: sends what the throttles held back.
void CrContextTick(CCrContext* context);

// The equipment slot of a creation slot, CR_EQUIP_NONE for 7 and 8.
unsigned CrSlotToEquipSlot(unsigned slot);
// The creation colour at an index below CR_COLORS.
unsigned CrColorAt(unsigned index);
// The music value of a profession 1-10.
uint32_t CrProfessionMusic(unsigned profession);

// Choice indices and stored values of an appearance property.
uint32_t CrAppearanceIndexToValue(unsigned property, unsigned index, unsigned race, unsigned sex, unsigned profession);
uint32_t CrAppearanceValueToIndex(unsigned property, uint32_t value, unsigned race, unsigned sex, unsigned profession);
unsigned CrAppearanceGetCount(unsigned race, unsigned sex, unsigned profession, unsigned property);
// A random appearance word within every list's range; 0 when a list is empty.
uint32_t CrContextRandomAppearance(unsigned race, unsigned profession, unsigned sex);
