#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_dsp_desc.h"
#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

enum PluginType : int32_t { PLUGIN_OUTPUT = 0, PLUGIN_CODEC = 1, PLUGIN_DSP = 2 };

// A system's registered outputs, codecs and DSP units, each list in
// registration order, and the factories that make live objects of them.
struct PluginFactory {
    char pluginPath[256];
    CodecDescription codecs;  // list heads
    DspDescription dsps;
    OutputDescription outputs;
    SystemI* system;
};

TonalResult PluginFactoryCreate(PluginFactory** factory);
void PluginFactorySetSystem(PluginFactory* factory, SystemI* system);
TonalResult PluginFactorySetPath(PluginFactory* factory, const char* path);

TonalResult PluginFactoryRegisterCodec(PluginFactory* factory, const CodecDescription* description, int32_t* type,
                                       int32_t* index);
TonalResult PluginFactoryRegisterDsp(PluginFactory* factory, const DspDescription* description, int32_t* type,
                                     int32_t* index);
TonalResult PluginFactoryRegisterOutput(PluginFactory* factory, const OutputDescription* description,
                                        int32_t* type, int32_t* index);

TonalResult PluginFactoryGetNumCodecs(PluginFactory* factory, int32_t* count);
TonalResult PluginFactoryGetNumDsps(PluginFactory* factory, int32_t* count);
TonalResult PluginFactoryGetNumOutputs(PluginFactory* factory, int32_t* count);
TonalResult PluginFactoryGetCodec(PluginFactory* factory, int32_t index, CodecDescription** entry);
TonalResult PluginFactoryGetDsp(PluginFactory* factory, int32_t index, DspDescription** entry);
TonalResult PluginFactoryGetOutput(PluginFactory* factory, int32_t index, OutputDescription** entry);

TonalResult PluginFactoryUnregister(PluginFactory* factory, int32_t type, int32_t index);
TonalResult PluginFactoryRelease(PluginFactory* factory);

TonalResult PluginFactoryCreateCodec(PluginFactory* factory, const CodecDescription* description, Codec** codec);
// Builds a unit of the class the description's category names ; an object passed in through dsp is used in place of a new one.
TonalResult PluginFactoryCreateDsp(PluginFactory* factory, const DspDescription* description, class DSPI** dsp);
TonalResult PluginFactoryCreateOutput(PluginFactory* factory, const OutputDescription* description,
                                      Output** output);

}  // namespace tonal
