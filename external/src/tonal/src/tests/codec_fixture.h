/*
 * Gives a test one codec at a time, created by a plugin factory and attached to an open file. Make
 * or MakeGuarded has to run before OpenCodec, which passes the codec's state to its description's
 * open function. Each new codec first closes the previous one.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"

// One codec of a description over a file the test chooses; a codec made
// from bytes reads a copy of them that ends at an inaccessible page.
class CodecFixture : public testing::Test {
public:
    using Bytes = std::vector<uint8_t>;

protected:
    void SetUp() override { ASSERT_EQ(tonal::PluginFactoryCreate(&factory_), RESULT_OK); }
    void TearDown() override {
        // The codec goes before the factory that created it.
        Close();
        tonal::PluginFactoryRelease(factory_);
    }
    void Close() {
        if (codec_)
            tonal::CodecRelease(codec_);
        codec_ = nullptr;
        // Freed after the codec, whose file reads from this memory.
        guard_.reset();
    }

    // `file` is allocated with TONAL_CALLOC; the codec owns it from here.
    void Make(tonal::CodecDescription* description, tonal::File* file, const void* data, uint32_t length) {
        Close();
        ASSERT_EQ(tonal::PluginFactoryCreateCodec(factory_, description, &codec_), RESULT_OK);
        ASSERT_EQ(tonal::TonalFileOpen(file, data, length, false, nullptr), RESULT_OK);
        codec_->file = file;
        codec_->state.fileHandle = file;
    }
    void MakeGuarded(tonal::CodecDescription* description, const Bytes& bytes) {
        // Rounds up to whole floats plus one, so even empty input gets a buffer. Five bytes give 3
        // floats, and the data starts at offset 12 - 5 = 7.
        size_t floats = (bytes.size() + 3) / 4 + 1;
        auto guard = std::make_unique<GuardedBuffer>(floats);
        uint8_t* data = reinterpret_cast<uint8_t*>(guard->data()) + floats * sizeof(float) - bytes.size();
        // An empty vector's data() may be null, which memcpy doesn't allow even for zero bytes.
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        auto* file = new (TonalMemAllocClear(sizeof(tonal::MemoryFile), "codec_fixture", __LINE__, 0))
            tonal::MemoryFile;
        Make(description, file, data, uint32_t(bytes.size()));
        // Stored only after Make, whose Close resets guard_ and would free the new buffer.
        guard_ = std::move(guard);
    }
    TonalResult OpenCodec(uint32_t mode, TonalCreateSoundExInfo* info) {
        return codec_->description.open(&codec_->state, mode, info);
    }

    tonal::PluginFactory* factory_ = nullptr;
    tonal::Codec* codec_ = nullptr;
    std::unique_ptr<GuardedBuffer> guard_;
};
