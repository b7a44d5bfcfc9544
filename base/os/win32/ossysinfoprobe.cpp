/*
 * Asks the system about file versions, the graphics adapter, video memory, DVD drives and modem
 * connections. The libraries behind these questions are loaded by name while the program runs, so
 * a missing one costs an answer and not the program's start. A probe follows one path: preset the
 * empty answer, open a CProbeLibrary, fetch the functions, return early if one is missing, then
 * ask. The library's destructor unloads it on every return, so whatever came from it has to be
 * released before the function ends. The version comparison and OsDirectXCode work on plain
 * numbers only.
 */
#include "base/os/win32/ossysinfo.h"

#include <windows.h>
#include <d3d8.h>
#include <ddraw.h>
#include <winioctl.h>

#include "base/os/win32/osguard.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

#include "base/os/win32/ossysinfoprobe.h"

// A library loaded by name for one probe and unloaded when it ends.
class CProbeLibrary {
public:
    explicit CProbeLibrary(const char name[]) : m_module(LoadLibraryA(name)) {}
    ~CProbeLibrary() {
        if (m_module)
            FreeLibrary(m_module);
    }
    // A copy would free the same module a second time.
    CProbeLibrary(const CProbeLibrary&) = delete;
    CProbeLibrary& operator=(const CProbeLibrary&) = delete;
    explicit operator bool() const { return m_module != nullptr; }
    // Sets *proc to null when the library or the function is missing. Callers chain these calls
    // with || and return on the first failure, so pointers not yet fetched are never used.
    template <class F>
    bool Get(F* proc, const char name[]) {
        *proc = m_module ? (F)(void*)GetProcAddress(m_module, name) : nullptr;
        return *proc != nullptr;
    }

private:
    HMODULE m_module;
};

const unsigned VERSION_RESOURCE_MAX = 8192;

// The zeros written first are the answer for each early return, so callers can use both words
// without checking for success.
void OsGetFileVersion(const char file[], uint32_t* ms, uint32_t* ls) {
    *ms = *ls = 0;
    CProbeLibrary version("version.dll");
    DWORD(WINAPI * getSize)(LPCSTR, LPDWORD);
    BOOL(WINAPI * getInfo)(LPCSTR, DWORD, DWORD, LPVOID);
    BOOL(WINAPI * query)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    if (!version.Get(&getSize, "GetFileVersionInfoSizeA") || !version.Get(&getInfo, "GetFileVersionInfoA") ||
        !version.Get(&query, "VerQueryValueA"))
        return;
    DWORD handle = 0;
    DWORD size = getSize(file, &handle);
    // Zero means the file or its version resource was not found; the upper limit is the size of
    // the stack block below.
    if (!size || size > VERSION_RESOURCE_MAX)
        return;
    // Aligned because the fixed version info is read in place, through a pointer into this block.
    alignas(8) uint8_t block[VERSION_RESOURCE_MAX];
    if (!getInfo(file, 0, size, block))
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    if (!query(block, "\\", (void**)&fixed, &fixedBytes) || !fixed || fixedBytes < sizeof(*fixed))
        return;
    *ms = fixed->dwFileVersionMS;
    *ls = fixed->dwFileVersionLS;
}

bool OsFileVersionAtLeast(uint32_t ms, uint32_t ls, unsigned major, unsigned minor, unsigned build,
                          unsigned revision) {
    if (HIWORD(ms) != major)
        return false;
    if (LOWORD(ms) != minor)
        return LOWORD(ms) > minor;
    // Build and revision form one number: 2600.881 is 0x0A280371, below 0x0A280385 for 2600.901.
    return ls >= (build << 16 | revision);
}

unsigned OsDirectXCode(bool hasD3d9, uint32_t d3d8Ms, uint32_t d3d8Ls, uint32_t ddrawMs, uint32_t ddrawLs) {
    if (hasD3d9)
        return OS_DIRECTX_9;
    if (OsFileVersionAtLeast(d3d8Ms, d3d8Ls, 4, 8, 1, 901) || OsFileVersionAtLeast(d3d8Ms, d3d8Ls, 5, 1, 2600, 901))
        return OS_DIRECTX_81_SP;
    if (OsFileVersionAtLeast(d3d8Ms, d3d8Ls, 4, 8, 1, 881) || OsFileVersionAtLeast(d3d8Ms, d3d8Ls, 5, 1, 2600, 881))
        return OS_DIRECTX_81;
    if (OsFileVersionAtLeast(ddrawMs, ddrawLs, 4, 8, 0, 400) || OsFileVersionAtLeast(ddrawMs, ddrawLs, 5, 1, 2258, 400))
        return OS_DIRECTX_8;
    return 0;
}

// Writes its three fields only on success and otherwise relies on the zeros the caller put there.
void OsProbeAdapter(OsSystemInfo* info) {
    const UINT SDK_VERSION_D3D8 = 120;
    // Leaves out the driver certification date, which can take long to determine and is not used
    // here.
    const DWORD NO_WHQL_LEVEL = 2;
    CProbeLibrary d3d8("d3d8.dll");
    IDirect3D8*(WINAPI * create)(UINT);
    if (!d3d8.Get(&create, "Direct3DCreate8"))
        return;
    IDirect3D8* d3d = create(SDK_VERSION_D3D8);
    if (!d3d)
        return;
    D3DADAPTER_IDENTIFIER8 id = {};
    if (SUCCEEDED(d3d->GetAdapterIdentifier(0, NO_WHQL_LEVEL, &id))) {
        info->gpuVendorId = id.VendorId;
        info->gpuDeviceId = id.DeviceId;
        // The low word of the driver version's low half is the build number; the other parts are
        // dropped.
        info->gpuDriverBuild = LOWORD(id.DriverVersion.LowPart);
    }
    // Has to come before the return, which unloads the library holding the object's code.
    d3d->Release();
}

uint64_t OsProbeVideoMemory() {
    static const GUID s_iidDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
    CProbeLibrary ddraw("ddraw.dll");
    HRESULT(WINAPI * create)(GUID*, IDirectDraw**, IUnknown*);
    if (!ddraw.Get(&create, "DirectDrawCreate"))
        return 0;
    IDirectDraw* dd = nullptr;
    if (FAILED(create(nullptr, &dd, nullptr)) || !dd)
        return 0;
    uint64_t total = 0;
    IDirectDraw7* dd7 = nullptr;
    // DirectDrawCreate yields only the first interface; the memory query needs the seventh.
    if (SUCCEEDED(dd->QueryInterface(s_iidDirectDraw7, (void**)&dd7)) && dd7) {
        DDSCAPS2 caps = {};
        // Restricts the count to memory on the adapter itself, leaving out system memory it can
        // reach.
        caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
        // The interface counts in 32 bits, so the total stays below 4 GB and OsBytesToMb makes at
        // most 4096 of it.
        DWORD totalBytes = 0, freeBytes = 0;
        if (SUCCEEDED(dd7->GetAvailableVidMem(&caps, &totalBytes, &freeBytes)))
            total = totalBytes;
        dd7->Release();
    }
    dd->Release();
    return total;
}

// Judges each CD-ROM interface twice: by the text "dvd" in its device path, then by the media type
// the drive reports, which overrides the text. The search ends at the first drive found to be a
// DVD drive. The result stays false when no drive gave an answer, which also covers a machine
// without drives.
bool OsHasDvdDrive(bool* present) {
    const unsigned DETAIL_BYTES = 1024;  // a device path of MAX_PATH and the record's head, with room
    static const GUID s_classCdrom = {0x4d36e965, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    static const GUID s_interfaceCdrom = {0x53f56308, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
    const DWORD DIGCF_PRESENT_ = 0x2, DIGCF_DEVICEINTERFACE_ = 0x10;
    const DWORD DEVICE_TYPE_DVD = 51, DEVICE_TYPE_CDROM = 2;
    struct InterfaceData {
        DWORD cbSize;
        GUID classGuid;
        DWORD flags;
        ULONG_PTR reserved;
    };
    // The head of a record of variable length; the path runs on past the one declared character.
    struct InterfaceDetail {
        DWORD cbSize;
        char devicePath[1];
    };
    *present = false;
    CProbeLibrary setupapi("setupapi.dll");
    HANDLE(WINAPI * getClassDevs)(const GUID*, PCSTR, HWND, DWORD);
    BOOL(WINAPI * enumInterfaces)(HANDLE, void*, const GUID*, DWORD, InterfaceData*);
    BOOL(WINAPI * getDetail)(HANDLE, InterfaceData*, InterfaceDetail*, DWORD, DWORD*, void*);
    BOOL(WINAPI * getProperty)(HANDLE, void*, DWORD, DWORD*, BYTE*, DWORD, DWORD*);
    BOOL(WINAPI * destroyList)(HANDLE);
    if (!setupapi.Get(&getClassDevs, "SetupDiGetClassDevsA") ||
        !setupapi.Get(&enumInterfaces, "SetupDiEnumDeviceInterfaces") ||
        !setupapi.Get(&getDetail, "SetupDiGetDeviceInterfaceDetailA") ||
        !setupapi.Get(&getProperty, "SetupDiGetDeviceRegistryPropertyA") ||
        !setupapi.Get(&destroyList, "SetupDiDestroyDeviceInfoList"))
        return false;

    bool result = false;
    HANDLE devices = getClassDevs(&s_classCdrom, nullptr, nullptr, DIGCF_PRESENT_);
    HANDLE interfaces = getClassDevs(&s_interfaceCdrom, nullptr, nullptr, DIGCF_PRESENT_ | DIGCF_DEVICEINTERFACE_);
    if (interfaces != INVALID_HANDLE_VALUE) {
        for (DWORD index = 0;; ++index) {
            InterfaceData data = {};
            data.cbSize = sizeof(data);
            if (!enumInterfaces(interfaces, nullptr, &s_interfaceCdrom, index, &data))
                break;
            DWORD bytes = 0;
            // Called without a buffer just to learn the size; it fails by design, so its result is
            // ignored and bytes is checked.
            getDetail(interfaces, &data, nullptr, 0, &bytes, nullptr);
            if (!bytes)
                break;
            // On the stack: the crash report measures the machine with the heap exhausted.
            union {
                InterfaceDetail record;
                char bytes[DETAIL_BYTES];
            } detail = {};
            // A record that does not fit is skipped and the search goes on with the next drive.
            if (bytes >= sizeof(detail))
                continue;
            // The system wants the size of its own fixed part here, not of the buffer: 5 in a
            // 32-bit build, where its record is packed, and 8 in a 64-bit one. The size of the
            // local struct would be 8 in both.
            detail.record.cbSize = sizeof(void*) == 8 ? 8 : 5;  // the system's fixed part of the record
            if (!getDetail(interfaces, &data, &detail.record, bytes, nullptr, nullptr))
                break;
            if (StrStrI(detail.record.devicePath, "dvd")) {
                *present = true;
                result = true;
            }
            HANDLE device = CreateFileA(detail.record.devicePath, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (device == INVALID_HANDLE_VALUE)
                continue;
            // The media list has a variable length, so the reply gets more room than the declared
            // struct.
            union {
                GET_MEDIA_TYPES types;
                uint8_t bytes[2048];
            } media = {};
            DWORD returned = 0;
            if (DeviceIoControl(device, IOCTL_STORAGE_GET_MEDIA_TYPES, nullptr, 0, &media, sizeof(media), &returned,
                                nullptr)) {
                // Other device types, or a failed request, leave the answer taken from the path as
                // it is.
                if (media.types.DeviceType == DEVICE_TYPE_DVD)
                    *present = true, result = true;
                else if (media.types.DeviceType == DEVICE_TYPE_CDROM)
                    *present = false, result = true;
            }
            CloseHandle(device);
            if (*present)
                break;
        }
        destroyList(interfaces);
    }
    // The two lists are freed apart because either call may have failed alone.
    if (devices != INVALID_HANDLE_VALUE)
        destroyList(devices);
    return result;
}

namespace {
// Carries both values through the single pointer that a guarded call passes on.
struct ModemQuery {
    BOOL(WINAPI* connectedState)(DWORD*, DWORD);
    bool* modem;
};

// Writes only a "yes", and only after the library call has returned, so a fault inside that call
// leaves the preset false.
void QueryModem(void* param) {
    const DWORD CONNECTION_MODEM = 0x1;
    auto query = (ModemQuery*)param;
    DWORD flags = 0;
    if (query->connectedState(&flags, 0) && (flags & CONNECTION_MODEM))
        *query->modem = true;
}
}  // namespace

// False only when the library or its function is missing. A fault is logged and then counts as an
// answer of "no modem".
bool OsHasModemConnection(bool* modem) {
    *modem = false;
    CProbeLibrary wininet("wininet.dll");
    ModemQuery query = {nullptr, modem};
    if (!wininet.Get(&query.connectedState, "InternetGetConnectedState"))
        return false;
    // Some versions of the library fault in here.
    if (!OsCallGuarded(QueryModem, &query))
        LogPrintf(LOG_ERROR, "InternetGetConnectedState() has thrown an exception.");
    return true;
}
