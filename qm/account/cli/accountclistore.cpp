// The template records: the folders, the scan of a type's folder, and the
// iterators and queries over what it found.
#include "qm/account/cli/accountcliint.h"

#include <windows.h>

#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

namespace {

// Keeps the template and folder records of each type, filled by walking the type's folder on disk.
// A request scans once and makes the type ready; a reload drops the type's records, so that the
// next request scans again. Ids are array positions plus one, so a dropped record stays in place
// and lookups test its live flag. The iterators use such an id as their cursor.
const wchar_t* const TYPE_FOLDERS[ACCOUNT_TEMPLATE_TYPES] = {L"Skills", L"Equipment"};
// A folder tree of the player's making may be deep or hold links back up: the
// scan stops at these.
const unsigned SCAN_DEPTH = 8;
// Counted over all folders of one scan, with files that are no templates included.
const unsigned SCAN_ENTRIES = 4096;

void* Create() {
    return new AccountCliContext();
}

void Destroy(void* value) {
    delete (AccountCliContext*)value;
}

// The initialisers are there for the registration they perform; the values are not read.
[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_ACCOUNT, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_ACCOUNT, Destroy);

// Chooses the default on first use: the user data directory, one backslash and "Templates". As an
// empty folder means not yet chosen, setting an empty one brings this default back.
const wchar_t* Folder(AccountCliContext* context) {
    if (!context->folder[0]) {
        wchar_t data[ACCOUNT_TEMPLATE_PATH_CHARS];
        OsGetUserDataDir(ACCOUNT_TEMPLATE_PATH_CHARS, data);
        const unsigned length = StrLen(data);
        StrCopy(context->folder, data, ACCOUNT_TEMPLATE_PATH_CHARS);
        if (length && data[length - 1] != L'\\')
            StrCat(context->folder, L"\\", ACCOUNT_TEMPLATE_PATH_CHARS);
        StrCat(context->folder, L"Templates", ACCOUNT_TEMPLATE_PATH_CHARS);
    }
    return context->folder;
}

bool EndsWithTxt(const wchar_t name[]) {
    const unsigned length = StrLen(name);
    // Longer than 4, so a file called just ".txt" does not become a template with an empty name.
    return length > 4 && !StrCmpI(name + length - 4, L".txt");
}

// Joins a relative path and a name; false when it would not fit.
bool Join(const wchar_t base[], const wchar_t name[], wchar_t dst[ACCOUNT_TEMPLATE_PATH_CHARS]) {
    const unsigned baseLength = StrLen(base), nameLength = StrLen(name);
    // One character for the separator and one for the terminator; the separator is counted even
    // when one side is empty.
    if (baseLength + 1 + nameLength + 1 > ACCOUNT_TEMPLATE_PATH_CHARS)
        return false;
    StrCopy(dst, base, ACCOUNT_TEMPLATE_PATH_CHARS);
    if (baseLength && nameLength)
        StrCat(dst, L"\\", ACCOUNT_TEMPLATE_PATH_CHARS);
    StrCat(dst, name, ACCOUNT_TEMPLATE_PATH_CHARS);
    return true;
}

// Walks one folder and calls itself for those below, with one entry count for the whole walk. A
// folder that cannot be opened, or whose search pattern would not fit, is passed over and raises
// no error.
void Scan(unsigned type, const wchar_t relative[], unsigned depth, unsigned* entries) {
    wchar_t pattern[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!IAccountCliFilePath(type, relative, pattern) || !Join(pattern, L"*", pattern))
        return;
    WIN32_FIND_DATAW found;
    const HANDLE find = OsFindFirstFile(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!StrCmp(found.cFileName, L".") || !StrCmp(found.cFileName, L".."))
            continue;
        // The count stays above the limit after the break, so each folder further up stops at its
        // next entry too.
        if (++*entries > SCAN_ENTRIES) {
            LogPrintf(LOG_WARNING, "Templates: more than %u entries in the folder of type %u, the rest left out",
                      SCAN_ENTRIES, type);
            break;
        }
        wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Depth starts at 0, so with a limit of 8 the deepest folder walked is at depth 7. A
            // folder that is not walked is not listed either.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || depth + 1 >= SCAN_DEPTH ||
                !Join(relative, found.cFileName, path))
                continue;
            IAccountCliAddDir(type, path);
            Scan(type, path, depth + 1, entries);
        } else if (EndsWithTxt(found.cFileName) && Join(relative, found.cFileName, path)) {
            // Cuts the extension: "Team\Big.txt" is recorded as "Team\Big".
            path[StrLen(path) - 4] = 0;
            IAccountCliAddTemplate(type, path);
        }
    } while (OsFindNextFile(find, &found));
    FindClose(find);
}

const wchar_t* LastPart(const wchar_t path[]) {
    const wchar_t* slash = StrChrR(path, L'\\');
    return slash ? slash + 1 : path;
}

// Whether a relative path lies directly in the folder of relative path filter.
bool DirectlyIn(const wchar_t path[], const wchar_t filter[]) {
    const unsigned length = StrLen(filter);
    if (!length)
        return !StrChr(path, L'\\');
    // The equal prefix shows that path has at least length characters, so path[length] can be
    // read. The backslash there keeps "PvP2\x" out of "PvP", and a further one means the path lies
    // deeper.
    return !StrCmpI(path, filter, length) && path[length] == L'\\' && !StrChr(path + length + 1, L'\\');
}

}  // namespace

AccountCliContext* IAccountCliContext() {
    return (AccountCliContext*)PropGetOrCreate(PROP_SLOT_ACCOUNT, Create);
}

// An empty path gives the type's folder itself, with no backslash at its end; the scan and the
// display name both use that.
bool IAccountCliFilePath(unsigned type, const wchar_t path[], wchar_t dst[ACCOUNT_TEMPLATE_PATH_CHARS]) {
    ASSERT(type < ACCOUNT_TEMPLATE_TYPES);
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!Join(Folder(IAccountCliContext()), TYPE_FOLDERS[type], folder))
        return false;
    return Join(folder, path, dst);
}

// Compares without case, so a save as "fire" finds the record "Fire". Dropped records never match.
AccountCliTemplateRecord* IAccountCliFindTemplate(unsigned type, const wchar_t path[]) {
    for (AccountCliTemplateRecord& record : IAccountCliContext()->templates)
        if (record.live && record.type == type && !StrCmpI(record.path, path))
            return &record;
    return nullptr;
}

void IAccountCliAddDir(unsigned type, const wchar_t path[]) {
    AccountCliContext* context = IAccountCliContext();
    // Its parents first, so a saved "a\b\name" lists "a" and "a\b".
    wchar_t parent[ACCOUNT_TEMPLATE_PATH_CHARS];
    StrCopy(parent, path, ACCOUNT_TEMPLATE_PATH_CHARS);
    if (wchar_t* slash = StrChrR(parent, L'\\')) {
        *slash = 0;
        // Each call has one part less, so this ends at a path without a backslash.
        IAccountCliAddDir(type, parent);
    }
    // Only live folders count as known: after a reload the same path gets a new record and a new
    // id.
    for (const AccountCliTemplateDir& dir : context->dirs)
        if (dir.live && dir.type == type && !StrCmpI(dir.path, path))
            return;
    AccountCliTemplateDir* dir = context->dirs.Add();
    dir->type = type;
    dir->live = true;
    StrCopy(dir->path, path, ACCOUNT_TEMPLATE_PATH_CHARS);
}

unsigned IAccountCliAddTemplate(unsigned type, const wchar_t path[]) {
    AccountCliContext* context = IAccountCliContext();
    // A path already listed keeps its id, the distance from the start of the array plus one.
    if (AccountCliTemplateRecord* record = IAccountCliFindTemplate(type, path))
        return (unsigned)(record - context->templates.Ptr()) + 1;
    wchar_t parent[ACCOUNT_TEMPLATE_PATH_CHARS];
    StrCopy(parent, path, ACCOUNT_TEMPLATE_PATH_CHARS);
    if (wchar_t* slash = StrChrR(parent, L'\\')) {
        *slash = 0;
        IAccountCliAddDir(type, parent);
    }
    AccountCliTemplateRecord* record = context->templates.Add();
    // Also clears the read flag, so the file counts as not yet read.
    memset(record, 0, sizeof(*record));
    record->type = type;
    record->live = true;
    StrCopy(record->path, path, ACCOUNT_TEMPLATE_PATH_CHARS);
    // The new record is the last one, so the count is its index + 1.
    return context->templates.Count();
}

void AccountCliTemplateSetFolder(const wchar_t folder[]) {
    // The records hold paths relative to the old folder, so every type drops its own before the
    // folder changes. Nothing is scanned here; that waits for a request.
    for (unsigned type = 0; type < ACCOUNT_TEMPLATE_TYPES; ++type)
        AccountCliTemplateReload(type);
    AccountCliContext* context = IAccountCliContext();
    StrCopy(context->folder, folder, ACCOUNT_TEMPLATE_PATH_CHARS);
    const unsigned length = StrLen(context->folder);
    // Join puts in the separator, so one at the end is cut.
    if (length && context->folder[length - 1] == L'\\')
        context->folder[length - 1] = 0;
}

void AccountCliTemplateGetDisplayName(unsigned type, unsigned store, wchar_t dst[ACCOUNT_TEMPLATE_PATH_CHARS]) {
    ASSERT(store == ACCOUNT_TEMPLATE_STORE_LOCAL);
    if (!IAccountCliFilePath(type, L"", dst))
        dst[0] = 0;
}

// The scan runs inside the call: on return the type is ready and its notification sent. A request
// for a type already scanned returns at once and raises nothing. A missing folder also ends as
// ready, with an empty list.
void AccountCliTemplateRequest(unsigned type) {
    ASSERT(type < ACCOUNT_TEMPLATE_TYPES);
    AccountCliContext* context = IAccountCliContext();
    if (context->state[type] != ACCOUNT_TEMPLATE_STATE_NONE)
        return;
    context->state[type] = ACCOUNT_TEMPLATE_STATE_SCANNING;
    unsigned entries = 0;
    Scan(type, L"", 0, &entries);
    context->state[type] = ACCOUNT_TEMPLATE_STATE_READY;
    IAccountCliBroadcast(UI_MSG_ACCOUNT_TEMPLATE_READY, type);
}

bool AccountCliTemplateIsReady(unsigned type) {
    ASSERT(type < ACCOUNT_TEMPLATE_TYPES);
    return IAccountCliContext()->state[type] == ACCOUNT_TEMPLATE_STATE_READY;
}

// Records are only marked, since taking them out would shift the ids of those behind them. Each
// dropped template raises a notification with its id; folders raise none.
void AccountCliTemplateReload(unsigned type) {
    ASSERT(type < ACCOUNT_TEMPLATE_TYPES);
    AccountCliContext* context = IAccountCliContext();
    for (unsigned i = 0; i < context->templates.Count(); ++i) {
        AccountCliTemplateRecord& record = context->templates[i];
        if (record.live && record.type == type) {
            // Dropped before the broadcast, so a listener that asks about this id finds it gone.
            record.live = false;
            IAccountCliBroadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, i + 1);
        }
    }
    for (AccountCliTemplateDir& dir : context->dirs)
        if (dir.type == type)
            dir.live = false;
    context->state[type] = ACCOUNT_TEMPLATE_STATE_NONE;
}

namespace {

// The next live entry of the type directly in the filter's folder from the
// cursor on (the cursor then past it), or the cursor back at 0 when none is.
template <class Entry>
bool FindNext(const TArray<Entry>& entries, unsigned type, const wchar_t filter[], unsigned* cursor) {
    // After a hit the cursor is index + 1, which is also the id of the entry found. A hit at index
    // 4 leaves 5: the caller looks up id 5, and the next call goes on from index 5.
    for (unsigned i = *cursor; i < entries.Count(); ++i) {
        const Entry& entry = entries[i];
        if (entry.live && entry.type == type && DirectlyIn(entry.path, filter)) {
            *cursor = i + 1;
            return true;
        }
    }
    *cursor = 0;
    return false;
}

}  // namespace

bool AccountCliTemplateFindDir(unsigned type, const wchar_t filter[], unsigned* dirId) {
    return FindNext(IAccountCliContext()->dirs, type, filter, dirId);
}

// Goes over the templates, not the folders; templateId is both the cursor and the id found. Start
// it at 0.
bool AccountCliTemplateFindDirEx(unsigned type, const wchar_t filter[], unsigned* templateId) {
    return FindNext(IAccountCliContext()->templates, type, filter, templateId);
}

// Gives the folder's whole relative path, such as "PvP\Arena", which can serve as the next filter.
// An id that is 0, too large or dropped gives null.
const wchar_t* AccountCliTemplateGetDirName(unsigned dirId) {
    AccountCliContext* context = IAccountCliContext();
    if (!dirId || dirId > context->dirs.Count() || !context->dirs[dirId - 1].live)
        return nullptr;
    return context->dirs[dirId - 1].path;
}

bool AccountCliTemplateExists(unsigned templateId) {
    AccountCliContext* context = IAccountCliContext();
    // Id 0 is ruled out first, as 0 - 1 would wrap to a huge index.
    return templateId && templateId <= context->templates.Count() && context->templates[templateId - 1].live;
}

// The id must be live; where it may have been dropped, ask AccountCliTemplateExists first. The
// result points into the record, not to a copy.
const wchar_t* AccountCliTemplateGetPath(unsigned templateId) {
    ASSERT(AccountCliTemplateExists(templateId));
    return IAccountCliContext()->templates[templateId - 1].path;
}

const wchar_t* AccountCliTemplateGetName(unsigned templateId) {
    return LastPart(AccountCliTemplateGetPath(templateId));
}

unsigned AccountCliTemplateQueryType(unsigned templateId) {
    ASSERT(AccountCliTemplateExists(templateId));
    return IAccountCliContext()->templates[templateId - 1].type;
}

// Records carry no store of their own, so the answer is the same for each live id.
unsigned AccountCliTemplateQueryStore(unsigned templateId) {
    ASSERT(AccountCliTemplateExists(templateId));
    return ACCOUNT_TEMPLATE_STORE_LOCAL;
}

unsigned AccountCliTemplateImportCode(const wchar_t code[]) {
    return AccountTemplateCodeType(code);
}
