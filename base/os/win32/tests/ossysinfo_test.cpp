/*
 * Checks the system information record: its byte layout on the wire, the functions that derive its
 * fields, and a fill from the machine the test runs on. The derivations take CPUID registers,
 * version numbers and counts as arguments, so made-up values can reach each limit; only the last
 * test depends on the real machine. The sample record gives its fields different values, so one
 * written at the wrong place or width shows in the byte comparison.
 */
#include "base/os/win32/ossysinfo.h"

#include <gtest/gtest.h>

#include <cstring>

static OsSystemInfo SampleInfo() {
    OsSystemInfo info = {};
    info.version = 3;
    info.size = 92;
    info.processors = 4;
    info.cpuFeatures = 0x02F2;
    info.cpuMhz = 0x0BB8;
    info.cpuSignature = 0x06F6;
    // The vendor is 12 characters with no terminator, as the wire has no room for one, hence
    // memcpy here and memcmp in the checks.
    memcpy(info.cpuVendor, "GenuineIntel", 12);
    info.osMajor = 6;
    info.osMinor = 1;
    info.memoryMb = 0x0800;
    info.flags = 0x0000000A;
    info.gpuDeviceId = 0x11223344;
    info.gpuDriverBuild = 0x1B58;
    info.gpuVendorId = 0x000010DE;
    info.videoMemoryMb = 0x0100;
    info.directXCode = 0x9020;
    strcpy(info.soundDevice, "Speakers");
    strcpy(info.soundDriver, "dsound");
    info.soundCaps = 0xA0B0C0D0;
    return info;
}

// Numbers go low byte first, so cpuMhz 0x0BB8 becomes B8 0B; osMajor and osMinor take one byte
// each. The rows add up to 12 + 12 + 8 + 12 + 4 + 24 + 16 + 4 = 92, the value held in the size
// field.
TEST(OsSystemInfo, WireLayout) {
    // clang-format off
    static const uint8_t s_expected[OS_SYSTEM_INFO_BYTES] = {
        3, 0, 92, 0,  4, 0, 0xF2, 0x02,  0xB8, 0x0B, 0xF6, 0x06,
        'G', 'e', 'n', 'u', 'i', 'n', 'e', 'I', 'n', 't', 'e', 'l',
        6, 1, 0x00, 0x08,  0x0A, 0, 0, 0,
        0x44, 0x33, 0x22, 0x11,  0x58, 0x1B, 0, 0,  0xDE, 0x10, 0, 0,
        0x00, 0x01, 0x20, 0x90,
        'S', 'p', 'e', 'a', 'k', 'e', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        'd', 's', 'o', 'u', 'n', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xD0, 0xC0, 0xB0, 0xA0,
    };
    // clang-format on
    uint8_t wire[OS_SYSTEM_INFO_BYTES + 1];
    // The extra last byte is a guard: it must still be 0xEE after the write.
    memset(wire, 0xEE, sizeof(wire));
    OsSystemInfoWrite(SampleInfo(), wire);
    EXPECT_EQ(memcmp(wire, s_expected, OS_SYSTEM_INFO_BYTES), 0);
    EXPECT_EQ(wire[OS_SYSTEM_INFO_BYTES], 0xEE);

    OsSystemInfo back;
    ASSERT_TRUE(OsSystemInfoRead(wire, OS_SYSTEM_INFO_BYTES, &back));
    uint8_t again[OS_SYSTEM_INFO_BYTES];
    // Writing the record again compares bytes on the wire rather than structs, whose padding may
    // differ.
    OsSystemInfoWrite(back, again);
    EXPECT_EQ(memcmp(again, s_expected, OS_SYSTEM_INFO_BYTES), 0);
    EXPECT_FALSE(OsSystemInfoRead(wire, OS_SYSTEM_INFO_BYTES - 1, &back));
}

TEST(OsSystemInfo, ReadTerminatesTexts) {
    uint8_t wire[OS_SYSTEM_INFO_BYTES];
    memset(wire, 'x', sizeof(wire));
    OsSystemInfo info;
    ASSERT_TRUE(OsSystemInfoRead(wire, sizeof(wire), &info));
    // The fields arrive full of 'x', so the last byte of each gives way to the terminator: 24
    // bytes keep 23 characters and 16 keep 15. The read also succeeds with 'x' bytes in version
    // and size, so it does not judge those fields.
    EXPECT_EQ(strlen(info.soundDevice), 23u);
    EXPECT_EQ(strlen(info.soundDriver), 15u);
}

TEST(OsSystemInfo, CpuInfoFromCpuid) {
    uint16_t features, signature;
    char vendor[12];

    OsCpuid none = {};
    // All bits are set while present stays false, so any feature reported would come from a
    // register that must be ignored.
    none.leaf1Edx = ~0u;
    OsCpuInfoFromCpuid(none, &features, vendor, &signature);
    EXPECT_EQ(features, 0);
    EXPECT_EQ(signature, 0);
    EXPECT_EQ(memcmp(vendor, "\0\0\0\0\0\0\0\0\0\0\0\0", 12), 0);

    OsCpuid amd = {};
    amd.present = true;
    amd.maxLeaf = 1;
    memcpy(amd.vendor, "AuthenticAMD", 12);
    amd.leaf1Eax = 0x00020F32;
    amd.leaf1Edx = 1u << 15 | 1u << 28 | 1u << 23 | 1u << 18 | 1u << 25 | 1u << 26 | 1u << 4;
    amd.leaf1Ecx = 1u << 7 | 1u << 0;
    amd.maxExtLeaf = 0x80000001;
    amd.ext1Edx = 1u << 31;
    OsCpuInfoFromCpuid(amd, &features, vendor, &signature);
    // Seven bits from leaf1Edx, two from leaf1Ecx and one from ext1Edx fill the ten low bits.
    EXPECT_EQ(features, 0x03FF);
    // The signature is the low 16 bits of leaf1Eax: 0x00020F32 gives 0x0F32.
    EXPECT_EQ(signature, 0x0F32);
    EXPECT_EQ(memcmp(vendor, "AuthenticAMD", 12), 0);

    amd.maxExtLeaf = 0x80000000;  // the extended leaf is not there to ask
    OsCpuInfoFromCpuid(amd, &features, vendor, &signature);
    EXPECT_EQ(features, 0x03FE);

    // The copy keeps bit 31 of ext1Edx and again reports the extended leaf, yet the feature must
    // stay off for this vendor.
    OsCpuid intel = amd;
    memcpy(intel.vendor, "GenuineIntel", 12);
    intel.maxExtLeaf = 0x80000008;
    intel.leaf1Edx = 1u << 4;
    intel.leaf1Ecx = 0;
    OsCpuInfoFromCpuid(intel, &features, vendor, &signature);
    EXPECT_EQ(features, OS_CPU_TSC);

    intel.maxLeaf = 0;  // leaf 1 is not read
    OsCpuInfoFromCpuid(intel, &features, vendor, &signature);
    EXPECT_EQ(features, 0);
    EXPECT_EQ(signature, 0);
    // CPUID gives the vendor in leaf 0, so it is filled even when leaf 1 is out of reach.
    EXPECT_EQ(memcmp(vendor, "GenuineIntel", 12), 0);
}

TEST(OsSystemInfo, DirectXCode) {
    auto ver = [](unsigned a, unsigned b) { return (uint32_t)(a << 16 | b); };
    struct Case {
        bool d3d9;
        uint32_t d8Ms, d8Ls, ddMs, ddLs;
        unsigned code;
    } cases[] = {
        {true, 0, 0, 0, 0, OS_DIRECTX_9},
        {false, ver(4, 8), ver(1, 901), 0, 0, OS_DIRECTX_81_SP},
        {false, ver(4, 8), ver(1, 900), 0, 0, OS_DIRECTX_81},
        {false, ver(4, 8), ver(1, 881), 0, 0, OS_DIRECTX_81},
        {false, ver(4, 8), ver(1, 880), ver(4, 8), ver(0, 400), OS_DIRECTX_8},
        {false, ver(4, 9), ver(0, 0), 0, 0, OS_DIRECTX_81_SP},
        {false, ver(5, 1), ver(2600, 901), 0, 0, OS_DIRECTX_81_SP},
        {false, ver(5, 1), ver(2600, 900), 0, 0, OS_DIRECTX_81},
        {false, ver(5, 2), ver(0, 0), 0, 0, OS_DIRECTX_81_SP},
        {false, ver(6, 0), ver(9999, 9999), 0, 0, 0},  // the major must match
        {false, 0, 0, ver(5, 1), ver(2258, 400), OS_DIRECTX_8},
        {false, 0, 0, ver(5, 1), ver(2258, 399), 0},
        {false, 0, 0, ver(4, 7), ver(9999, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsDirectXCode(c.d3d9, c.d8Ms, c.d8Ls, c.ddMs, c.ddLs), c.code)
            << std::hex << c.d8Ms << "." << c.d8Ls << " " << c.ddMs << "." << c.ddLs;
}

TEST(OsSystemInfo, Rounding) {
    // Megabytes round to the nearest, with halves going up: 0x80000 is half a megabyte and gives
    // 1.
    EXPECT_EQ(OsBytesToMb(0x7FFFF), 0);
    EXPECT_EQ(OsBytesToMb(0x80000), 1);
    EXPECT_EQ(OsBytesToMb(0x17FFFF), 1);
    EXPECT_EQ(OsBytesToMb(0x180000), 2);
    EXPECT_EQ(OsBytesToMb(0x10000000000ull), 0xFFFF);  // beyond 16 bits saturates
    // 300000000 / (100 * 1000) is 3000. This one does not round to the nearest: 2999.89999 goes
    // down to 2999, and 2999.9 goes up to 3000.
    EXPECT_EQ(OsCpuMhz(300000000ull, 100), 3000);
    EXPECT_EQ(OsCpuMhz(299989999ull, 100), 2999);
    EXPECT_EQ(OsCpuMhz(299990000ull, 100), 3000);
}

TEST(OsSystemInfo, MachineUnderTest) {
    // Must come before OsGetSystemInfo, which reports the sound fields from what is set here.
    OsSetSoundDeviceInfo("A device name longer than the field", "driver.dll with more", 0x123, 0x4567, 0x8);
    OsSystemInfo info;
    memset(&info, 0xCC, sizeof(info));
    OsGetSystemInfo(&info);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.size, 92);
    EXPECT_GE(info.processors, 1);
    EXPECT_NE(info.cpuVendor[0], 0);
    EXPECT_TRUE(info.cpuFeatures & OS_CPU_SSE2);
    if (info.cpuFeatures & OS_CPU_TSC) {
        EXPECT_GT(info.cpuMhz, 100);
    }
    EXPECT_EQ(info.osMajor, 6);  // the emulator presents Windows 7
    EXPECT_EQ(info.osMinor, 1);
    EXPECT_GT(info.memoryMb, 16);
    EXPECT_EQ(info.directXCode, OS_DIRECTX_9);  // d3d9.dll is always there
    EXPECT_STREQ(info.soundDevice, "A device name longer th");
    EXPECT_STREQ(info.soundDriver, "driver.dll with");
    // The last argument sits in the low 4 bits, 0x123 in the next 12 and 0x4567 in the top 16,
    // which makes 0x45671238.
    EXPECT_EQ(info.soundCaps, 0x8u | (0x123u | 0x4567u << 12) << 4);
}
