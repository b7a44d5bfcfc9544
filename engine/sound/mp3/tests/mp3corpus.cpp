/*
 * Synthesizes 16-bit test signals, turns each entry of a table into an encoded stream and two
 * reference decodings, and hands them out by name. Corpus::Get looks for the three tools, then a
 * static Corpus runs Build once: it writes the WAV inputs into a host folder and runs one shell
 * script whose background jobs encode and decode. Stream, Mpg123 and Sox afterwards just read the
 * files those jobs left there, so the file name endings tie the steps together. Judge takes ready
 * streams through the same decoding commands.
 */
#include "engine/sound/mp3/tests/mp3corpus.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/rtl/endian.h"
#include "tools/hostrun/hostfolder.h"

namespace mp3test {

namespace {

const char LAME[] = "/usr/bin/lame";
const char MPG123[] = "/usr/bin/mpg123";
const char SOX[] = "/usr/bin/sox";
// Has to be a multiple of the 10 seconds that Input makes: sox gets 600 / 10 - 1 = 59 repeats,
// which with the first pass makes 60 runs.
const unsigned LONG_SECONDS = 600;

}  // namespace

// One second or so of each: enough frames for the reservoir and the
// overlaps to matter, little enough for a quick run.
const CorpusEntry CORPUS[] = {
    // MPEG-1 at its three rates, every channel mode, CBR, VBR and ABR.
    {"44k-stereo-128", 44100, 2, "music", "-m s -b 128", 0},
    {"44k-joint-128", 44100, 2, "music", "-m j -b 128", 0},
    {"44k-forced-ms-160", 44100, 2, "music", "-m f -b 160", 0},
    {"44k-dual-192", 44100, 2, "music", "-m d -b 192", 0},
    {"44k-mono-64", 44100, 1, "music", "-m m -b 64", 0},
    {"44k-vbr2", 44100, 2, "music", "-V 2", 0},
    {"44k-vbr7", 44100, 2, "music", "-V 7", 0},
    {"44k-abr96", 44100, 2, "music", "--abr 96", 0},
    {"44k-no-reservoir", 44100, 2, "music", "--nores -b 128", 0},
    {"44k-q0-256", 44100, 2, "music", "-q 0 -b 256", 0},
    {"48k-joint-320", 48000, 2, "music", "-b 320", 0},
    {"48k-mono-vbr0", 48000, 1, "music", "-V 0", 0},
    {"32k-joint-32", 32000, 2, "music", "-b 32", 0},
    {"32k-stereo-vbr4", 32000, 2, "music", "-m s -V 4", 0},
    // The lower rates of MPEG-2.
    {"24k-joint-64", 24000, 2, "music", "-b 64", 0},
    {"22k-stereo-56", 22050, 2, "music", "-m s -b 56", 0},
    {"22k-joint-vbr5", 22050, 2, "music", "-V 5", 0},
    {"16k-mono-24", 16000, 1, "music", "-b 24", 0},
    {"16k-joint-vbr3", 16000, 2, "music", "-V 3", 0},
    // The halved rates, with their own scale-factor bands (with those of the
    // MPEG-2 rate of the same index they came out 7 dB (12 kHz) to -12 dB
    // (8 kHz) from the references).
    {"12k-mono-16", 12000, 1, "music", "-b 16", 0},
    {"11k-joint-24", 11025, 2, "music", "-b 24", 0},
    {"8k-mono-8", 8000, 1, "music", "-b 8", 0},
    {"8k-stereo-16", 8000, 2, "music", "-b 16", 0},
    // CRC words, free format, tags and the encoder's information frame.
    {"44k-crc", 44100, 2, "music", "-p -b 128", 0},
    {"22k-crc-mono", 22050, 1, "music", "-p -b 32", 0},
    {"44k-free-320", 44100, 2, "music", "--freeformat -b 320", 0},
    {"44k-free-400", 44100, 2, "music", "--freeformat -b 400", 0},
    {"24k-free-96", 24000, 2, "music", "--freeformat -b 96", 0},
    {"44k-id3v2", 44100, 2, "music", "--add-id3v2 --tt Title --ta Artist -b 128", 0},
    {"44k-id3v1", 44100, 2, "music", "--id3v1-only --tt Title -b 128", 0},
    {"44k-id3v2-long", 44100, 2, "music", "--pad-id3v2-size 5000 --tt Title -b 128", CORPUS_OPEN_FAILS},
    {"44k-info-frame", 44100, 2, "music", "-b 128", CORPUS_INFO_FRAME},
    // Tiny and silent.
    {"44k-tiny", 44100, 2, "tiny", "-b 128", 0},
    {"22k-tiny-mono", 22050, 1, "tiny", "-b 32", 0},
    {"44k-silence", 44100, 2, "silence", "-b 128", 0},
    {"8k-silence", 8000, 1, "silence", "-b 8", 0},
    // Ten minutes: a thousand reservoir moves, positions in the megabytes.
    {CORPUS_LONG, 44100, 2, "long", "-b 128", 0},
};
const unsigned CORPUS_COUNT = sizeof(CORPUS) / sizeof(CORPUS[0]);

// Makes interleaved samples from a fixed seed, so equal arguments give an equal signal on every
// call. "tiny" lasts 20 ms: 882 samples per channel at 44.1 kHz, less than one MP3 frame of 1152.
Pcm Corpus::Input(unsigned rate, unsigned channels, const char* source) {
    const bool tiny = !strcmp(source, "tiny");
    const bool silence = !strcmp(source, "silence");
    // The long stream's input is 10 seconds, repeated on the host.
    const unsigned frames = tiny ? rate / 50 : !strcmp(source, "long") ? 10 * rate : rate;
    Pcm pcm(frames * channels);
    if (silence)
        return pcm;
    const double pi = 3.14159265358979323846;
    uint32_t seed = 12345;
    for (unsigned n = 0; n < frames; ++n) {
        const double t = (double)n / rate;
        // A noise burst with a sharp start every 0.3 s makes the encoder switch to short blocks.
        const double sinceBurst = std::fmod(t, 0.3);
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((double)(seed >> 8) / (1 << 24) - 0.5) * 2;
        // Falls linearly over 20 ms: 10 ms into a burst the noise has a factor of 0.25.
        const double burst = sinceBurst < 0.02 ? 0.5 * noise * (1 - sinceBurst / 0.02) : 0;
        const double envelope = 0.55 + 0.35 * std::sin(2 * pi * 0.7 * t);
        for (unsigned ch = 0; ch < channels; ++ch) {
            // The channels differ by a phase of one radian and in the second tone, 330.5 against
            // 440.5 Hz. The third term is a sweep: its phase grows with t squared, so its
            // frequency is 300 + 5000 t Hz.
            double v = 0.22 * std::sin(2 * pi * 220 * t + ch) + 0.12 * std::sin(2 * pi * (330.5 + 110 * ch) * t) +
                       0.08 * std::sin(2 * pi * (300 + 2500 * t) * t);
            // A tone has to stay below half the rate: 5000 Hz fits under 8000 Hz at 16 kHz, and
            // the 11000 Hz tone under 16000 Hz at 32 kHz.
            if (rate > 12000)
                v += 0.05 * std::sin(2 * pi * 5000 * t + 2 * ch);
            if (rate > 24000)
                v += 0.03 * std::sin(2 * pi * 11000 * t);
            // At worst the tones add up to 0.50, times an envelope of at most 0.90, plus 0.5 of
            // burst and 0.01 of noise: 0.96. The factor 0.9 lowers that further, so the cast to 16
            // bits cannot overflow.
            v = v * envelope + burst * (ch ? 0.7 : 1.0) + 0.01 * noise;
            pcm[n * channels + ch] = (int16_t)std::lround(v * 32767 * 0.9);
        }
    }
    return pcm;
}

namespace {

Bytes Wav(const Pcm& pcm, unsigned rate, unsigned channels) {
    Bytes wav(44 + pcm.size() * 2);
    uint8_t* p = wav.data();
    memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: one second of 44.1 kHz stereo has 176400 data
    // bytes, a file of 176444 and the value 176436 here.
    LePut32(p + 4, (uint32_t)wav.size() - 8);
    memcpy(p + 8, "WAVEfmt ", 8);
    LePut32(p + 16, 16);
    LePut16(p + 20, 1);
    LePut16(p + 22, channels);
    LePut32(p + 24, rate);
    LePut32(p + 28, rate * channels * 2);
    LePut16(p + 32, channels * 2);
    LePut16(p + 34, 16);
    memcpy(p + 36, "data", 4);
    LePut32(p + 40, (uint32_t)pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        LePut16(p + 44 + 2 * i, (uint16_t)pcm[i]);
    return wav;
}

std::string InputName(const CorpusEntry& e) {
    return std::string("in-") + std::to_string(e.rate) + "-" + std::to_string(e.channels) + "-" + e.source + ".wav";
}

// Shell lines that leave name.mpg123.raw and name.sox.raw, the endings that Mpg123() and Sox()
// read. The name goes in unquoted, so it must hold no spaces. --no-gapless keeps the encoder's
// padding in the output, and -D turns off sox's dither, which would disturb a comparison within
// one step.
std::string DecodeCommands(const std::string& name) {
    return std::string(MPG123) + " -q --no-gapless -e s16 -s " + name + ".mp3 > " + name + ".mpg123.raw 2>/dev/null\n" +
           SOX + " -D " + name + ".mp3 -t raw -e signed-integer -b 16 " + name + ".sox.raw 2>/dev/null\n";
}

// Created on first use and shared by the build, Judge and the readers, so all of them see the same
// files.
HostFolder& Folder() {
    static HostFolder folder("qm_mp3_corpus");
    return folder;
}

}  // namespace

Corpus::Corpus() {
    built_ = Build();
}

// The tools are checked before the static is reached, so nothing is built without them. A failed
// build is remembered: later calls return null and do not try again.
const Corpus* Corpus::Get() {
    if (!HostFolder::HaveTool(LAME) || !HostFolder::HaveTool(MPG123) || !HostFolder::HaveTool(SOX))
        return nullptr;
    static Corpus corpus;
    return corpus.built_ ? &corpus : nullptr;
}

bool Corpus::Build() {
    const HostFolder& folder = Folder();
    std::set<std::string> inputs;
    std::string script = "cd '" + folder.Unix("") + "' || exit 1\n";
    for (unsigned i = 0; i < CORPUS_COUNT; ++i) {
        const CorpusEntry& e = CORPUS[i];
        const std::string input = InputName(e);
        // True just for the first entry with this name; later ones reuse the file. All inputs are
        // on disk before the script starts, so no job waits for another's input.
        if (inputs.insert(input).second) {
            const Bytes wav = Wav(Input(e.rate, e.channels, e.source), e.rate, e.channels);
            if (!folder.Write(input, wav.data(), wav.size()))
                return false;
        }
        const std::string mp3 = std::string(e.name) + ".mp3";
        // The encoder would pick a lower rate for a low bit rate: the rate is kept.
        char rate[16];
        snprintf(rate, sizeof(rate), "%g", e.rate / 1000.0);
        std::string encode;
        std::string encoderInput = input;
        if (!strcmp(e.source, "long")) {
            encoderInput = std::string(e.name) + ".wav";
            encode = std::string(SOX) + " " + input + " " + encoderInput + " repeat " +
                     std::to_string(LONG_SECONDS / 10 - 1) + "\n";
        }
        // -t leaves out the encoder's information frame, so it is passed unless the entry asks to
        // keep that frame.
        encode += std::string(LAME) + " --quiet --resample " + rate + (e.flags & CORPUS_INFO_FRAME ? " " : " -t ") +
                  e.lameArgs + " " + encoderInput + " " + mp3 + "\n";
        if (encoderInput != input)
            encode += "rm -f " + encoderInput + "\n";
        // Each stream on its own: the host's processors share the work.
        script += "(" + encode + DecodeCommands(e.name) + ") &\n";
    }
    // The long stream takes a while on a busy machine.
    return folder.Run(script + "wait\n", 300000);
}

// Results come in the order of the streams; a failed write or run gives an empty vector, so
// callers compare the sizes. Each call reuses the names judged-0, judged-1 and so on, overwriting
// the files of the call before.
std::vector<Corpus::Judged> Corpus::Judge(const std::vector<Bytes>& streams) const {
    const HostFolder& folder = Folder();
    std::string script = "cd '" + folder.Unix("") + "' || exit 1\n";
    for (size_t i = 0; i < streams.size(); ++i) {
        const std::string name = "judged-" + std::to_string(i);
        if (!folder.Write(name + ".mp3", streams[i].data(), streams[i].size()))
            return {};
        script += "(" + DecodeCommands(name) + ") &\n";
    }
    if (!folder.Run(script + "wait\n"))
        return {};
    std::vector<Judged> judged(streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        const std::string name = "judged-" + std::to_string(i);
        judged[i] = {Mpg123(name.c_str()), Sox(name.c_str())};
    }
    return judged;
}

Bytes Corpus::Stream(const char* name) const {
    return Folder().Read(std::string(name) + ".mp3");
}

Pcm Corpus::Mpg123(const char* name) const {
    return PcmFromBytes(Folder().Read(std::string(name) + ".mpg123.raw"));
}

Pcm Corpus::Sox(const char* name) const {
    return PcmFromBytes(Folder().Read(std::string(name) + ".sox.raw"));
}

}  // namespace mp3test
