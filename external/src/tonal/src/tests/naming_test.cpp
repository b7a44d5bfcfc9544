#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/http_standin.h"
#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_soundi.h"

// The names sounds get at creation: the codec's title, else the last part
// of the file name.
namespace {

using namespace tonal;
using namespace streamtest;

using Bytes = std::vector<uint8_t>;

void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

Bytes Wav() { return WavFile(Signal(500), 2, 48000); }

// The file followed by an ID3v1 tag with that title.
Bytes WithId3v1(Bytes file, const std::string& title) {
    Append(file, "TAG");
    Bytes fields(125, 0);
    std::memcpy(fields.data(), title.data(), title.size());
    file.insert(file.end(), fields.begin(), fields.end());
    return file;
}

// An ID3v2.2 tag with one TT2 frame in front of the file.
Bytes WithId3v22(const Bytes& file, const std::string& title) {
    Bytes frame;
    Append(frame, "TT2");
    const uint32_t n = uint32_t(title.size() + 1);
    frame.insert(frame.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0});
    Append(frame, title);
    Bytes out;
    Append(out, "ID3");
    const uint32_t size = uint32_t(frame.size());
    out.insert(out.end(), {2, 0, 0, 0, 0, uint8_t(size >> 7 & 0x7F), uint8_t(size & 0x7F)});
    out.insert(out.end(), frame.begin(), frame.end());
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// File routines serving one block of bytes whatever the name.
const Bytes* s_served;
uint32_t s_at;

TonalResult ServedOpen(const void*, int, uint32_t* size, void** handle, void**) {
    *size = uint32_t(s_served->size());
    *handle = &s_at;
    s_at = 0;
    return RESULT_OK;
}
TonalResult ServedClose(void*, void*) {
    return RESULT_OK;
}
TonalResult ServedRead(void*, void* buffer, uint32_t bytes, uint32_t* read, void*) {
    const uint32_t left = uint32_t(s_served->size()) - s_at;
    *read = bytes < left ? bytes : left;
    std::memcpy(buffer, s_served->data() + s_at, *read);
    s_at += *read;
    return *read < bytes ? RESULT_FILE_EOF : RESULT_OK;
}
TonalResult ServedSeek(void*, uint32_t offset, void*) {
    s_at = offset < s_served->size() ? offset : uint32_t(s_served->size());
    return RESULT_OK;
}

class Naming : public Streaming {
protected:
    Naming() : Streaming("tonal-naming") {}
    void SetUp() override { Start(INIT_STREAM_FROM_UPDATE); }

    // The name the sound reads back, as bytes up to the first zero byte.
    std::string NameOf(TonalSound sound) {
        char name[300];
        std::memset(name, 0x55, sizeof(name));
        EXPECT_EQ(static_cast<SoundI*>(sound)->getName(name, sizeof(name)), RESULT_OK);
        return std::string(name, strnlen(name, sizeof(name)));
    }

    TonalSound Served(const Bytes& bytes, const void* name, uint32_t mode) {
        s_served = &bytes;
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.fileOpen = ServedOpen;
        info.fileClose = ServedClose;
        info.fileRead = ServedRead;
        info.fileSeek = ServedSeek;
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system_, static_cast<const char*>(name), mode, &info, &sound), RESULT_OK);
        return sound;
    }
};

constexpr uint32_t SAMPLE = MODE_SOFTWARE | MODE_2D;

TEST_F(Naming, ATitleNamesTheSoundElseTheLastPartOfItsPath) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string path;  // within the folder
        uint32_t mode;
        std::string name;
    } cases[] = {
        {"ID3v1 title", WithId3v1(Wav(), "Rain on stone"), "titled.wav", SAMPLE, "Rain on stone"},
        {"ID3v2.2 title", WithId3v22(Wav(), "Far bells"), "tt2.wav", SAMPLE, "Far bells"},
        {"a stream's title", WithId3v22(Wav(), "Far bells"), "tt2.wav", STREAM_2D, "Far bells"},
        {"last part after a backslash", Wav(), "plain.wav", SAMPLE, "plain.wav"},
        {"last part after a slash", Wav(), "sub\\../plain.wav", SAMPLE, "plain.wav"},
        {"last part of a stream", Wav(), "plain.wav", STREAM_2D, "plain.wav"},
        {"no name buffer", WithId3v1(Wav(), "Rain on stone"), "titled.wav", SAMPLE | MODE_NO_NAME, "(null)"},
    };
    for (const Case& c : cases) {
        const std::string file = c.path.substr(c.path.find_last_of("\\/") + 1);
        ASSERT_TRUE(folder_.Write(file, c.bytes.data(), c.bytes.size()));
        TonalSound sound = nullptr;
        ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win(c.path).c_str(), c.mode, nullptr, &sound), RESULT_OK)
            << c.what;
        EXPECT_EQ(NameOf(sound), c.name) << c.what;
        EXPECT_EQ(static_cast<SoundI*>(sound)->length, 500u) << c.what;  // the tags are not sound
        EXPECT_GT(static_cast<SoundI*>(sound)->memoryUsed, 0) << c.what;
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }
}

TEST_F(Naming, AMemorySoundHasOnlyItsTitle) {
    const Bytes plain = Wav(), titled = WithId3v1(Wav(), "Rain on stone");
    for (const Bytes* bytes : {&plain, &titled}) {
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = uint32_t(bytes->size());
        TonalSound sound = nullptr;
        ASSERT_EQ(TonalSystemCreateSound(system_, reinterpret_cast<const char*>(bytes->data()), SAMPLE | MODE_MEMORY,
                                         &info, &sound),
                  RESULT_OK);
        EXPECT_EQ(NameOf(sound), bytes == &plain ? "(null)" : "Rain on stone");
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    }
}

// A long last part fills the 256-byte name with its terminator.
TEST_F(Naming, ALongNameIsCutToTheNameBuffer) {
    const Bytes wav = Wav();
    const std::string part(300, 'n');
    TonalSound sound = Served(wav, ("C:\\sounds/" + part).c_str(), SAMPLE);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(NameOf(sound), part.substr(0, 255));
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);

    std::u16string wide = u"C:/sounds\\";
    for (int i = 0; i < 200; ++i)
        wide += char16_t(0x3041 + i % 80);
    sound = Served(wav, wide.c_str(), SAMPLE | MODE_UNICODE);
    ASSERT_NE(sound, nullptr);
    char16_t name[150];
    std::memset(name, 0x55, sizeof(name));
    ASSERT_EQ(static_cast<SoundI*>(sound)->getName(reinterpret_cast<char*>(name), sizeof(name)), RESULT_OK);
    EXPECT_EQ(std::u16string(name, 127), wide.substr(10, 127));
    EXPECT_EQ(name[127], 0);
    EXPECT_EQ(name[128], 0x5555);  // nothing past the terminator
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);

    // A wide sound's title is wide too.
    const Bytes titled = WithId3v1(Wav(), "Rain");
    sound = Served(titled, u"C:\\x.wav", SAMPLE | MODE_UNICODE);
    ASSERT_NE(sound, nullptr);
    std::memset(name, 0, sizeof(name));
    ASSERT_EQ(static_cast<SoundI*>(sound)->getName(reinterpret_cast<char*>(name), sizeof(name)), RESULT_OK);
    EXPECT_EQ(std::u16string(name), u"Rain");
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

// A name with a web address in any case is opened through the net file: the
// stand-in server is asked for it, and the sound is named after its last part.
TEST_F(Naming, AnAddressInCapitalsIsOpenedThroughTheNetFile) {
    const std::vector<int16_t> pcm = Signal(3000);
    const Bytes wav = WavFile(pcm, 2, 48000);
    HttpStandIn server({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(wav.size()) + "\r\n\r\n" +
                        std::string(wav.begin(), wav.end())});
    const std::string address = "HTTP://" + server.hostPort() + "/music/theme.wav";
    ASSERT_EQ(TonalSystemCreateSound(system_, address.c_str(), STREAM_2D | MODE_LOOP_OFF, nullptr, &sound_), RESULT_OK);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /music/theme.wav HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(NameOf(sound_), "theme.wav");
    auto* stream = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    EXPECT_EQ(stream->length, 3000u);
    EXPECT_FALSE(stream->seekable());

    // An address this build cannot serve safely is refused, never sent anywhere.
    TonalSound refused = nullptr;
    EXPECT_EQ(TonalSystemCreateSound(system_, ("hTTpS://" + server.hostPort() + "/x.wav").c_str(), STREAM_2D,
                                     nullptr, &refused),
              RESULT_UNSUPPORTED);
    EXPECT_EQ(refused, nullptr);
    const std::u16string wide = u"Https://127.0.0.1/x.wav";
    EXPECT_EQ(TonalSystemCreateSound(system_, reinterpret_cast<const char*>(wide.c_str()), STREAM_2D | MODE_UNICODE,
                                     nullptr, &refused),
              RESULT_INVALID_PARAM);  // the net file takes byte addresses only
    EXPECT_EQ(server.requests().size(), 1u);

    const TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(int(3000 / BLOCK) + 2);
    ExpectPlayedOnce(pcm, 3000);
}

}  // namespace
