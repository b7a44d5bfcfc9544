/*
 * Reads the registered ASIO drivers from the registry into a linked list and passes driver calls
 * on to the one that is loaded. A list is created first, a driver is then loaded from it by name,
 * and AsioInit follows before the other driver calls. Loading stores the COM pointer twice: in the
 * list entry, which owns the reference, and in a file-wide pointer that the call wrappers use
 * without owning it. AsioExit therefore comes before the list is destroyed, or the wrappers would
 * be left with a released driver.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_list.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_list_test.h"

#include <objbase.h>

#include <cstring>

#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\asio\\asiolist"

namespace tonal {
namespace {

// Borrowed from the entry that opened it; setting it to null releases nothing.
IAsioDriver* s_driver;  // the loaded driver
HKEY s_driversRoot;     // test roots in place of the machine's keys
HKEY s_classesRoot;

// A string value, terminated within `size` bytes; false when it is missing,
// not a string, or does not fit.
bool ReadString(HKEY key, const char* value, char* out, DWORD size) {
    // `bytes` goes in as the room in `out` and comes back as the size of the stored value.
    // Registry strings may be stored without a terminator, so one is added: four stored bytes
    // "abcd" get a zero at out[4] when size is 8, but are refused when size is 4. An empty value
    // of 0 bytes succeeds as "".
    DWORD type = 0, bytes = size;
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > size) {
        out[0] = 0;
        return false;
    }
    if (bytes > 0 && out[bytes - 1] == 0)
        return true;
    if (bytes == size) {
        out[0] = 0;  // no room left for the terminator
        return false;
    }
    out[bytes] = 0;
    return true;
}

HKEY OpenRoot(HKEY test, HKEY machine, const char* path) {
    HKEY key = nullptr;
    // The null subkey opens a second handle to the test's key, so callers can close what they get
    // here without closing the test's own handle.
    if (test)
        return RegOpenKeyExA(test, nullptr, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
    return RegOpenKeyA(machine, path, &key) == ERROR_SUCCESS ? key : nullptr;
}

// The DLL registered for the class id, when the file exists.
bool FindClass(char* clsid, char path[512]) {
    path[0] = 0;
    // Both sides are lowered before the compare, as class ids are written in either case. The
    // caller's buffer is changed in place.
    CharLowerBuffA(clsid, DWORD(strlen(clsid)));
    HKEY classes = OpenRoot(s_classesRoot, HKEY_CLASSES_ROOT, "clsid");
    if (!classes)
        return false;
    bool found = false;
    char name[512];
    for (DWORD i = 0; RegEnumKeyA(classes, i, name, sizeof(name)) == ERROR_SUCCESS; i++) {
        CharLowerBuffA(name, DWORD(strlen(name)));
        if (strcmp(name, clsid) != 0)
            continue;
        HKEY entry = nullptr, server = nullptr;
        if (RegOpenKeyExA(classes, name, 0, KEY_READ, &entry) == ERROR_SUCCESS) {
            if (RegOpenKeyExA(entry, "InprocServer32", 0, KEY_READ, &server) == ERROR_SUCCESS) {
                // The null value name reads the key's default value, which for InprocServer32 is
                // the DLL path.
                if (ReadString(server, nullptr, path, 512)) {
                    DWORD attributes = GetFileAttributesA(path);
                    found = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
                }
                RegCloseKey(server);
            }
            RegCloseKey(entry);
        }
        // Key names are unique under one parent, so the search ends at the first match even when
        // its DLL is missing.
        break;
    }
    RegCloseKey(classes);
    return found;
}

// Null means the subkey is to be skipped. The caller passes the count of entries so far, so
// skipped subkeys leave no gap: with A, B and C where the DLL of B is missing, A gets 0 and C gets
// 1.
AsioDriverEntry* MakeEntry(HKEY drivers, const char* subkey, int32_t number) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(drivers, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    char clsid[256], path[512];
    AsioDriverEntry* entry = nullptr;
    // The order matters: FindClass needs the class id just read, and the entry is allocated only
    // when both checks have passed, so a skipped driver leaves nothing to free.
    if (ReadString(key, "clsid", clsid, sizeof(clsid)) && FindClass(clsid, path) &&
        (entry = static_cast<AsioDriverEntry*>(TONAL_CALLOC(sizeof(AsioDriverEntry))))) {
        entry->number = number;
        wchar_t wide[100];
        // A class id that does not convert still leaves the driver listed, with an all-zero id.
        if (MultiByteToWideChar(CP_ACP, 0, clsid, -1, wide, 100) == 0 || FAILED(CLSIDFromString(wide, &entry->clsid)))
            entry->clsid = CLSID{};
        std::memcpy(entry->path, path, sizeof(path));
        // Without a usable description the driver goes by the name of its registry key.
        if (!ReadString(key, "description", entry->name, sizeof(entry->name)))
            std::memcpy(entry->name, subkey, strnlen(subkey, sizeof(entry->name) - 1));
    }
    RegCloseKey(key);
    return entry;
}

AsioDriverEntry* Find(const AsioDriverList* list, int32_t number) {
    for (AsioDriverEntry* e = list->head; e; e = e->next)
        if (e->number == number)
            return e;
    return nullptr;
}

void ReleaseEntries(AsioDriverEntry* entry) {
    if (!entry)
        return;
    // Recursing before the release gives the last-to-first order; the depth is the length of the
    // list.
    ReleaseEntries(entry->next);
    if (entry->driver)
        entry->driver->Release();
    TONAL_FREE(entry);
}

}  // namespace

void AsioDriverListSetRoots(HKEY drivers, HKEY classes) {
    s_driversRoot = drivers;
    s_classesRoot = classes;
}

TonalResult AsioDriverListCreate(AsioDriverList** out) {
    AsioDriverList* list = static_cast<AsioDriverList*>(TONAL_CALLOC(sizeof(AsioDriverList)));
    *out = list;
    if (!list)
        return RESULT_MEMORY;
    // The zeroed memory would otherwise name driver 0 as the current one.
    list->current = -1;
    HKEY drivers = OpenRoot(s_driversRoot, HKEY_LOCAL_MACHINE, "software\\asio");
    if (drivers) {
        // `tail` points at the link to fill next, first the head and then the last entry's `next`,
        // so entries keep the registry's order. A missing root key gives an empty list and still
        // RESULT_OK.
        AsioDriverEntry** tail = &list->head;
        char name[128];
        for (DWORD i = 0; RegEnumKeyA(drivers, i, name, sizeof(name)) == ERROR_SUCCESS; i++) {
            AsioDriverEntry* entry = MakeEntry(drivers, name, list->count);
            if (entry) {
                *tail = entry;
                tail = &entry->next;
                list->count++;
            }
        }
        RegCloseKey(drivers);
    }
    // COM is started only for a list with entries, and destroying the list tests for a head to
    // match it. COM counts per thread, so both belong on the same thread.
    if (list->count > 0)
        CoInitialize(nullptr);
    return RESULT_OK;
}

void AsioDriverListDestroy(AsioDriverList* list) {
    if (!list)
        return;
    // Noted before the head is cleared. The drivers are released first, as their COM objects must
    // go before CoUninitialize.
    bool any = list->head != nullptr;
    ReleaseEntries(list->head);
    list->head = nullptr;
    if (any)
        CoUninitialize();
    TONAL_FREE(list);
}

int32_t AsioDriverListGetName(const AsioDriverList* list, int32_t number, char* name, int32_t length) {
    if (!name || length <= 0)
        return ASIO_LIST_BAD_ARGUMENT;
    const AsioDriverEntry* entry = Find(list, number);
    if (!entry)
        return ASIO_LIST_NO_DRIVER;
    size_t size = strlen(entry->name);
    // The terminator counts towards `length`. A 13-letter "Studio Driver" fits from length 14 on;
    // with length 8 it becomes "Stud...", four letters, three dots and the terminator.
    if (size < size_t(length)) {
        std::memcpy(name, entry->name, size + 1);
    } else if (length >= 4) {
        std::memcpy(name, entry->name, size_t(length) - 4);
        std::memcpy(name + length - 4, "...", 4);
    } else {
        // No room for the dots: as much of the name as fits.
        std::memcpy(name, entry->name, size_t(length) - 1);
        name[length - 1] = 0;
    }
    return 0;
}

int32_t AsioDriverListOpen(AsioDriverList* list, int32_t number, IAsioDriver** driver) {
    if (!driver)
        return ASIO_LIST_BAD_ARGUMENT;
    AsioDriverEntry* entry = Find(list, number);
    if (!entry)
        return ASIO_LIST_NO_DRIVER;
    // An entry holds at most one reference, so a second open is refused instead of overwriting the
    // first pointer.
    if (entry->driver)
        return ASIO_LIST_ALREADY_OPEN;
    HRESULT hr = CoCreateInstance(entry->clsid, nullptr, CLSCTX_INPROC_SERVER, entry->clsid,
                                  reinterpret_cast<void**>(driver));
    if (FAILED(hr))
        return int32_t(hr);
    // The entry keeps the reference that CoCreateInstance gave; the caller's pointer is borrowed
    // and ends with the close.
    entry->driver = *driver;
    return 0;
}

int32_t AsioDriverListClose(AsioDriverList* list, int32_t number) {
    AsioDriverEntry* entry = Find(list, number);
    // An unknown or unopened number is no error, and clearing the pointer lets a repeated close
    // release only once.
    if (entry && entry->driver) {
        entry->driver->Release();
        entry->driver = nullptr;
    }
    return 0;
}

// Names over 31 characters come out cut: 28 characters and the dots. With no current driver the
// result is "".
void AsioDriverListCurrentName(const AsioDriverList* list, char name[32]) {
    name[0] = 0;
    if (list->current >= 0)
        AsioDriverListGetName(list, list->current, name, 32);
}

// s_driver is not touched here; AsioExit and AsioDriverListLoad both set it right afterwards.
void AsioDriverListRemoveCurrent(AsioDriverList* list) {
    if (list->current >= 0)
        AsioDriverListClose(list, list->current);
    list->current = -1;
}

bool AsioDriverListLoad(AsioDriverList* list, const char* name) {
    // Whole names are compared: a name cut to a short buffer would never match
    // the name asked for.
    AsioDriverEntry* entry = list->head;
    while (entry && strcmp(entry->name, name) != 0)
        entry = entry->next;
    // An unknown name returns before anything is closed, so the current driver stays loaded.
    if (!entry)
        return false;
    // The name is taken before the current driver is removed, as `current` is lost then. The
    // buffer is as large as an entry's name, so it is never cut.
    char previous[128] = {};
    if (list->current >= 0)
        AsioDriverListGetName(list, list->current, previous, sizeof(previous));
    // Closing first also lets the current driver be loaded anew, which would otherwise answer that
    // it is already open.
    AsioDriverListRemoveCurrent(list);
    if (AsioDriverListOpen(list, entry->number, &s_driver) == 0) {
        list->current = entry->number;
        return true;
    }
    s_driver = nullptr;
    // The same name is not tried twice. The nested call starts with no current driver, so its own
    // `previous` is empty and the recursion stops after one level.
    if (previous[0] && strcmp(previous, name) != 0)
        AsioDriverListLoad(list, previous);
    return false;
}

// Driver calls -----------------------------------------------------------------

int32_t AsioInit(AsioDriverInfo* info) {
    info->driverVersion = 0;
    std::strcpy(info->name, "No ASIO Driver");
    if (!s_driver)
        return ASIO_NOT_PRESENT;
    // The test is reversed against the other driver calls: here zero is the failure.
    if (!s_driver->init(info->systemReference)) {
        char text[124] = {};
        s_driver->getErrorMessage(text);
        text[sizeof(text) - 1] = 0;
        std::memcpy(info->errorMessage, text, sizeof(text));
        // From here on the wrappers answer ASIO_NOT_PRESENT. The entry still holds its reference,
        // which the next successful name lookup in AsioDriverListLoad or the destroy releases.
        s_driver = nullptr;
        return ASIO_NOT_PRESENT;
    }
    std::strcpy(info->errorMessage, "No ASIO Driver Error");
    char name[32] = {};
    s_driver->getDriverName(name);
    // The driver fills the whole 32 bytes as it likes, so the last one is forced to zero before
    // the copy.
    name[sizeof(name) - 1] = 0;
    std::memcpy(info->name, name, sizeof(name));
    info->driverVersion = s_driver->getDriverVersion();
    return 0;
}

void AsioExit(AsioDriverList* list) {
    // Without a list only the pointer is forgotten; the reference stays with the entry until its
    // list lets go of it.
    if (s_driver && list)
        AsioDriverListRemoveCurrent(list);
    s_driver = nullptr;
}

int32_t AsioStart() { return s_driver ? s_driver->start() : ASIO_NOT_PRESENT; }

int32_t AsioStop() { return s_driver ? s_driver->stop() : ASIO_NOT_PRESENT; }

int32_t AsioGetChannels(int32_t* inputs, int32_t* outputs) {
    if (s_driver)
        return s_driver->getChannels(inputs, outputs);
    *inputs = *outputs = 0;
    return ASIO_NOT_PRESENT;
}

int32_t AsioGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) {
    if (s_driver)
        return s_driver->getBufferSize(minimum, maximum, preferred, granularity);
    *minimum = *maximum = *preferred = *granularity = 0;
    return ASIO_NOT_PRESENT;
}

int32_t AsioGetSampleRate(double* rate) { return s_driver ? s_driver->getSampleRate(rate) : ASIO_NOT_PRESENT; }

int32_t AsioGetSamplePosition(AsioSamples* position, AsioSamples* timeStamp) {
    return s_driver ? s_driver->getSamplePosition(position, timeStamp) : ASIO_NOT_PRESENT;
}

int32_t AsioGetChannelInfo(AsioChannelInfo* info) {
    if (s_driver)
        return s_driver->getChannelInfo(info);
    info->channelGroup = -1;
    info->isActive = 0;
    std::strcpy(info->name, "None");
    return ASIO_NOT_PRESENT;
}

int32_t AsioCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, AsioCallbacks* callbacks) {
    if (s_driver)
        return s_driver->createBuffers(infos, count, size, callbacks);
    // Both halves of each pair are cleared, so that no earlier buffer address is left in the
    // caller's array.
    for (int32_t i = 0; i < count; i++)
        infos[i].buffers[0] = infos[i].buffers[1] = nullptr;
    return ASIO_NOT_PRESENT;
}

int32_t AsioDisposeBuffers() { return s_driver ? s_driver->disposeBuffers() : ASIO_NOT_PRESENT; }

int32_t AsioOutputReady() { return s_driver ? s_driver->outputReady() : ASIO_NOT_PRESENT; }

}  // namespace tonal
