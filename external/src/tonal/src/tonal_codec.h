// The codec interface: what a codec describes of itself and hands to the plug-in
// registry, the state a sound's codec works in, and the base that reads through
// it and converts positions between the time units the codec accepts.
#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/win32/src/tonal_result.h"
#include "external/src/tonal/src/tonal_tag.h"

struct TonalCreateSoundExInfo;

namespace tonal {

class File;
class SystemI;
class SoundI;
struct CodecState;
struct CodecWaveFormat;

// The record every codec fills once and hands to the registry.
struct CodecDescription {
    const char* name;
    uint32_t version;
    int32_t preferStream;
    uint32_t timeUnits;
    TonalResult (*open)(CodecState* state, uint32_t mode, TonalCreateSoundExInfo* info);
    TonalResult (*close)(CodecState* state);
    TonalResult (*read)(CodecState* state, void* buffer, uint32_t size, uint32_t* bytesRead);
    TonalResult (*getLength)(CodecState* state, uint32_t* length, uint32_t timeUnit);
    TonalResult (*setPosition)(CodecState* state, int32_t subsound, uint32_t position, uint32_t timeUnit);
    TonalResult (*getPosition)(CodecState* state, uint32_t* position, uint32_t timeUnit);
    TonalResult (*soundCreated)(CodecState* state, int32_t subsound, SoundI* sound);
    TonalResult (*getWaveFormat)(CodecState* state, int32_t index, CodecWaveFormat* format);
    CodecDescription* next;  // registry links; a codec leaves them null
    CodecDescription* prev;
    uint32_t zero;
    int32_t type;
    uint32_t objectSize;
    void* module;
    TonalResult (*reset)(CodecState* state);
    TonalResult (*canPlayInPlace)(CodecState* state);
    uint32_t reserved[3];
};

// Sound types the built-in codecs report.
enum CodecType : int32_t {
    CODEC_TYPE_RAW = 16,
    CODEC_TYPE_USER = 19,
    CODEC_TYPE_WAV = 20,
    CODEC_TYPE_TAG_READER = 1000,
};

constexpr uint32_t CODEC_VERSION = 0x00010100;

struct CodecWaveFormat {
    char name[256];
    int32_t format;
    int32_t channels;
    int32_t frequency;
    uint32_t lengthBytes;
    uint32_t lengthPcm;
    int32_t blockAlign;
    int32_t loopStart;
    int32_t loopEnd;
    uint32_t mode;
    uint32_t channelMask;
};

// What every codec entry point is handed; it lies inside the codec object.
struct CodecState {
    int32_t numSubsounds;
    CodecWaveFormat* waveFormat;
    void* pluginData;
    File* fileHandle;
    uint32_t fileSize;
    TonalResult (*fileRead)(File* file, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
    TonalResult (*fileSeek)(File* file, uint32_t position, void* userData);
    TonalResult (*addTag)(CodecState* state, int32_t kind, const char* name, const void* data, int32_t length,
                          int32_t dataType, int32_t unique);
};

// The part of every codec object that the library implements itself.
// Plain layout: entry points find the object from their state at a fixed distance.
class Codec {
public:
    // Closes the codec, its file and its tags, and frees the object.
    TonalResult release();

    static Codec* FromState(CodecState* state);

    // The plug-in base.
    Codec* linkNext = nullptr;
    Codec* linkPrev = nullptr;
    SystemI* system = nullptr;
    CodecState state = {};
    int32_t type = 0;
    CodecDescription description = {};
    uint32_t dataOffset = 0;
    int32_t currentSubsound = 0;
    uint32_t flags = 0;
    uint8_t* blockBuffer = nullptr;
    uint32_t blockSize = 0;
    uint32_t blockPosition = 0;
    uint32_t blockFilled = 0;
    uint32_t mode = 0;
    TagList* tags = nullptr;
    File* file = nullptr;
};

TonalResult CodecRelease(Codec* codec);
TonalResult CodecRead(Codec* codec, void* buffer, uint32_t size, uint32_t* bytesRead);
TonalResult CodecGetLength(Codec* codec, uint32_t* length, uint32_t timeUnit);
TonalResult CodecSetPosition(Codec* codec, int32_t subsound, uint32_t position, uint32_t timeUnit);
TonalResult CodecGetPosition(Codec* codec, uint32_t* position, uint32_t timeUnit);
TonalResult CodecReset(Codec* codec);
TonalResult CodecAddTag(Codec* codec, int32_t kind, const char* name, const void* data, int32_t length,
                        int32_t dataType, bool unique);
TonalResult CodecUpdateFileTags(Codec* codec);
TonalResult CodecDefaultGetWaveFormat(CodecState* state, int32_t index, CodecWaveFormat* format);

// Builds the codec base in `memory` (at least sizeof(Codec) bytes).
Codec* CodecConstruct(void* memory, SystemI* system, const CodecDescription& description);

}  // namespace tonal
