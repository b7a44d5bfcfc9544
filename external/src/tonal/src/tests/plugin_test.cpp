/*
 * Checks the plug-in factory: it keeps separate ordered lists of codec, DSP and output
 * descriptions, and builds objects from such descriptions. Each test gets a fresh factory from the
 * Registry fixture, whose release at the end also frees what the registered entries own. The tests
 * cover the indices handed out, what is copied at registration, the error codes for bad arguments,
 * and the fields filled in when an object is created.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"

using namespace tonal;

namespace {

class Registry : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PluginFactoryCreate(&factory_), RESULT_OK); }
    void TearDown() override { EXPECT_EQ(PluginFactoryRelease(factory_), RESULT_OK); }

    // Fields other than name and type stay zero, so the callbacks are null. The name is held as a
    // pointer, which the string literals passed here keep valid.
    CodecDescription Describe(const char* name, int32_t type) {
        CodecDescription d = {};
        d.name = name;
        d.type = type;
        return d;
    }

    PluginFactory* factory_ = nullptr;
};

}  // namespace

TEST_F(Registry, CodecsKeepRegistrationOrder) {
    const char* names[] = {"Tonal Tag Reader Codec", "Tonal Wav Codec", "Tonal Raw Codec", "Tonal Raw Codec"};
    const int32_t types[] = {CODEC_TYPE_TAG_READER, CODEC_TYPE_WAV, CODEC_TYPE_RAW, CODEC_TYPE_RAW};
    for (int i = 0; i < 4; ++i) {
        CodecDescription d = Describe(names[i], types[i]);
        // Starting at -1, which no successful call returns, shows that both results were really
        // written.
        int32_t type = -1, index = -1;
        ASSERT_EQ(PluginFactoryRegisterCodec(factory_, &d, &type, &index), RESULT_OK);
        EXPECT_EQ(type, PLUGIN_CODEC);
        EXPECT_EQ(index, i);  // the same description twice: two entries
    }
    int32_t count = 0;
    EXPECT_EQ(PluginFactoryGetNumCodecs(factory_, &count), RESULT_OK);
    EXPECT_EQ(count, 4);
    CodecDescription* entry = nullptr;
    // Valid indices run from 0 to 3, so the count itself is already out of range. A null result
    // pointer is a different error from a missing entry.
    EXPECT_EQ(PluginFactoryGetCodec(factory_, 4, &entry), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(PluginFactoryGetCodec(factory_, -1, &entry), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(PluginFactoryGetCodec(factory_, 0, nullptr), RESULT_INVALID_PARAM);

    // Unregistering shifts the later entries down.
    EXPECT_EQ(PluginFactoryUnregister(factory_, PLUGIN_CODEC, 1), RESULT_OK);
    // Index 1 was the WAV codec; the first raw codec has moved down from 2 to 1. Three entries
    // remain, so index 3, valid before, is now missing.
    ASSERT_EQ(PluginFactoryGetCodec(factory_, 1, &entry), RESULT_OK);
    EXPECT_EQ(entry->type, CODEC_TYPE_RAW);
    EXPECT_EQ(PluginFactoryUnregister(factory_, PLUGIN_CODEC, 3), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(PluginFactoryUnregister(factory_, 3, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(PluginFactoryRegisterCodec(factory_, nullptr, nullptr, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(Registry, EntriesAreCopies) {
    CodecDescription d = Describe("Tonal Wav Codec", CODEC_TYPE_WAV);
    PluginFactoryRegisterCodec(factory_, &d, nullptr, nullptr);
    // Changing the caller's description after registration must not reach the stored entry.
    d.type = 0;
    CodecDescription* entry;
    PluginFactoryGetCodec(factory_, 0, &entry);
    EXPECT_EQ(entry->type, CODEC_TYPE_WAV);

    DspDescription dsp = {};
    // Fills the whole array so that bytes after the terminator of the name are 'x'. A plain block
    // copy would carry them over, and the check of byte 31 would find 'x' instead of 0.
    memset(dsp.name, 'x', sizeof(dsp.name));
    strcpy(dsp.name, "Tonal Echo");
    dsp.typeId = 6;
    int32_t type, index;
    ASSERT_EQ(PluginFactoryRegisterDsp(factory_, &dsp, &type, &index), RESULT_OK);
    EXPECT_EQ(type, PLUGIN_DSP);
    DspDescription* dspEntry;
    ASSERT_EQ(PluginFactoryGetDsp(factory_, 0, &dspEntry), RESULT_OK);
    EXPECT_STREQ(dspEntry->name, "Tonal Echo");
    EXPECT_EQ(dspEntry->name[31], 0);  // copied as a string
    EXPECT_EQ(dspEntry->typeId, 6);

    OutputDescription output = {};
    output.name = "Tonal NoSound Output";
    output.type = OUTPUT_NOSOUND;
    ASSERT_EQ(PluginFactoryRegisterOutput(factory_, &output, &type, &index), RESULT_OK);
    EXPECT_EQ(type, PLUGIN_OUTPUT);
    int32_t count;
    PluginFactoryGetNumOutputs(factory_, &count);
    // Each kind is counted by itself: one output and one DSP, although a codec is registered too.
    EXPECT_EQ(count, 1);
    PluginFactoryGetNumDsps(factory_, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(PluginFactoryGetNumDsps(factory_, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(Registry, OwnedParameterArraysAreFreedWithTheirEntry) {
    DspDescription dsp = {};
    strcpy(dsp.name, "Plug-in");
    // Points at a local that is gone by the time TearDown releases the factory, so the release
    // must not read through it.
    dsp.pluginData = &dsp;
    dsp.numParameters = 2;
    // Must come from the library's allocator, because registration hands the array over and the
    // factory frees it. The test must not free it as well.
    dsp.parameters = static_cast<DspParameterDesc*>(TonalMemAllocClear(2 * sizeof(DspParameterDesc), "test", 1, 0));
    ASSERT_EQ(PluginFactoryRegisterDsp(factory_, &dsp, nullptr, nullptr), RESULT_OK);
    // Freed by the release in TearDown; the pool check sees it go.
}

TEST_F(Registry, PluginPathLimit) {
    // 255 characters plus the terminator take 256 bytes and are accepted; one character more is
    // refused.
    std::string path(255, 'p');
    EXPECT_EQ(PluginFactorySetPath(factory_, path.c_str()), RESULT_OK);
    EXPECT_STREQ(factory_->pluginPath, path.c_str());
    path += 'p';
    EXPECT_EQ(PluginFactorySetPath(factory_, path.c_str()), RESULT_INVALID_PARAM);
}

TEST_F(Registry, CreatedObjectsCarryTheSystemAndACopy) {
    // A made-up address that is only stored and compared. Nothing called here may dereference it.
    SystemI* system = reinterpret_cast<SystemI*>(0x1000);
    PluginFactorySetSystem(factory_, system);
    CodecDescription d = Describe("Tonal Raw Codec", CODEC_TYPE_RAW);
    d.objectSize = 8;  // less than the base: the base size is taken
    Codec* codec = nullptr;
    ASSERT_EQ(PluginFactoryCreateCodec(factory_, &d, &codec), RESULT_OK);
    EXPECT_EQ(codec->system, system);
    EXPECT_EQ(codec->description.type, CODEC_TYPE_RAW);
    // The description left this callback null, so creation has to fill in the default.
    EXPECT_EQ(codec->description.getWaveFormat, CodecDefaultGetWaveFormat);
    EXPECT_NE(codec->state.fileRead, nullptr);
    EXPECT_EQ(PluginFactoryCreateCodec(factory_, nullptr, &codec), RESULT_INVALID_PARAM);
    CodecRelease(codec);

    OutputDescription o = {};
    o.type = OUTPUT_WINMM;
    o.instanceSize = 4096;
    Output* output = nullptr;
    ASSERT_EQ(PluginFactoryCreateOutput(factory_, &o, &output), RESULT_OK);
    EXPECT_EQ(output->system, system);
    EXPECT_EQ(output->description.type, OUTPUT_WINMM);
    // The state lies inside the output object, and a callback given only the state must be able to
    // get back to its owner.
    EXPECT_EQ(Output::FromState(&output->state), output);
    // Shows that the 4096 bytes asked for in instanceSize were taken from the library's pool.
    EXPECT_EQ(TonalMemGetPool()->bytesInUse >= 4096, true);
    output->release();
}
