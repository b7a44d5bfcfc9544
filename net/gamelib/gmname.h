// Name rules of the game: which names a player may choose per script, the
// e-mail form of account names, and the password length rule. Validators copy
// the input with each rejected character replaced by '#' and report what
// failed as flags.
#pragma once

#include <cstdint>

enum : unsigned {
    NAME_MODE_CHS = 0,  // Simplified Chinese
    NAME_MODE_CHT = 1,  // Traditional Chinese
    NAME_MODE_ENGLISH = 2,
    NAME_MODE_JPN = 3,
    NAME_MODE_KOR = 4,
    NAME_MODES = 5,
};

enum : unsigned {
    NAME_RULE_FLAG_MAXIMUM_CHARS = 0x01,
    NAME_RULE_FLAG_MINIMUM_CHARS = 0x02,
    NAME_RULE_FLAG_NATIVE_CHARS = 0x04,
    NAME_RULE_FLAG_TWO_WORDS = 0x08,
    NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x10,
    NAME_RULE_FLAG_NO_DIGITS = 0x20,
    NAME_RULE_FLAG_NO_SPACES = 0x40,
};

const unsigned NAME_RULE_FLAGS_ENGLISH_FORCE = 0x33;
const unsigned NAME_RULE_FLAGS_CHS_FORCE = 0x73;
const unsigned NAME_RULE_FLAGS_CHT_FORCE = 0x73;
const unsigned NAME_RULE_FLAGS_JPN_FORCE = 0x73;

// Result codes.
const int NAME_RESULT_OK = 0;
const int NAME_RESULT_INCOMPLETE = 27;  // too short, or the pattern is unfinished
const int NAME_RESULT_BAD_CHAR = 28;
const int NAME_RESULT_TOO_LONG = 30;
const int CHAT_RESULT_BAD_TEXT = 138;

// E-mail flags.
const unsigned NAME_EMAIL_NO_DOMAIN_DOT = 0x2;  // "*@*" rather than "*@*.*"
const unsigned NAME_EMAIL_LIST = 0x4;           // also ';' and '\', which counts as '@'

unsigned GmNameGetRules(unsigned mode);
unsigned GmNameGetRulesShort(unsigned mode);
// The modes offered in a territory, in order.
const unsigned* GmNameGetModes(int territory, unsigned* nameModeCount);
const unsigned* GmNameGetModesShort(int territory, unsigned* nameModeCount);
// Length limits of the three kinds of names, in length units.
void GmNameGetLength(unsigned mode, unsigned* cchMin, unsigned* cchMax);
void GmNameGetLengthLong(unsigned mode, unsigned* cchMin, unsigned* cchMax);
void GmNameGetLengthShort(unsigned mode, unsigned* cchMin, unsigned* cchMax);

void GmNameValidate(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                    unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateLong(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                        unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateShort(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                         unsigned* failedRuleFlags, unsigned* vacantEnglishCount);

// In place: white space collapsed and trimmed, words capitalised. 0, or 27
// when fewer than two characters remain.
int GmNameNormalize(wchar_t name[]);

int GmNameValidateEmail(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned flags);
bool GmNameIsEmailChar(wchar_t c, unsigned flags);

bool GamePasswordIsValid(const wchar_t password[]);

// Chat text per territory's scripts (allowAll: every printable character).
// Flags: 0x01 cut short, 0x02 control character, 0x08 script not allowed.
int ChatTextValidate(wchar_t dst[], const wchar_t src[], unsigned maxDstChars, int territory, bool allowAll,
                     unsigned* failureFlags);

// Masks the words of the built-in list with '-' in place; level 1-3 (0 and
// 4 and up leave the text alone).
void ChatFilterApply(wchar_t text[], int level);
