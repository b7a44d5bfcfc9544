// Template files: reading a code once, saving under a sanitised name that
// stays inside the type's folder, renaming and deleting.
#include "qm/account/cli/accountcliint.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

// A code file holds one code and a line end; anything longer is no code of ours.
const unsigned FILE_BYTES = ACCOUNT_TEMPLATE_CODE_CHARS * 2;

// A caller that does not need the reason may pass null.
void SetError(unsigned* error, unsigned value) {
    if (error)
        *error = value;
}

// Reads the record's file once; the outcome is kept with the record.
void Read(AccountCliTemplateRecord* record) {
    if (record->read)
        return;
    // Set before the attempt, so that a failure is kept as well and later queries do not go back
    // to the disk. Write clears the flag when it replaces the file.
    record->read = true;
    // Covers each early return below; only a completed read replaces it.
    record->readError = ACCOUNT_TEMPLATE_ERROR_FILE;
    memset(&record->equipment, 0, sizeof(record->equipment));
    wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];
    // The 5 is the four characters of ".txt" plus the terminator.
    if (!IAccountCliFilePath(record->type, record->path, path) || StrLen(path) + 5 > ACCOUNT_TEMPLATE_PATH_CHARS)
        return;
    StrCat(path, L".txt", ACCOUNT_TEMPLATE_PATH_CHARS);
    const HANDLE file = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // The extra byte is for the terminator: a read fills at most indexes 0 to 127, so text[bytes]
    // stays in the array even when the buffer is full.
    char text[FILE_BYTES + 1];
    DWORD bytes = 0;
    const bool read = ReadFile(file, text, FILE_BYTES, &bytes, nullptr);
    CloseHandle(file);
    if (!read)
        return;
    text[bytes] = 0;
    // The record's type picks the decoder and the member that is filled, so a later getter must
    // ask for the same type.
    const bool valid = record->type == ACCOUNT_TEMPLATE_TYPE_SKILL
                           ? AccountTemplateDecodeSkills(text, &record->skills)
                           : AccountTemplateDecodeEquipment(text, &record->equipment);
    record->readError = valid ? ACCOUNT_TEMPLATE_SUCCESS : ACCOUNT_TEMPLATE_ERROR_INVALID_CODE;
    if (!valid)
        LogPrintf(LOG_WARNING, L"Templates: \"%s\" holds no template code", record->path);
}

// An id is the table index plus one, which leaves 0 free to mean failure. The caller must pass the
// id of a live template.
AccountCliTemplateRecord* Live(unsigned templateId) {
    ASSERT(AccountCliTemplateExists(templateId));
    return &IAccountCliContext()->templates[templateId - 1];
}

// Whether the full path lies inside the type's folder once the system has
// resolved it: the sanitiser leaves no way out, and this makes sure.
bool Inside(unsigned type, const wchar_t file[]) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS], full[ACCOUNT_TEMPLATE_PATH_CHARS];
    // Both paths are resolved by the same function, so that the comparison below works on like
    // forms. A path that cannot be resolved counts as outside.
    if (!IAccountCliFilePath(type, L"", folder) || !PathFromString(folder, folder, ACCOUNT_TEMPLATE_PATH_CHARS) ||
        !PathFromString(full, file, ACCOUNT_TEMPLATE_PATH_CHARS))
        return false;
    const unsigned length = StrLen(folder);
    // The prefix alone is not enough: for the folder "C:\T\Skills", the file "C:\T\Skills2\a.txt"
    // matches on all 11 characters but has "2" where the separator must be. The last test refuses
    // the bare folder with nothing after its separator.
    return !StrCmpI(full, folder, length) && full[length] == L'\\' && full[length + 1];
}

// Writes the code as the file of a sanitised relative path; the template id, 0 on failure.
unsigned Write(unsigned type, const wchar_t relative[], const char code[], bool overwrite, unsigned* error) {
    wchar_t file[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!IAccountCliFilePath(type, relative, file) || StrLen(file) + 5 > ACCOUNT_TEMPLATE_PATH_CHARS) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return 0;
    }
    StrCat(file, L".txt", ACCOUNT_TEMPLATE_PATH_CHARS);
    // Tested before anything is created, so a refused path leaves neither a folder nor a file
    // behind.
    if (!Inside(type, file)) {
        LogPrintf(LOG_ERROR, L"Templates: \"%s\" is refused, it is not inside the templates folder", relative);
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return 0;
    }
    if (OsPathCreateDirectory(file, OS_DIR_PARENTS | OS_DIR_FOLDER_OF) != OS_DIR_OK) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return 0;
    }
    // CREATE_NEW makes the system refuse an existing file in the same step as the creation, so no
    // separate test for the name is needed.
    const HANDLE handle =
        OsCreateFile(file, GENERIC_WRITE, 0, nullptr, overwrite ? CREATE_ALWAYS : CREATE_NEW, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return 0;
    }
    // Fits the longest code: 63 letters, the two characters of the line end and the terminator
    // make 66.
    char line[ACCOUNT_TEMPLATE_CODE_CHARS + 2];
    StrCopy(line, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    StrCat(line, "\r\n", sizeof(line));
    DWORD written = 0;
    const DWORD bytes = StrLen(line);
    const bool ok = WriteFile(handle, line, bytes, &written, nullptr) && written == bytes;
    // The handle was opened without sharing, so it must be closed before the file can be deleted
    // below or read back by a listener.
    CloseHandle(handle);
    if (!ok) {
        // Removes a partly written file, which would otherwise be left as a damaged template.
        OsDeleteFile(file);
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return 0;
    }
    SetError(error, ACCOUNT_TEMPLATE_SUCCESS);
    // Must be asked before the add, after which the name would be found in either case and ADDED
    // would never be sent.
    const bool known = IAccountCliFindTemplate(type, relative) != nullptr;
    const unsigned id = IAccountCliAddTemplate(type, relative);
    AccountCliTemplateRecord* record = &IAccountCliContext()->templates[id - 1];
    // Cleared before the broadcast: a listener that asks for the data at once gets the new file's
    // content, not the data kept from the old one.
    record->read = false;  // read back from the file when next asked
    IAccountCliBroadcast(known ? UI_MSG_ACCOUNT_TEMPLATE_CHANGED : UI_MSG_ACCOUNT_TEMPLATE_ADDED, id);
    return id;
}

// The code is already encoded here, so both types share this path. Save passes on the id from
// Write, or 0 with the error set.
unsigned Save(unsigned type, const wchar_t namePath[], const char code[], bool overwrite, unsigned* error) {
    wchar_t relative[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AccountCliTemplateSanitiseName(namePath, relative, ACCOUNT_TEMPLATE_PATH_CHARS)) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_NAME);
        return 0;
    }
    // The scan must come before the write. Files already on disk then have their records, and
    // overwriting one is reported as CHANGED; a scan after the write would meet the new file as
    // well.
    AccountCliTemplateRequest(type);
    return Write(type, relative, code, overwrite, error);
}

}  // namespace

namespace {

// A template's data of one type, read once; zeroed with the error when the
// template is of the other type or could not be read.
template <class Data>
bool Get(unsigned templateId, unsigned type, Data AccountCliTemplateRecord::*member, Data* data, unsigned* error) {
    // The member pointer selects the record's field, so one body serves both types. The type
    // parameter must match that member.
    AccountCliTemplateRecord* record = Live(templateId);
    Read(record);
    const bool ok = record->type == type && record->readError == ACCOUNT_TEMPLATE_SUCCESS;
    // A type mismatch is reported as FILE even if the file itself was read without trouble.
    SetError(error, record->type == type ? record->readError : ACCOUNT_TEMPLATE_ERROR_FILE);
    if (ok)
        *data = record->*member;
    else
        memset(data, 0, sizeof(*data));
    return ok;
}

}  // namespace

bool AccountCliTemplateGetSkills(unsigned templateId, AccountTemplateDataSkill* data, unsigned* error) {
    return Get(templateId, ACCOUNT_TEMPLATE_TYPE_SKILL, &AccountCliTemplateRecord::skills, data, error);
}

bool AccountCliTemplateGetEquipment(unsigned templateId, AccountTemplateEquipData* data, unsigned* error) {
    return Get(templateId, ACCOUNT_TEMPLATE_TYPE_EQUIP, &AccountCliTemplateRecord::equipment, data, error);
}

unsigned AccountCliTemplateSaveSkills(unsigned store, const wchar_t namePath[], const AccountTemplateDataSkill& data,
                                      unsigned* error) {
    ASSERT(store == ACCOUNT_TEMPLATE_STORE_LOCAL);
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    // Encoding comes first, so data out of bounds is refused before the name is looked at or the
    // disk is touched.
    if (!AccountTemplateEncodeSkills(data, code)) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_INVALID_CODE);
        return 0;
    }
    return Save(ACCOUNT_TEMPLATE_TYPE_SKILL, namePath, code, true, error);
}

unsigned AccountCliTemplateSaveEquipment(unsigned store, const wchar_t namePath[],
                                         const AccountTemplateEquipData& data, unsigned* error) {
    ASSERT(store == ACCOUNT_TEMPLATE_STORE_LOCAL);
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    if (!AccountTemplateEncodeEquipment(data, code)) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_INVALID_CODE);
        return 0;
    }
    return Save(ACCOUNT_TEMPLATE_TYPE_EQUIP, namePath, code, true, error);
}

// Works as a copy followed by a delete, so a failed save leaves the old template as it was.
// Listeners hear of the new id before the old one is removed.
unsigned AccountCliTemplateRename(unsigned templateId, const wchar_t newNamePath[], unsigned* error) {
    const unsigned type = AccountCliTemplateQueryType(templateId);
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    unsigned readError = ACCOUNT_TEMPLATE_ERROR_FILE;
    if (type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        AccountTemplateDataSkill data;
        if (AccountCliTemplateGetSkills(templateId, &data, &readError))
            AccountTemplateEncodeSkills(data, code);
    } else {
        AccountTemplateEquipData data;
        if (AccountCliTemplateGetEquipment(templateId, &data, &readError))
            AccountTemplateEncodeEquipment(data, code);
    }
    // The code buffer is filled only after a successful read, so this return must come before its
    // use.
    if (readError != ACCOUNT_TEMPLATE_SUCCESS) {
        SetError(error, readError);
        return 0;
    }
    // Without overwriting, a name whose file exists fails with FILE. That includes the template's
    // own current name, so the delete below cannot remove the file just saved.
    const unsigned id = Save(type, newNamePath, code, false, error);
    if (!id)
        return 0;
    unsigned deleteError;
    // A failed delete does not undo the rename: both templates stay and the new id is returned.
    // The old record is still live then, so its path can be logged.
    if (!AccountCliTemplateDelete(templateId, &deleteError))
        LogPrintf(LOG_WARNING, L"Templates: \"%s\" was copied but could not be deleted",
                  AccountCliTemplateGetPath(templateId));
    return id;
}

bool AccountCliTemplateDelete(unsigned templateId, unsigned* error) {
    AccountCliTemplateRecord* record = Live(templateId);
    wchar_t file[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!IAccountCliFilePath(record->type, record->path, file) || StrLen(file) + 5 > ACCOUNT_TEMPLATE_PATH_CHARS) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return false;
    }
    StrCat(file, L".txt", ACCOUNT_TEMPLATE_PATH_CHARS);
    // A file already gone takes its record with it.
    if (!OsDeleteFile(file) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        SetError(error, ACCOUNT_TEMPLATE_ERROR_FILE);
        return false;
    }
    // Only the flag changes here. The entry keeps its place in the table, because removing it
    // would shift the indexes that other ids are built on. It is cleared before the broadcast, so
    // listeners find the template already gone.
    record->live = false;
    SetError(error, ACCOUNT_TEMPLATE_SUCCESS);
    IAccountCliBroadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, templateId);
    return true;
}
