// The profile's records, shared by its model, parser and writer.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/services/profile.h"

struct HFileTag;

struct ProfileKey : THashKeyStr {
    THashLink m_link;
    TArray<wchar_t*> m_values{64};  // owned; null where a higher index was set first
    ~ProfileKey();
};

struct ProfileSection : THashKeyStr {
    THashLink m_link;
    HASHTABLE_DECLARE(ProfileKey, THashKeyStr, m_link) m_keys;
    ProfileSection();
    ~ProfileSection();
};

class CProfile : public CHandleObject {
public:
    CProfile();
    ~CProfile() override;

    ProfileSection* FindSection(const wchar_t name[]) const;
    ProfileKey* FindKey(const wchar_t section[], const wchar_t key[]) const;
    // Finds or creates the section and, when named, the key; stores a copy
    // of the value, when given, at `index`.
    void SetValue(const wchar_t section[], const wchar_t key[], const wchar_t value[], unsigned index);
    // Parses the queued files, in the order added.
    void ParsePending();

    HASHTABLE_DECLARE(ProfileSection, THashKeyStr, m_link) m_sections;
    TArray<HFileTag*> m_pending{64};
};

// The profile behind a handle, with its queued files parsed.
CProfile* ProfileFromHandle(HProfile profile);

// Adds the text's sections, keys and values to the profile.
void ProfileParseInto(CProfile* profile, const wchar_t text[]);

// The whole profile as file text: the byte-order mark, no terminator.
void ProfileWriteText(const CProfile& profile, TArray<wchar_t>* text);
