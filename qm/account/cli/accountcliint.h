// The template store's records in the account slot of each context.
#pragma once

#include "base/rtl/array.h"
#include "qm/account/cli/accountcli.h"

const unsigned ACCOUNT_TEMPLATE_STATE_NONE = 0;
const unsigned ACCOUNT_TEMPLATE_STATE_SCANNING = 1;
const unsigned ACCOUNT_TEMPLATE_STATE_READY = 2;

struct AccountCliTemplateRecord {
    unsigned type;
    bool live;
    bool read;           // the file was read: error and data hold its outcome
    unsigned readError;
    wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];  // relative to the type's folder, no ".txt"
    union {
        AccountTemplateDataSkill skills;
        AccountTemplateEquipData equipment;
    };
};

struct AccountCliTemplateDir {
    unsigned type;
    bool live;
    wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];
};

// Ids are index + 1 and never given twice in a context: dropped records stay, not live.
struct AccountCliContext {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];  // empty: not yet chosen
    unsigned state[ACCOUNT_TEMPLATE_TYPES];
    TArray<AccountCliTemplateRecord> templates;
    TArray<AccountCliTemplateDir> dirs;
    uint32_t features[ACCOUNT_FEATURES][ACCOUNT_FEATURE_SLOTS] = {};
    uint32_t pvpUnlocks[ACCOUNT_PVP_UNLOCK_WORDS] = {};
    unsigned pvpUnlockCount = 0;
    bool unlocksArrived = false;
    uint32_t skillUnlocks[ACCOUNT_SKILL_UNLOCK_WORDS] = {};
    bool skillUnlocksArrived = false;
};

AccountCliContext* IAccountCliContext();
AccountCliTemplateRecord* IAccountCliFindTemplate(unsigned type, const wchar_t path[]);
// Adds (or finds) the live record of a relative path, and the records of its folders.
unsigned IAccountCliAddTemplate(unsigned type, const wchar_t path[]);
void IAccountCliAddDir(unsigned type, const wchar_t path[]);
// The full file path of a relative path; false when it would not fit.
bool IAccountCliFilePath(unsigned type, const wchar_t path[], wchar_t dst[ACCOUNT_TEMPLATE_PATH_CHARS]);
// Raises a store notification with the value as its parameter. (Kept apart:
// the frame header and the system's header both name FrameRect.)
void IAccountCliBroadcast(unsigned msgId, unsigned value);
