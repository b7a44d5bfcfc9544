/*
 * Finds the default playback device among those DirectSound enumerates and describes its driver
 * from the version resource of the driver's file. DsReadDriverInfo resets the result, learns the
 * default device's GUID and starts the enumeration; the callback counts devices and hands the
 * matching one on for its file to be read. Whatever can't be read keeps its default, so the result
 * is usable after a failure at any step. The table of EAX levels, which the device probes from top
 * to bottom, is kept here as well.
 */
#include "engine/sound/ds/dsdeviceinfo.h"

#include <mmreg.h>
#include <mmsystem.h>

#include <dsound.h>

#include <vector>

#include "base/rtl/str.h"

namespace {

const ULONG ALL_PARAMETERS = 1;
const ULONG SLOT_ALL_PARAMETERS = 0x10001;
const unsigned VERSION_BYTES = 8192;

using FEnumerate = HRESULT(WINAPI*)(LPDSENUMCALLBACKA, LPVOID);
using FGetDeviceId = HRESULT(WINAPI*)(LPCGUID, LPGUID);

// Travels through the enumeration as its untyped parameter: where to write, and which GUID marks
// the default device.
struct EnumContext {
    DsDriverInfo* info;
    GUID defaultDevice;
};

// The version resource's fixed part and, with English text in UTF-16, its company.
void AddDriverFile(EnumContext* context, const char description[], const char module[]) {
    DsDriverInfo* info = context->info;
    char path[MAX_PATH];
    // The length leaves out the terminator; a result of MAX_PATH or more means that the path did
    // not fit and was not written.
    const UINT chars = GetSystemDirectoryA(path, MAX_PATH);
    if (!chars || chars >= MAX_PATH)
        return;
    // Written over the terminator: a directory of 19 characters leaves 260 - 19 = 241 for the
    // rest.
    StrPrintf(path + chars, MAX_PATH - chars, "\\drivers\\%s", module);
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSizeA(path, &handle);
    // A larger resource is read only up to this limit.
    bytes = bytes < VERSION_BYTES ? bytes : VERSION_BYTES;
    // At least one byte, so the data pointer is valid even when the file has no version resource.
    std::vector<uint8_t> data(bytes ? bytes : 1);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    // Any failure leaves no fixed part, and the report then shows zero for both halves of the
    // version. On success the pointer leads into the data vector and lives no longer than it.
    if (!bytes || !GetFileVersionInfoA(path, 0, bytes, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedBytes) ||
        fixedBytes < sizeof(VS_FIXEDFILEINFO))
        fixed = nullptr;
    const unsigned used = StrLen(info->text);
    StrPrintf(info->text + used, sizeof(info->text) - used,
              "Description  = %s\r\nModule       = %s\r\nVersion (MS) = 0x%08x\r\nVersion (LS) = 0x%08x\r\n",
              description, module, fixed ? (unsigned)fixed->dwFileVersionMS : 0u,
              fixed ? (unsigned)fixed->dwFileVersionLS : 0u);
    StrCopy(info->deviceName, description, sizeof(info->deviceName));
    WORD* languages = nullptr;
    UINT languageBytes = 0;
    if (!fixed || !VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&languages),
                                  &languageBytes))
        return;
    // The table holds pairs of language and code page. Eight bytes are four words, giving pairs at
    // 0 and 2; the i + 1 test drops an odd word at the end.
    for (UINT i = 0; i + 1 < languageBytes / sizeof(WORD); i += 2) {
        // US English is 0x0409 and UTF-16 is code page 1200, or 0x04B0; together they spell the
        // block name 040904b0 used below.
        if (languages[i] != 0x0409 || languages[i + 1] != 1200)
            continue;
        char* company = nullptr;
        UINT companyChars = 0;
        if (VerQueryValueA(data.data(), "\\StringFileInfo\\040904b0\\CompanyName", reinterpret_cast<void**>(&company),
                           &companyChars) &&
            company) {
            const unsigned at = StrLen(info->text);
            StrPrintf(info->text + at, sizeof(info->text) - at, "Company      = %s\r\n", company);
            StrCopy(info->vendorName, company, sizeof(info->vendorName));
        }
        // Only the first matching pair is tried. If it names no company, the vendor stays at its
        // default.
        return;
    }
}

BOOL CALLBACK EnumDevice(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID param) {
    EnumContext* context = static_cast<EnumContext*>(param);
    // TRUE continues the enumeration. DirectSound lists its primary driver entry without a GUID,
    // so that one is passed over and not counted as a device.
    if (!guid || !description || !module || !context)
        return TRUE;
    ++context->info->deviceCount;
    if (IsEqualGUID(*guid, context->defaultDevice))
        AddDriverFile(context, description, module);
    return TRUE;
}

}  // namespace

// The last two rows are also read by position: entry 0 must stay the listener's set and entry 1
// the buffer's, or settings would be written to the wrong set. The count must match the filled
// entries, since the probe stops there.
const DsEaxLevel DS_EAX_LEVELS[4] = {
    {5, 4, 6,
     {{{0x57E13437, 0xB932, 0x4AB2, {0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE}}, ALL_PARAMETERS},
      {{0x91F9590F, 0xC388, 0x407A, {0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC}}, SLOT_ALL_PARAMETERS},
      {{0x8F5F7ACA, 0x9608, 0x4965, {0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE}}, SLOT_ALL_PARAMETERS},
      {{0x3C0F5252, 0x9834, 0x46F0, {0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30}}, SLOT_ALL_PARAMETERS},
      {{0xE2EB0EAA, 0xE806, 0x45E7, {0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3}}, SLOT_ALL_PARAMETERS},
      {{0x5EDF82F0, 0x24A7, 0x4F38, {0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1}}, ALL_PARAMETERS}}},
    {4, 3, 6,
     {{{0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}}, ALL_PARAMETERS},
      {{0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}}, SLOT_ALL_PARAMETERS},
      {{0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}}, SLOT_ALL_PARAMETERS},
      {{0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}}, SLOT_ALL_PARAMETERS},
      {{0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}}, SLOT_ALL_PARAMETERS},
      {{0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}}, ALL_PARAMETERS}}},
    {3, 2, 2,
     {{{0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}}, ALL_PARAMETERS},
      {{0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}}, ALL_PARAMETERS}}},
    {2, 1, 2,
     {{{0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}}, ALL_PARAMETERS},
      {{0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}}, ALL_PARAMETERS}}},
};

void DsReadDriverInfo(HMODULE dsound, DsDriverInfo* info) {
    *info = DsDriverInfo();
    const auto enumerate = reinterpret_cast<FEnumerate>(reinterpret_cast<void*>(GetProcAddress(dsound, "DirectSoundEnumerateA")));
    if (!enumerate)
        return;
    // Starts with the general id for default playback. GetDeviceID replaces it with the real
    // device's GUID, the one the enumeration reports; without that entry the comparison normally
    // finds nothing and the names keep their defaults.
    EnumContext context = {info, DSDEVID_DefaultPlayback};
    if (const auto getId = reinterpret_cast<FGetDeviceId>(reinterpret_cast<void*>(GetProcAddress(dsound, "GetDeviceID"))))
        getId(&DSDEVID_DefaultPlayback, &context.defaultDevice);
    // The callbacks run before this returns, so the context can live on the stack.
    enumerate(EnumDevice, &context);
}
