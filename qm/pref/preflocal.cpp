// The local preferences: section "Prefs" of a profile stored as archive file
// 3, one key per preference named by its row (flags 0 or 1, enumerated
// preferences by position, values by their stored form, strings as text).
// Windows are not kept there.
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "qm/pref/prefint.h"

namespace {

const unsigned LOCAL_FILE_ID = 3;
const wchar_t SECTION[] = L"Prefs";

struct LocalPath {
    wchar_t chars[FILE_PSEUDO_PATH_CHARS];
    LocalPath() { ArchiveFileIdToPath(LOCAL_FILE_ID, chars, FILE_PSEUDO_PATH_CHARS); }
};

}  // namespace

bool PrefLocalSave() {
    HProfile profile = ProfileCreate();
    for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(PREF_LOCATION_LOCAL, &i); ++i)
        ProfileSetInt(profile, SECTION, row->name, PrefGetFlag(i) ? 1 : 0);
    for (unsigned i = 0; const PrefEnumInfo* row = PrefConstNextEnum(PREF_LOCATION_LOCAL, &i); ++i)
        ProfileSetInt(profile, SECTION, row->name, (int)PrefGetEnumIndex(i));
    for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i)
        ProfileSetInt(profile, SECTION, row->name, (int)PrefGetValue(i));
    for (unsigned i = 0; const PrefStringInfo* row = PrefConstNextString(PREF_LOCATION_LOCAL, &i); ++i)
        ProfileSetString(profile, SECTION, row->name, PrefGetString(i));
    const bool saved = ProfileSave(profile, LocalPath().chars);
    if (!saved)
        LogPrintf(LOG_ERROR, L"Failed to write preferences file to archive.");
    HandleClose(HandleToRec(profile));
    return saved;
}

void PrefLocalLoad() {
    HProfile profile = ProfileCreate();
    if (ProfileLoad(profile, LocalPath().chars))
        PrefLocalRead(profile);
    HandleClose(HandleToRec(profile));
}

// What the file lacks keeps its default; what is out of place is logged and
// keeps it too. Values come into range through their clamp procedures.
void PrefLocalRead(HProfile profile) {
    for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(PREF_LOCATION_LOCAL, &i); ++i)
        PrefSetFlagInternal(i, ProfileGetUnsigned(profile, SECTION, row->name, PrefGetFlag(i)), false);
    for (unsigned i = 0; const PrefEnumInfo* row = PrefConstNextEnum(PREF_LOCATION_LOCAL, &i); ++i) {
        const unsigned index = ProfileGetUnsigned(profile, SECTION, row->name, PrefGetEnumIndex(i));
        if (index < row->tableCount)
            PrefSetEnumIndex(i, index, false);
        else
            LogPrintf(LOG_WARNING, L"Pref: the preferences file's %s of %u is out of range; it stays %u", row->name,
                      index, PrefGetEnumIndex(i));
    }
    for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i)
        PrefSetValueStored(i, ProfileGetUnsigned(profile, SECTION, row->name, PrefGetValueStored(i)), false);
    for (unsigned i = 0; const PrefStringInfo* row = PrefConstNextString(PREF_LOCATION_LOCAL, &i); ++i)
        PrefSetStringInternal(i, ProfileGetString(profile, SECTION, row->name, PrefGetString(i)), false);
}
