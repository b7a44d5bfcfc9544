// The local template store: the templates of each type found in its folder,
// saved, renamed and deleted there, and read once when first asked. Names come
// from the player and from chat links and become file paths, so they are
// sanitised, bounded, and never lead out of the type's folder.
#pragma once

#include <cstdint>

#include "base/rtl/ospath.h"
#include "qm/account/accttemplate.h"

const unsigned ACCOUNT_TEMPLATE_STORE_LOCAL = 0;  // the only store

// Results of reads and changes.
const unsigned ACCOUNT_TEMPLATE_ERROR_INVALID_CODE = 0;
const unsigned ACCOUNT_TEMPLATE_ERROR_NAME = 1;  // nothing left of the name, or a reserved one
const unsigned ACCOUNT_TEMPLATE_ERROR_FILE = 2;
const unsigned ACCOUNT_TEMPLATE_SUCCESS = 3;

// Broadcast with no bytes: the parameter is the template id (the type for READY).
const unsigned UI_MSG_ACCOUNT_TEMPLATE_ADDED = 0x10000002;
const unsigned UI_MSG_ACCOUNT_TEMPLATE_REMOVED = 0x10000003;
const unsigned UI_MSG_ACCOUNT_TEMPLATE_READY = 0x10000004;
const unsigned UI_MSG_ACCOUNT_TEMPLATE_CHANGED = 0x10000005;

// A folder path, a name and their parts are bounded: folder, "\", the
// relative path and ".txt" fit the system's path limit.
const unsigned ACCOUNT_TEMPLATE_PATH_CHARS = PATH_MAX_CHARS;

// The folder the types' folders lie in: by default "Templates" in the user
// data folder. Setting it drops every record (the program tests and the unit
// tests use a folder of their own).
void AccountCliTemplateSetFolder(const wchar_t folder[]);
// The full folder of a type on disk.
void AccountCliTemplateGetDisplayName(unsigned type, unsigned store, wchar_t dst[ACCOUNT_TEMPLATE_PATH_CHARS]);

// The folder's name path made safe: "\" separates folders; in each part the
// characters below 32 and . * : / < > | " ? are dropped, then leading and
// trailing blanks; empty parts vanish. False (empty result) when no name is
// left, a part is a reserved device name, or the result does not fit dstChars.
bool AccountCliTemplateSanitiseName(const wchar_t name[], wchar_t dst[], unsigned dstChars);

// Scans the type's folder (its sub-folders and their ".txt" files) once and
// broadcasts READY; later calls do nothing until a reload.
void AccountCliTemplateRequest(unsigned type);
bool AccountCliTemplateIsReady(unsigned type);
// Drops the type's records (REMOVED for each) and forgets the scan.
void AccountCliTemplateReload(unsigned type);

// Iterators over the folders and templates directly inside the folder whose
// relative path is filter ("" the type's folder): pass 0, then the last id;
// false at the end.
bool AccountCliTemplateFindDir(unsigned type, const wchar_t filter[], unsigned* dirId);
bool AccountCliTemplateFindDirEx(unsigned type, const wchar_t filter[], unsigned* templateId);
const wchar_t* AccountCliTemplateGetDirName(unsigned dirId);  // the whole relative path; null when unknown

// Of a live template id (asserted).
const wchar_t* AccountCliTemplateGetName(unsigned templateId);  // after the last "\"
const wchar_t* AccountCliTemplateGetPath(unsigned templateId);  // relative, without ".txt"
unsigned AccountCliTemplateQueryType(unsigned templateId);
unsigned AccountCliTemplateQueryStore(unsigned templateId);
bool AccountCliTemplateExists(unsigned templateId);

// Read from the file once and kept. The error receives SUCCESS, FILE when the
// file cannot be read or is not of the asked type, INVALID_CODE when its code
// is damaged; the data is zero on failure.
bool AccountCliTemplateGetSkills(unsigned templateId, AccountTemplateDataSkill* data, unsigned* error);
bool AccountCliTemplateGetEquipment(unsigned templateId, AccountTemplateEquipData* data, unsigned* error);

// Save under the sanitised name path (folders made, a file of that name
// overwritten): the template id, 0 on failure. CHANGED when the name was
// known, ADDED when new.
unsigned AccountCliTemplateSaveSkills(unsigned store, const wchar_t namePath[], const AccountTemplateDataSkill& data,
                                      unsigned* error);
unsigned AccountCliTemplateSaveEquipment(unsigned store, const wchar_t namePath[],
                                         const AccountTemplateEquipData& data, unsigned* error);
// Saves the data under the new name without overwriting (FILE when taken),
// then deletes the old template: the new id, 0 on failure.
unsigned AccountCliTemplateRename(unsigned templateId, const wchar_t newNamePath[], unsigned* error);
// Deletes the file and the record (REMOVED); FILE and the record stays when
// the file cannot be deleted.
bool AccountCliTemplateDelete(unsigned templateId, unsigned* error);

// Whether the text is a template code, and its type (ACCOUNT_TEMPLATE_TYPES: none).
unsigned AccountCliTemplateImportCode(const wchar_t code[]);

// The account's features, as the game server tells them: each a count and
// the uses of it spent. A feature past ACCOUNT_FEATURES or a slot past the
// two is refused with a log line; a change broadcasts
// UI_MSG_ACCOUNT_FEATURE {feature, slot, value}.
const unsigned ACCOUNT_FEATURES = 132;
const unsigned ACCOUNT_FEATURE_SLOT_COUNT = 0, ACCOUNT_FEATURE_SLOT_USED = 1, ACCOUNT_FEATURE_SLOTS = 2;
const unsigned UI_MSG_ACCOUNT_FEATURE = 0x10000001;
bool AccountCliFeatureSet(unsigned feature, unsigned slot, uint32_t value);
// 0 for a feature out of range.
uint32_t AccountCliGetFeatureCount(unsigned feature);
// The uses left: the count less the used, not below 0.
uint32_t AccountCliGetFeatureAvailable(unsigned feature);
// Forgets them all (the account is left), without broadcasts.
void AccountCliFeatureClear();

// The account's PvP upgrade unlocks, as the game server tells them: bit n %
// 32 of word n / 32 for unlock n. More words than the unlocks need are
// refused with a log line; fewer leave the rest locked. Each arrival (also an
// unchanged one) broadcasts UI_MSG_ACCOUNT_UNLOCKS_ARRIVED without bytes.
const unsigned ACCOUNT_PVP_UNLOCK_WORDS = 13;  // 390 unlocks
const unsigned UI_MSG_ACCOUNT_UNLOCKS_ARRIVED = 0x100000fa;
bool AccountCliSetPvpUnlocks(unsigned count, const uint32_t words[]);
// The words told (count 0 before any).
const uint32_t* AccountCliGetPvpUnlocks(unsigned* count);
bool AccountCliUnlocksArrived();
// Forgets them (the account is left), without broadcasts.
void AccountCliPvpUnlocksClear();

// The account's skill unlocks, as the game server tells them: bit n % 32 of
// word n / 32 for skill n. More words than the skills need are refused with
// a log line; fewer leave the rest locked. Each arrival broadcasts
// UI_MSG_ACCOUNT_SKILL_UNLOCKS without bytes.
const unsigned ACCOUNT_SKILL_UNLOCK_WORDS = 107;  // the skills' ids, 3,424 bits
const unsigned UI_MSG_ACCOUNT_SKILL_UNLOCKS = 0x100000c2;
bool AccountCliSetSkillUnlocks(unsigned count, const uint32_t words[]);
// The bits (ACCOUNT_SKILL_UNLOCK_WORDS words), or null before any arrived.
const uint32_t* AccountCliGetSkillUnlocks();
bool AccountCliIsSkillUnlocked(unsigned skill);
// Forgets them, without broadcasts.
void AccountCliSkillUnlocksClear();
