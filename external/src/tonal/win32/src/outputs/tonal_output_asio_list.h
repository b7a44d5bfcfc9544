#pragma once

#include <windows.h>

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_driver.h"

namespace tonal {

// The ASIO drivers registered on the machine, and the one loaded driver that
// every driver call goes to.

// Answers of the list; a failing COM result is passed on unchanged.
constexpr int32_t ASIO_LIST_BAD_ARGUMENT = -5001;
constexpr int32_t ASIO_LIST_ALREADY_OPEN = -5002;
constexpr int32_t ASIO_LIST_NO_DRIVER = -5003;
// The driver calls' answer when no driver is loaded.
constexpr int32_t ASIO_NOT_PRESENT = -1000;

struct AsioDriverEntry {
    int32_t number;  // position in the list, 0 first
    CLSID clsid;
    char path[512];  // the driver's DLL
    char name[128];
    IAsioDriver* driver;  // null until opened
    AsioDriverEntry* next;
};

struct AsioDriverList {
    AsioDriverEntry* head;
    int32_t count;
    int32_t current;  // -1 when none
};

// Reads "software\asio" below HKEY_LOCAL_MACHINE; a driver is listed when its
// class id names an existing DLL below HKEY_CLASSES_ROOT "clsid".
TonalResult AsioDriverListCreate(AsioDriverList** list);
// Frees every entry, releasing open drivers, last entry first.
void AsioDriverListDestroy(AsioDriverList* list);

// The entry's name into `name`: whole when it fits, else cut with "..." at its end.
int32_t AsioDriverListGetName(const AsioDriverList* list, int32_t number, char* name, int32_t length);
int32_t AsioDriverListOpen(AsioDriverList* list, int32_t number, IAsioDriver** driver);
int32_t AsioDriverListClose(AsioDriverList* list, int32_t number);
void AsioDriverListCurrentName(const AsioDriverList* list, char name[32]);
void AsioDriverListRemoveCurrent(AsioDriverList* list);
// Loads the listed driver of that name; when that fails the driver current
// before is loaded again (the answer stays false).
bool AsioDriverListLoad(AsioDriverList* list, const char* name);

// What the driver's init reports.
struct AsioDriverInfo {
    int32_t version;
    int32_t driverVersion;
    char name[32];
    char errorMessage[124];
    void* systemReference;
};
static_assert(sizeof(void*) != 4 || sizeof(AsioDriverInfo) == 168);

// The loaded driver's calls; ASIO_NOT_PRESENT, with the out values filled with
// their defaults, when no driver is loaded.
int32_t AsioInit(AsioDriverInfo* info);
void AsioExit(AsioDriverList* list);
int32_t AsioStart();
int32_t AsioStop();
int32_t AsioGetChannels(int32_t* inputs, int32_t* outputs);
int32_t AsioGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity);
int32_t AsioGetSampleRate(double* rate);
int32_t AsioGetSamplePosition(AsioSamples* position, AsioSamples* timeStamp);
int32_t AsioGetChannelInfo(AsioChannelInfo* info);
int32_t AsioCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, AsioCallbacks* callbacks);
int32_t AsioDisposeBuffers();
int32_t AsioOutputReady();

}  // namespace tonal
