// Profiles: sections of keys, each key a list of text values, read from and
// written to UTF-16 '[section]' / 'key=value' files. Files added with
// ProfileLoad are parsed at the profile's next use, in the order added, later
// ones adding to and overriding earlier ones. A profile belongs to one thread
// at a time; close profiles and enumerators with HandleClose.
#pragma once

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HProfile);
HANDLE_DECLARE(HProfSectionEnum);
HANDLE_DECLARE(HProfKeyEnum);

HProfile ProfileCreate();
// Queues the file (a disk path or an archive pseudo path); false when it cannot be opened.
bool ProfileLoad(HProfile profile, const wchar_t path[]);
// Replaces the file's contents with the whole profile; false when it cannot be opened.
bool ProfileSave(HProfile profile, const wchar_t path[]);
// The same for a file the caller opened, in any archive: the profile takes
// over a file opened for reading; a file opened for writing stays the caller's.
void ProfileLoadFile(HProfile profile, HFile file);
bool ProfileSaveFile(HProfile profile, HFile file);

// Value `index` of the key, or `defaultStr` when it is missing or empty. The
// result stays valid until that value is set again or the profile is destroyed.
const wchar_t* ProfileGetString(HProfile profile, const wchar_t section[], const wchar_t key[],
                                const wchar_t defaultStr[], unsigned index = 0);
// The value as a number ("0x" hexadecimal, leading "0" octal); text that is
// not a number is logged and gives the default.
int ProfileGetInt(HProfile profile, const wchar_t section[], const wchar_t key[], int defaultValue,
                  unsigned index = 0);
unsigned ProfileGetUnsigned(HProfile profile, const wchar_t section[], const wchar_t key[],
                            unsigned defaultValue, unsigned index = 0);
float ProfileGetFloat(HProfile profile, const wchar_t section[], const wchar_t key[], float defaultValue,
                      unsigned index = 0);

// Creates the section and the key as needed; lower missing values stay empty.
void ProfileSetString(HProfile profile, const wchar_t section[], const wchar_t key[], const wchar_t value[],
                      unsigned index = 0);
// Stored as an unsigned decimal number: -1 is "4294967295".
void ProfileSetInt(HProfile profile, const wchar_t section[], const wchar_t key[], int value,
                   unsigned index = 0);

// Names in order of creation; Next returns null at the end. An enumerator
// keeps its profile alive; the profile must not change while enumerated.
HProfSectionEnum ProfileSectionEnumCreate(HProfile profile);
const wchar_t* ProfileSectionEnumNext(HProfSectionEnum enumerator);
HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const wchar_t section[]);
const wchar_t* ProfileKeyEnumNext(HProfKeyEnum enumerator);

// Parses text as read from a profile file: it must begin with 0xFEFF and end with a 0.
void ProfileParseText(HProfile profile, const wchar_t text[]);
