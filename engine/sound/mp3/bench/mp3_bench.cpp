// Decoding the corpus's 10-minute stream, ours (with the plain kernels and
// with the chosen ones) against this host's mpg123 on the same file in the
// same run, as multiples of real time; and how far our PCM is from mpg123's.
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/tests/mp3corpus.h"
#include "tools/hostrun/hostfolder.h"

using namespace mp3test;

namespace {

const int RUNS = 3;

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// The best of three whole decodes, in seconds. Each frame goes to the same
// buffer, as on the decode thread (and as mpg123's output goes to nothing).
double Best(const Bytes& stream) {
    static Mp3Decoder mp;
    double best = 1e30;
    for (int run = 0; run < RUNS; ++run) {
        const double start = Now();
        if (!Mp3Open(&mp, stream.data(), (uint32_t)stream.size(), nullptr))
            return 0;
        uint8_t frame[MP3_FRAME_PCM_BYTES];
        for (;;) {
            uint8_t* at = frame;
            uint32_t room = sizeof(frame);
            if (Mp3Decode(&mp, &at, &room) <= MP3_DECODE_END)
                break;
        }
        const double t = Now() - start;
        best = t < best ? t : best;
    }
    return best;
}

// mpg123 decoding the stream to nothing, best of three, timed on the host.
double Peer(const Bytes& stream) {
    HostFolder folder("qm_mp3_bench");
    if (!folder.Write("long.mp3", stream.data(), stream.size()))
        return 0;
    std::string script = "cd '" + folder.Unix("") + "' || exit 1\n: > times\n";
    for (int run = 0; run < RUNS; ++run)
        script += "s=$(date +%s.%N); /usr/bin/mpg123 -q -s long.mp3 > /dev/null; e=$(date +%s.%N); "
                  "echo \"$s $e\" >> times\n";
    if (!folder.Run(script, 300000))
        return 0;
    const Bytes times = folder.Read("times");
    const std::string text(times.begin(), times.end());
    double best = 0;
    for (size_t at = 0; at < text.size();) {
        double s, e;
        if (sscanf(text.c_str() + at, "%lf %lf", &s, &e) != 2)
            break;
        best = !best || e - s < best ? e - s : best;
        const size_t line = text.find('\n', at);
        at = line == std::string::npos ? text.size() : line + 1;
    }
    return best;
}

}  // namespace

int main() {
    const Corpus* corpus = Corpus::Get();
    if (!corpus) {
        printf("needs /usr/bin/lame, /usr/bin/mpg123 and /usr/bin/sox\n");
        return 1;
    }
    const Bytes stream = corpus->Stream(CORPUS_LONG);
    const double peer = Peer(stream);
    if (stream.empty() || !peer) {
        printf("no 10-minute stream, or mpg123 did not run\n");
        return 1;
    }

    Mp3Startup();
    Mp3ChooseKernels(0);
    const double plain = Best(stream);
    Mp3ChooseKernels(Mp3CpuFeatures());
    const double chosen = Best(stream);
    const Decoded decoded = DecodeAll(stream);

    const double audio = (double)decoded.pcm.size() / decoded.channels / decoded.sampleRate;
    printf("what, ours, peer, ratio\n");
    printf("stream: %.1f s of %u Hz, %u channels, %zu bytes\n", audio, decoded.sampleRate, decoded.channels,
           stream.size());
    printf("decode x real time (plain kernels), %.0f, %.0f, %.2f\n", audio / plain, audio / peer, peer / plain);
    printf("decode x real time (chosen kernels), %.0f, %.0f, %.2f\n", audio / chosen, audio / peer, peer / chosen);
    printf("against mpg123: %s\n", Describe(Compare(decoded.pcm, corpus->Mpg123(CORPUS_LONG))).c_str());
    return 0;
}
