// Profiles: the model, its getters and setters, files and enumerators.
#include "base/services/profile.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profileint.h"

namespace {

const char PROFILE_TYPE[] = "HProfile";
const char SECTION_ENUM_TYPE[] = "HProfSectionEnum";
const char KEY_ENUM_TYPE[] = "HProfKeyEnum";

const unsigned PROFILE_SLOTS = 8;
const unsigned PROFILE_SLOT_LIMIT = 1024;

// The handle types share key 0, so the type name tells them apart.
CHandleObject* ObjectOf(HandleRec* rec, const char type[], const char name[]) {
    ASSERT_TEXT(rec, name);
    CHandleObject* object = HandleGetObject(rec, 0);
    ASSERT_TEXT(rec->typeName == type, name);
    return object;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

ProfileKey::~ProfileKey() {
    for (wchar_t* value : m_values)
        ExeHeapFree(value);
}

ProfileSection::ProfileSection() {
    m_keys.SetSlotLimit(PROFILE_SLOT_LIMIT);
}

ProfileSection::~ProfileSection() {
    while (ProfileKey* key = m_keys.Head()) {
        m_keys.Unlink(key);
        delete key;
    }
}

CProfile::CProfile() {
    m_sections.SetSlotLimit(PROFILE_SLOT_LIMIT);
    static_assert(PROFILE_SLOTS == HASH_DEFAULT_SLOTS);
}

CProfile::~CProfile() {
    while (ProfileSection* section = m_sections.Head()) {
        m_sections.Unlink(section);
        delete section;
    }
    for (HFileTag* file : m_pending)
        HandleClose(HandleToRec(file));
}

ProfileSection* CProfile::FindSection(const wchar_t name[]) const {
    return m_sections.Find(THashKeyStr(name));
}

ProfileKey* CProfile::FindKey(const wchar_t section[], const wchar_t key[]) const {
    ProfileSection* found = FindSection(section);
    return found ? found->m_keys.Find(THashKeyStr(key)) : nullptr;
}

void CProfile::SetValue(const wchar_t section[], const wchar_t key[], const wchar_t value[], unsigned index) {
    ProfileSection* sect = FindSection(section);
    if (!sect) {
        sect = new ProfileSection;
        sect->SetStringCopy(section);
        m_sections.Insert(sect);
    }
    if (!key)
        return;
    ProfileKey* k = sect->m_keys.Find(THashKeyStr(key));
    if (!k) {
        k = new ProfileKey;
        k->SetStringCopy(key);
        sect->m_keys.Insert(k);
    }
    if (!value)
        return;
    k->m_values.EnsureIndex(index, true);
    ExeHeapFree(k->m_values[index]);
    k->m_values[index] = StrDup(value);
}

void CProfile::ParsePending() {
    if (!m_pending.Count())
        return;
    // Detached first: parsing must not see the queue it is emptying.
    TArray<HFileTag*> files(64);
    files.Swap(m_pending);
    for (HFileTag* file : files) {
        unsigned bytes = 0;
        const wchar_t* text = FileReadText(file, &bytes);
        if (text) {
            ProfileParseInto(this, text);
            FileFreeData(file, text);
        }
        HandleClose(HandleToRec(file));
    }
}

CProfile* ProfileFromHandle(HProfile profile) {
    auto* object = static_cast<CProfile*>(ObjectOf(HandleToRec(profile), PROFILE_TYPE, "profile"));
    object->ParsePending();
    return object;
}

// ---------------------------------------------------------------------------
// Profiles and files

HProfile ProfileCreate() {
    return HandleFromRec<HProfile>(HandleCreate(new CProfile, PROFILE_TYPE, 0, nullptr, nullptr));
}

bool ProfileLoad(HProfile profile, const wchar_t path[]) {
    auto* prof = static_cast<CProfile*>(ObjectOf(HandleToRec(profile), PROFILE_TYPE, "prof"));
    ASSERT_TEXT(path, "path");
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_READ, &error);
    if (!file)
        return false;
    prof->m_pending.Add(file);
    return true;
}

void ProfileLoadFile(HProfile profile, HFile file) {
    auto* prof = static_cast<CProfile*>(ObjectOf(HandleToRec(profile), PROFILE_TYPE, "prof"));
    ASSERT_TEXT(file, "file");
    prof->m_pending.Add(file);
}

bool ProfileSave(HProfile profile, const wchar_t path[]) {
    ASSERT_TEXT(path, "path");
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_WRITE, &error);
    if (!file)
        return false;
    bool written = ProfileSaveFile(profile, file);
    HandleClose(HandleToRec(file));
    return written;
}

bool ProfileSaveFile(HProfile profile, HFile file) {
    CProfile* prof = ProfileFromHandle(profile);
    ASSERT_TEXT(file, "file");
    TArray<wchar_t> text(65536);
    text.ReserveExtra(65536);
    ProfileWriteText(*prof, &text);
    return FileWrite(file, text.Ptr(), text.Bytes());
}

// ---------------------------------------------------------------------------
// Values

namespace {

const wchar_t* FindValue(HProfile profile, const wchar_t section[], const wchar_t key[], unsigned index) {
    CProfile* prof = ProfileFromHandle(profile);
    ASSERT_TEXT(section, "sectionStr");
    ASSERT_TEXT(key, "keyStr");
    ProfileKey* k = prof->FindKey(section, key);
    if (!k || index >= k->m_values.Count())
        return nullptr;
    return k->m_values[index];
}

// Converts a present value; nothing convertible is logged and gives null.
template <class T>
bool ConvertValue(const wchar_t section[], const wchar_t key[], const wchar_t value[], const wchar_t kind[],
                  T (*convert)(const wchar_t*, const wchar_t**), T* result) {
    const wchar_t* end = value;
    T number = convert(value, &end);
    if (end == value) {
        LogPrintf(LOG_ERROR, L"The profile string [%s]:%s:'%s' is not a valid %s.", section, key, value, kind);
        return false;
    }
    while (*end == L' ' || (*end >= 9 && *end <= 13))
        ++end;
    if (*end)
        LogPrintf(LOG_WARNING, L"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.", section,
                  key, value);
    *result = number;
    return true;
}

template <class T>
T GetNumber(HProfile profile, const wchar_t section[], const wchar_t key[], T defaultValue, unsigned index,
            const wchar_t kind[], T (*convert)(const wchar_t*, const wchar_t**)) {
    const wchar_t* value = FindValue(profile, section, key, index);
    T result = defaultValue;
    if (value)
        ConvertValue(section, key, value, kind, convert, &result);
    return result;
}

int ToInt(const wchar_t* text, const wchar_t** end) {
    return StrToInt(text, end, 0);
}
unsigned ToUnsigned(const wchar_t* text, const wchar_t** end) {
    return StrToUnsigned(text, end, 0);
}

}  // namespace

const wchar_t* ProfileGetString(HProfile profile, const wchar_t section[], const wchar_t key[],
                                const wchar_t defaultStr[], unsigned index) {
    const wchar_t* value = FindValue(profile, section, key, index);
    return value && *value ? value : defaultStr;
}

int ProfileGetInt(HProfile profile, const wchar_t section[], const wchar_t key[], int defaultValue,
                  unsigned index) {
    return GetNumber(profile, section, key, defaultValue, index, L"integer", ToInt);
}

unsigned ProfileGetUnsigned(HProfile profile, const wchar_t section[], const wchar_t key[],
                            unsigned defaultValue, unsigned index) {
    return GetNumber(profile, section, key, defaultValue, index, L"unsigned integer", ToUnsigned);
}

float ProfileGetFloat(HProfile profile, const wchar_t section[], const wchar_t key[], float defaultValue,
                      unsigned index) {
    return GetNumber(profile, section, key, defaultValue, index, L"float", StrToFloat);
}

void ProfileSetString(HProfile profile, const wchar_t section[], const wchar_t key[], const wchar_t value[],
                      unsigned index) {
    CProfile* prof = ProfileFromHandle(profile);
    ASSERT_TEXT(section, "sectionStr");
    ASSERT_TEXT(key, "keyStr");
    ASSERT_TEXT(value, "valuestr");
    prof->SetValue(section, key, value, index);
}

void ProfileSetInt(HProfile profile, const wchar_t section[], const wchar_t key[], int value, unsigned index) {
    wchar_t text[16];
    StrPrintf(text, 16, L"%u", (unsigned)value);
    ProfileSetString(profile, section, key, text, index);
}

// ---------------------------------------------------------------------------
// Enumerators

namespace {

// Holds a reference on its profile and walks one of its tables.
template <class T, class TABLE>
class CProfileEnum : public CHandleObject {
public:
    CProfileEnum(CProfile* profile, const TABLE* table)
        : m_profile(profile), m_table(table), m_next(table ? table->Head() : nullptr) {
        m_profile->AddRef();
    }
    ~CProfileEnum() override { m_profile->Release(); }

    const wchar_t* Next() {
        T* node = m_next;
        if (!node)
            return nullptr;
        m_next = m_table->Next(node);
        return node->GetString();
    }

private:
    CProfile* m_profile;
    const TABLE* m_table;
    T* m_next;
};

using CSectionEnum = CProfileEnum<ProfileSection, decltype(CProfile::m_sections)>;
using CKeyEnum = CProfileEnum<ProfileKey, decltype(ProfileSection::m_keys)>;

}  // namespace

HProfSectionEnum ProfileSectionEnumCreate(HProfile profile) {
    CProfile* prof = ProfileFromHandle(profile);
    auto* enumerator = new CSectionEnum(prof, &prof->m_sections);
    return HandleFromRec<HProfSectionEnum>(HandleCreate(enumerator, SECTION_ENUM_TYPE, 0, nullptr, nullptr));
}

const wchar_t* ProfileSectionEnumNext(HProfSectionEnum enumerator) {
    return static_cast<CSectionEnum*>(ObjectOf(HandleToRec(enumerator), SECTION_ENUM_TYPE, "enumerator"))->Next();
}

HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const wchar_t section[]) {
    CProfile* prof = ProfileFromHandle(profile);
    ASSERT_TEXT(section, "sectionStr");
    ProfileSection* sect = prof->FindSection(section);
    auto* enumerator = new CKeyEnum(prof, sect ? &sect->m_keys : nullptr);
    return HandleFromRec<HProfKeyEnum>(HandleCreate(enumerator, KEY_ENUM_TYPE, 0, nullptr, nullptr));
}

const wchar_t* ProfileKeyEnumNext(HProfKeyEnum enumerator) {
    return static_cast<CKeyEnum*>(ObjectOf(HandleToRec(enumerator), KEY_ENUM_TYPE, "enumerator"))->Next();
}
