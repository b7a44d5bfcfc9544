// The processor's features and the kernels chosen from them.
#include <cpuid.h>

#include "engine/sound/mp3/mp3int.h"

Mp3Kernels s_mp3Kernels;

Mp3CpuId Mp3ReadCpuId() {
    Mp3CpuId id = {};
    // Zero when the processor has no CPUID instruction (the ID flag of EFLAGS cannot be toggled).
    const unsigned highest = __get_cpuid_max(0, nullptr);
    if (!highest)
        return id;
    id.present = true;
    unsigned a, b, c, d;
    if (highest >= 1 && __get_cpuid(1, &a, &b, &c, &d))
        id.stdEdx = d;
    id.extMax = __get_cpuid_max(0x80000000, nullptr);
    if (id.extMax > 0x80000000 && __get_cpuid(0x80000001, &a, &b, &c, &d))
        id.extEdx = d;
    return id;
}

uint32_t Mp3CpuFeaturesFrom(const Mp3CpuId& id) {
    if (!id.present || !(id.stdEdx & 1u << 23))  // MMX
        return 0;
    uint32_t features = MP3_CPU_MMX;
    if (id.stdEdx & 1u << 25)
        features |= MP3_CPU_SSE;
    if (id.stdEdx & 1u << 26)
        features |= MP3_CPU_SSE2;
    if (id.extMax > 0x80000000 && (id.extEdx & 1u << 31))
        features |= MP3_CPU_3DNOW;
    return features;
}

uint32_t Mp3CpuFeatures() {
    return Mp3CpuFeaturesFrom(Mp3ReadCpuId());
}

void Mp3ChooseKernels(uint32_t features) {
    s_mp3Kernels = {Mp3Imdct36C, Mp3Imdct12C, Mp3Dct32C, Mp3WindowC};
    if (features & MP3_CPU_3DNOW)
        s_mp3Kernels = {Mp3Imdct36_3DNow, Mp3Imdct12_3DNow, Mp3Dct32_3DNow, Mp3Window_3DNow};
    // SSE kernels replace the others (they convert to PCM with SSE2).
    if ((features & MP3_CPU_SSE) && (features & MP3_CPU_SSE2))
        s_mp3Kernels = {Mp3Imdct36Sse, Mp3Imdct12Sse, Mp3Dct32Sse, Mp3WindowSse};
}
