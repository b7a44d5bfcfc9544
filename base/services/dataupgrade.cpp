#include "base/services/dataupgrade.h"

unsigned DataUpgrade(unsigned bytes, const void* data, unsigned fromVersion, unsigned toVersion,
                     const FDataConverter converters[], void* context, TArray<uint8_t>* output) {
    ASSERT(data || !bytes);
    ASSERT(converters || fromVersion >= toVersion);
    ASSERT(output);

    // Two buffers in turn: each step reads the last one written and fills the
    // other. Input that lives in the output array is read from there, so the
    // first step writes the temporary buffer instead.
    TArray<uint8_t> temp(256);
    TArray<uint8_t>* buffers[2] = {output, &temp};
    const uint8_t* in = (const uint8_t*)data;
    const uint8_t* outBlock = output->Ptr();
    unsigned turn = in && outBlock && in < outBlock + output->Alloc() && in + bytes > outBlock ? 1 : 0;

    const uint8_t* current = in;
    unsigned currentBytes = bytes;
    unsigned version = fromVersion;
    while (version < toVersion) {
        TArray<uint8_t>* target = buffers[turn];
        target->Trunc(0);
        if (!converters[version] || !converters[version](currentBytes, current, context, target))
            break;
        current = target->Ptr();
        currentBytes = target->Count();
        turn ^= 1;
        ++version;
    }
    if (current != output->Ptr() || currentBytes != output->Count())
        output->Assign(current, currentBytes);
    return version;
}
