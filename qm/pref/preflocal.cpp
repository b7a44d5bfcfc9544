// The local preferences: section "Prefs" of a profile stored as archive file
// 3, one key per preference named by its row (flags 0 or 1, enumerated
// preferences by position, values by their stored form, strings as text).
// Windows are not kept there.
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "qm/pref/prefint.h"

namespace {

const unsigned LOCAL_FILE_ID = 3;
const wchar_t SECTION[] = L"Prefs";
const wchar_t BYTE_ORDER_MARK = 0xFEFF;

bool IsLineEnd(wchar_t ch) {
    return ch == L'\r' || ch == L'\n';
}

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
    unsigned error = 0;
    HFile file = FileOpenPath(LocalPath().chars, FILE_OPEN_READ, &error);
    if (!file)
        return;  // none yet
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    PrefLocalReadFile(data, bytes);
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
}

// The saver writes UTF-16 behind a byte-order mark and ends every line. What
// follows a NUL or the last line end was cut off (a write that stopped short)
// and is dropped, so that no value is read half; a file that is not such text
// is not read at all. Both keep the defaults of what is lost, and are logged.
void PrefLocalReadFile(const void* data, unsigned bytes) {
    const uint8_t* in = (const uint8_t*)data;
    if (bytes < 2 || LeGet16(in) != BYTE_ORDER_MARK) {
        LogPrintf(LOG_WARNING, L"Pref: the preferences file is not text (%u bytes); it is not read", bytes);
        return;
    }
    const unsigned chars = bytes / 2;
    TArray<wchar_t> text(chars + 1);
    text.Add(BYTE_ORDER_MARK);
    unsigned whole = 1;  // characters up to the last line end
    for (unsigned i = 1; i < chars; ++i) {
        const wchar_t ch = (wchar_t)LeGet16(in + 2 * i);
        if (!ch)
            break;
        text.Add(ch);
        if (IsLineEnd(ch))
            whole = text.Count();
    }
    if (2 * whole != bytes)
        LogPrintf(LOG_WARNING, L"Pref: the preferences file is cut short; its last %u bytes are not read",
                  bytes - 2 * whole);
    text.SetCount(whole);
    text.Add(0);
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.Ptr());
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
