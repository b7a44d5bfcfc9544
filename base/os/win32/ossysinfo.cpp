/*
 * Gathers a description of the machine into OsSystemInfo and converts it to and from its wire
 * record. OsGetSystemInfo zeroes the struct and then runs the probes one after another, so a probe
 * that fails leaves zeros behind. The sound fields come from statics that OsSetSoundDeviceInfo
 * filled earlier; a description taken before that call carries empty ones. OsSystemInfoWrite and
 * OsSystemInfoRead list the fields by hand in the same order and have to change together.
 */
#include "base/os/win32/ossysinfo.h"

#include <windows.h>
#include <x86intrin.h>

#include <cpuid.h>

#include "base/os/win32/core/exetime.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

#include "base/os/win32/ossysinfoprobe.h"

// Written by the sound system when a device starts, read by later records; no lock.
static char s_soundDevice[24];
static char s_soundDriver[16];
static uint32_t s_soundCaps;

// Packs third into bits 0-3, first into 4-15 and second into 16-31: first 1, second 2, third 5
// gives 0x20015. Nothing is masked, so third must stay below 16 and first below 4096.
void OsSetSoundDeviceInfo(const char device[], const char driver[], unsigned first, unsigned second,
                          unsigned third) {
    StrCopy(s_soundDevice, device, sizeof(s_soundDevice));
    StrCopy(s_soundDriver, driver, sizeof(s_soundDriver));
    s_soundCaps = third | (first | second << 12) << 4;
}

namespace {

// Appends values low byte first, one byte at a time, so neither struct padding nor the alignment
// of dst matters. It knows no end: the caller supplies room for everything it writes.
class CWireWriter {
public:
    explicit CWireWriter(uint8_t* dst) : m_pos(dst) {}
    void U8(unsigned v) { *m_pos++ = (uint8_t)v; }
    void U16(unsigned v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
    void Bytes(const char src[], unsigned n) {
        MemCopy(m_pos, src, n);
        m_pos += n;
    }

private:
    uint8_t* m_pos;
};

class CWireReader {
public:
    explicit CWireReader(const uint8_t* src) : m_pos(src) {}
    uint8_t U8() { return *m_pos++; }
    uint16_t U16() {
        unsigned lo = U8();
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        return (uint16_t)(lo | U8() << 8);
    }
    uint32_t U32() {
        uint32_t lo = U16();
        // Without the cast a high half of 0x8000 or more would be shifted into the sign bit of an
        // int.
        return lo | (uint32_t)U16() << 16;
    }
    void Bytes(char dst[], unsigned n) {
        MemCopy(dst, m_pos, n);
        m_pos += n;
    }

private:
    const uint8_t* m_pos;
};

}  // namespace

// The widths add up to OS_SYSTEM_INFO_BYTES: the vendor starts at offset 12, flags at 28, the
// sound texts at 48 and 72, soundCaps at 88.
void OsSystemInfoWrite(const OsSystemInfo& info, uint8_t dst[OS_SYSTEM_INFO_BYTES]) {
    CWireWriter w(dst);
    w.U8(info.version);
    w.U8(0);
    w.U16(info.size);
    w.U8(info.processors);
    w.U8(0);
    w.U16(info.cpuFeatures);
    w.U16(info.cpuMhz);
    w.U16(info.cpuSignature);
    w.Bytes(info.cpuVendor, sizeof(info.cpuVendor));
    w.U8(info.osMajor);
    w.U8(info.osMinor);
    w.U16(info.memoryMb);
    w.U32(info.flags);
    w.U32(info.gpuDeviceId);
    w.U32(info.gpuDriverBuild);
    w.U32(info.gpuVendorId);
    w.U16(info.videoMemoryMb);
    w.U16(info.directXCode);
    w.Bytes(info.soundDevice, sizeof(info.soundDevice));
    w.Bytes(info.soundDriver, sizeof(info.soundDriver));
    w.U32(info.soundCaps);
}

// On false *info is untouched. Bytes beyond the record are ignored, and version and size are
// handed over as read, without a comparison.
bool OsSystemInfoRead(const uint8_t src[], unsigned bytes, OsSystemInfo* info) {
    if (bytes < OS_SYSTEM_INFO_BYTES)
        return false;
    CWireReader r(src);
    info->version = r.U8();
    r.U8();
    info->size = r.U16();
    info->processors = r.U8();
    r.U8();
    info->cpuFeatures = r.U16();
    info->cpuMhz = r.U16();
    info->cpuSignature = r.U16();
    r.Bytes(info->cpuVendor, sizeof(info->cpuVendor));
    info->osMajor = r.U8();
    info->osMinor = r.U8();
    info->memoryMb = r.U16();
    info->flags = r.U32();
    info->gpuDeviceId = r.U32();
    info->gpuDriverBuild = r.U32();
    info->gpuVendorId = r.U32();
    info->videoMemoryMb = r.U16();
    info->directXCode = r.U16();
    r.Bytes(info->soundDevice, sizeof(info->soundDevice));
    r.Bytes(info->soundDriver, sizeof(info->soundDriver));
    info->soundCaps = r.U32();
    // The bytes may fill the arrays to the last character, so the terminator replaces that one.
    info->soundDevice[sizeof(info->soundDevice) - 1] = 0;
    info->soundDriver[sizeof(info->soundDriver) - 1] = 0;
    return true;
}

void OsCpuInfoFromCpuid(const OsCpuid& id, uint16_t* features, char vendor[12], uint16_t* signature) {
    *features = 0;
    *signature = 0;
    MemZero(vendor, 12);
    if (!id.present)
        return;
    MemCopy(vendor, id.vendor, 12);
    unsigned bits = 0;
    // Twelve bits of the signature are kept: 0x306C3 becomes 0x6C3, family 6, model 12, stepping
    // 3.
    if (id.maxLeaf >= 1) {
        *signature = (uint16_t)(id.leaf1Eax & 0xFFF);
        static const struct {
            unsigned feature;
            bool ecx;
            unsigned bit;
        } s_map[] = {
            {OS_CPU_CMOV, false, 15}, {OS_CPU_EST, true, 7},   {OS_CPU_HTT, false, 28},
            {OS_CPU_MMX, false, 23},  {OS_CPU_PSN, false, 18}, {OS_CPU_SSE, false, 25},
            {OS_CPU_SSE2, false, 26}, {OS_CPU_SSE3, true, 0},  {OS_CPU_TSC, false, 4},
        };
        for (const auto& m : s_map)
            if (((m.ecx ? id.leaf1Ecx : id.leaf1Edx) >> m.bit) & 1)
                bits |= m.feature;
    }
    // The vendor text has no terminator, hence the fixed length. Bit 31 counts only for this
    // vendor and only when the extended leaf exists.
    if (MemCmp(vendor, "AuthenticAMD", 12) == 0 && id.maxExtLeaf >= 0x80000001 && (id.ext1Edx >> 31))
        bits |= OS_CPU_AMD_3DNOW;
    *features = (uint16_t)bits;
}

void OsGetCpuInfo(uint16_t* features, char vendor[12], uint16_t* signature) {
    OsCpuid id = {};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Zero when the flags register's bit 21 does not toggle.
    id.maxLeaf = __get_cpuid_max(0, &ebx);
    // A processor whose highest leaf is 0 also returns 0 above, but then EBX holds the first
    // vendor letters.
    id.present = id.maxLeaf != 0 || ebx != 0;
    if (id.present) {
        __cpuid(0, eax, ebx, ecx, edx);
        id.maxLeaf = eax;
        id.vendor[0] = ebx, id.vendor[1] = edx, id.vendor[2] = ecx;
        if (id.maxLeaf >= 1)
            __cpuid(1, id.leaf1Eax, ebx, id.leaf1Ecx, id.leaf1Edx);
        __cpuid(0x80000000, id.maxExtLeaf, ebx, ecx, edx);
        if (id.maxExtLeaf >= 0x80000001)
            __cpuid(0x80000001, eax, ebx, ecx, id.ext1Edx);
    }
    OsCpuInfoFromCpuid(id, features, vendor, signature);
}

// Adding half a megabyte before the shift rounds: 1.5 MB gives 2, one byte less gives 1.
uint16_t OsBytesToMb(uint64_t bytes) {
    uint64_t mb = (bytes + 0x80000) >> 20;
    return (uint16_t)(mb > 0xFFFF ? 0xFFFF : mb);
}

// Adds 0.1 MHz before the division cuts the fraction: 299,990,000 cycles in 100 ms are 2999.9 MHz
// and give 3000, while 2999.5 gives 2999. Zero ms gives 0 instead of a division by zero.
uint16_t OsCpuMhz(uint64_t cycles, unsigned ms) {
    return ms ? (uint16_t)((cycles + 100ull * ms) / (1000ull * ms)) : 0;
}

// Counts time stamp ticks over at least 100 ms. The raised priorities make a thread switch between
// reading the clock and reading the counter unlikely. The caller checks OS_CPU_TSC first, since
// the instruction faults without it.
static uint16_t MeasureCpuMhz() {
    HANDLE thread = GetCurrentThread(), process = GetCurrentProcess();
    int threadPriority = GetThreadPriority(thread);
    DWORD priorityClass = GetPriorityClass(process);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
    unsigned start = ExeTimeGetMs(), now;
    // Waits for the clock to step, so that the measured span starts at the edge of a tick.
    while ((now = ExeTimeGetMs()) == start) {
    }
    start = now;
    uint64_t cycles = __rdtsc();
    while ((now = ExeTimeGetMs()) - start < 100) {
    }
    cycles = __rdtsc() - cycles;
    SetThreadPriority(thread, threadPriority);
    SetPriorityClass(process, priorityClass);
    // Divides by the time that really passed, since a coarse clock can step past 100.
    return OsCpuMhz(cycles, now - start);
}

// RtlGetVersion comes first because GetVersion may report an older system to a program whose
// manifest does not name the running one.
static void GetOsVersion(OsSystemInfo* info) {
    using FRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    static_assert(sizeof(OSVERSIONINFOEXW) == 284);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll")) {
        auto getVersion = (FRtlGetVersion)(void*)GetProcAddress(ntdll, "RtlGetVersion");
        OSVERSIONINFOEXW version = {};
        version.dwOSVersionInfoSize = sizeof(version);
        if (getVersion && getVersion(&version) == 0) {
            info->osMajor = (uint8_t)version.dwMajorVersion;
            info->osMinor = (uint8_t)version.dwMinorVersion;
            return;
        }
    }
    DWORD version = GetVersion();
    info->osMajor = LOBYTE(version);
    info->osMinor = HIBYTE(version);
}

void OsGetSystemInfo(OsSystemInfo* info) {
    MemZero(info, sizeof(*info));
    info->version = OS_SYSTEM_INFO_VERSION;
    info->size = OS_SYSTEM_INFO_BYTES;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    info->processors = (uint8_t)system.dwNumberOfProcessors;

    OsGetCpuInfo(&info->cpuFeatures, info->cpuVendor, &info->cpuSignature);
    if (info->cpuFeatures & OS_CPU_TSC)
        info->cpuMhz = MeasureCpuMhz();

    GetOsVersion(info);

    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory))
        info->memoryMb = OsBytesToMb(memory.ullTotalPhys);

    bool found;
    // Three outcomes stay apart: a query that could not run sets the UNKNOWN bit, a hit sets the
    // plain bit, and a clean "no" sets neither.
    if (!OsHasModemConnection(&found))
        info->flags |= OS_SYSINFO_MODEM_UNKNOWN;
    else if (found)
        info->flags |= OS_SYSINFO_MODEM;
    if (!OsHasDvdDrive(&found))
        info->flags |= OS_SYSINFO_DVD_UNKNOWN;
    else if (found)
        info->flags |= OS_SYSINFO_DVD;

    OsProbeAdapter(info);
    info->videoMemoryMb = OsBytesToMb(OsProbeVideoMemory());

    uint32_t d9Ms, d9Ls, d8Ms, d8Ls, ddMs, ddLs;
    OsGetFileVersion("d3d9.dll", &d9Ms, &d9Ls);
    OsGetFileVersion("d3d8.dll", &d8Ms, &d8Ls);
    OsGetFileVersion("ddraw.dll", &ddMs, &ddLs);
    // Either version word being nonzero counts as Direct3D 9 being present; its actual version
    // plays no part.
    info->directXCode = (uint16_t)OsDirectXCode(d9Ms || d9Ls, d8Ms, d8Ls, ddMs, ddLs);

    MemCopy(info->soundDevice, s_soundDevice, sizeof(info->soundDevice));
    MemCopy(info->soundDriver, s_soundDriver, sizeof(info->soundDriver));
    info->soundCaps = s_soundCaps;
}
