// What the program knows about the machine. Its description travels unchanged to the authentication service as a
// fixed 92-byte little-endian record.
#pragma once

#include <cstdint>

const unsigned OS_SYSTEM_INFO_VERSION = 3;
const unsigned OS_SYSTEM_INFO_BYTES = 92;

// cpuFeatures bits.
const unsigned OS_CPU_AMD_3DNOW = 0x0001;
const unsigned OS_CPU_CMOV = 0x0002;
const unsigned OS_CPU_EST = 0x0004;
const unsigned OS_CPU_HTT = 0x0008;
const unsigned OS_CPU_MMX = 0x0010;
const unsigned OS_CPU_PSN = 0x0020;
const unsigned OS_CPU_SSE = 0x0040;
const unsigned OS_CPU_SSE2 = 0x0080;
const unsigned OS_CPU_SSE3 = 0x0100;
const unsigned OS_CPU_TSC = 0x0200;

// flags bits.
const unsigned OS_SYSINFO_MODEM = 0x1;
const unsigned OS_SYSINFO_MODEM_UNKNOWN = 0x2;
const unsigned OS_SYSINFO_DVD = 0x4;
const unsigned OS_SYSINFO_DVD_UNKNOWN = 0x8;

// directXCode values.
const unsigned OS_DIRECTX_9 = 0x9020;
const unsigned OS_DIRECTX_81_SP = 0x8161;
const unsigned OS_DIRECTX_81 = 0x8120;
const unsigned OS_DIRECTX_8 = 0x8020;

// The record's fields in wire order; the wire form comes from OsSystemInfoWrite.
struct OsSystemInfo {
    uint8_t version;  // 0 until filled
    uint16_t size;
    uint8_t processors;
    uint16_t cpuFeatures;
    uint16_t cpuMhz;
    uint16_t cpuSignature;  // family bits 8-11, model 4-7, stepping 0-3
    char cpuVendor[12];     // not terminated
    uint8_t osMajor;
    uint8_t osMinor;
    uint16_t memoryMb;
    uint32_t flags;
    uint32_t gpuDeviceId;
    uint32_t gpuDriverBuild;
    uint32_t gpuVendorId;
    uint16_t videoMemoryMb;
    uint16_t directXCode;
    char soundDevice[24];  // terminated
    char soundDriver[16];  // terminated
    uint32_t soundCaps;
};

// Fills the record (never fails; missing probes leave 0). Busy-waits about
// 100 ms at real-time priority and loads several libraries: keep the result.
void OsGetSystemInfo(OsSystemInfo* info);

void OsSystemInfoWrite(const OsSystemInfo& info, uint8_t dst[OS_SYSTEM_INFO_BYTES]);
// False when fewer than OS_SYSTEM_INFO_BYTES are given. The texts come back terminated.
bool OsSystemInfoRead(const uint8_t src[], unsigned bytes, OsSystemInfo* info);

// The sound system's device description, copied into every later record.
// Texts are cut to 23 and 15 characters; the numbers are packed as
// third | (first | second << 12) << 4.
void OsSetSoundDeviceInfo(const char device[], const char driver[], unsigned first, unsigned second,
                          unsigned third);

// The rules behind the probes, apart from the system.
struct OsCpuid {
    bool present;         // the flags register's bit 21 toggles
    unsigned maxLeaf;     // leaf 0 EAX
    unsigned vendor[3];   // leaf 0 EBX, EDX, ECX
    unsigned leaf1Eax, leaf1Ecx, leaf1Edx;
    unsigned maxExtLeaf;  // leaf 0x80000000 EAX
    unsigned ext1Edx;     // leaf 0x80000001 EDX
};
void OsCpuInfoFromCpuid(const OsCpuid& id, uint16_t* features, char vendor[12], uint16_t* signature);
void OsGetCpuInfo(uint16_t* features, char vendor[12], uint16_t* signature);

// Version words of a file's version resource: ms = major.minor, ls = build.revision.
// Both 0 without a resource or with one larger than 8192 bytes.
void OsGetFileVersion(const char file[], uint32_t* ms, uint32_t* ls);
// The major version must equal major; then the rest compares as at least.
bool OsFileVersionAtLeast(uint32_t ms, uint32_t ls, unsigned major, unsigned minor, unsigned build,
                          unsigned revision);
unsigned OsDirectXCode(bool hasD3d9, uint32_t d3d8Ms, uint32_t d3d8Ls, uint32_t ddrawMs, uint32_t ddrawLs);

// Bytes to MB, rounded to nearest, saturated to 16 bits.
uint16_t OsBytesToMb(uint64_t bytes);
// cycles over ms milliseconds in MHz (16 bits); from .9 MHz up counts as the next.
uint16_t OsCpuMhz(uint64_t cycles, unsigned ms);

// Whether the query could run; the answer goes to the out value.
bool OsHasDvdDrive(bool* present);
bool OsHasModemConnection(bool* modem);
