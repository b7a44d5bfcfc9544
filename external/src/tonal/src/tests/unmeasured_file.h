// The caller's file routines over bytes the test holds, telling no length
// (as a net stream or the caller's own reader may): after the bytes the file
// ends, or, made endless, goes on with zeros for ever.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_file.h"

namespace unmeasured {

struct File {
    static const std::vector<uint8_t>* s_bytes;
    static bool s_endless;

    // Serves `bytes` (kept by pointer) to every file opened from here on.
    static void Serve(const std::vector<uint8_t>& bytes, bool endless) {
        s_bytes = &bytes;
        s_endless = endless;
    }
    static TonalResult Open(const void*, int, uint32_t* size, void** handle, void**) {
        *size = tonal::FILE_NO_LENGTH;
        *handle = new uint64_t(0);
        return RESULT_OK;
    }
    static TonalResult Close(void* handle, void*) {
        delete static_cast<uint64_t*>(handle);
        return RESULT_OK;
    }
    static TonalResult Read(void* handle, void* buffer, uint32_t bytes, uint32_t* got, void*) {
        uint64_t& at = *static_cast<uint64_t*>(handle);
        const uint64_t held = s_bytes->size();
        const uint64_t left = s_endless ? bytes : at < held ? held - at : 0;
        *got = uint32_t(bytes < left ? bytes : left);
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < *got; ++i, ++at)
            out[i] = at < held ? (*s_bytes)[size_t(at)] : 0;
        return *got < bytes ? RESULT_FILE_EOF : RESULT_OK;
    }
    static TonalResult Seek(void* handle, uint32_t offset, void*) {
        *static_cast<uint64_t*>(handle) = offset;
        return RESULT_OK;
    }
    static tonal::UserFileRoutines Routines() { return {Open, Close, Read, Seek}; }
    // The routines in a sound's extended information.
    static void Into(TonalCreateSoundExInfo* info) {
        info->fileOpen = Open;
        info->fileClose = Close;
        info->fileRead = Read;
        info->fileSeek = Seek;
    }
};

inline const std::vector<uint8_t>* File::s_bytes;
inline bool File::s_endless;

}  // namespace unmeasured
