// Decoding a 10-minute stream, ours (with the plain kernels and with the
// chosen ones) against this host's mpg123 on the same file in the same run,
// as multiples of real time; and how far our PCM is from mpg123's.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound/mp3/mp3api.h"
#include "engine/sound/mp3/mp3int.h"
#include "tools/hostrun/hostfolder.h"

namespace {

const unsigned SECONDS = 600;
const int RUNS = 3;

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// Decodes the whole stream into pcm (sized by the caller's guess, grown as needed); returns the seconds taken.
double Decode(const std::vector<uint8_t>& stream, std::vector<int16_t>* pcm) {
    static Mp3Decoder mp;
    const double start = Now();
    if (!Mp3Open(&mp, stream.data(), (uint32_t)stream.size(), nullptr))
        return 0;
    size_t used = 0;
    for (;;) {
        if (pcm->size() - used < MP3_FRAME_PCM_BYTES / 2)
            pcm->resize(pcm->size() + (1 << 22));
        uint8_t* at = (uint8_t*)(pcm->data() + used);
        uint32_t room = MP3_FRAME_PCM_BYTES;
        const int result = Mp3Decode(&mp, &at, &room);
        if (result <= MP3_DECODE_END)
            break;
        used += (MP3_FRAME_PCM_BYTES - room) / 2;
    }
    const double seconds = Now() - start;
    pcm->resize(used);
    return seconds;
}

double Best(const std::vector<uint8_t>& stream, std::vector<int16_t>* pcm) {
    double best = 1e30;
    for (int run = 0; run < RUNS; ++run) {
        const double t = Decode(stream, pcm);
        best = t < best ? t : best;
    }
    return best;
}

}  // namespace

int main() {
    if (!HostFolder::HaveTool("/usr/bin/lame") || !HostFolder::HaveTool("/usr/bin/mpg123") ||
        !HostFolder::HaveTool("/usr/bin/sox")) {
        printf("needs /usr/bin/lame, /usr/bin/mpg123 and /usr/bin/sox\n");
        return 1;
    }
    HostFolder folder("qm_mp3_bench");
    // Music-like input: per channel its own pink noise under a tremolo, with a tone sweeping through it.
    const std::string seconds = std::to_string(SECONDS);
    std::string script = "cd '" + folder.Unix("") + "' || exit 1\n";
    const char* channels[2][2] = {{"l", "200-2000 tremolo 0.7 40"}, {"r", "300-3000 tremolo 0.5 30"}};
    for (const auto& ch : channels)
        script += std::string("/usr/bin/sox -n -r 44100 -c 1 -b 16 ") + ch[0] + ".wav synth " + seconds +
                  " pinknoise synth " + seconds + " sine mix " + ch[1] + " vol 0.4\n";
    script += "/usr/bin/sox -M l.wav r.wav in.wav\n/usr/bin/lame --quiet -t -b 128 in.wav long.mp3\n";
    script += "rm -f l.wav r.wav in.wav\n";
    if (!folder.Run(script) || folder.Read("long.mp3").empty()) {
        printf("could not make the 10-minute stream\n");
        return 1;
    }
    const std::vector<uint8_t> stream = folder.Read("long.mp3");

    // The peer: mpg123 decoding to nothing, best of three, timed on the host.
    std::string peer = "cd '" + folder.Unix("") + "' || exit 1\n: > times\n";
    for (int run = 0; run < RUNS; ++run)
        peer += "s=$(date +%s.%N); /usr/bin/mpg123 -q -s long.mp3 > /dev/null; e=$(date +%s.%N); "
                "echo \"$s $e\" >> times\n";
    peer += "/usr/bin/mpg123 -q -s long.mp3 > ref.raw\n";
    if (!folder.Run(peer)) {
        printf("mpg123 did not run\n");
        return 1;
    }
    const std::vector<uint8_t> times = folder.Read("times");
    std::string text(times.begin(), times.end());
    double peerBest = 1e30;
    for (size_t at = 0; at < text.size();) {
        double s, e;
        if (sscanf(text.c_str() + at, "%lf %lf", &s, &e) != 2)
            break;
        peerBest = e - s < peerBest ? e - s : peerBest;
        const size_t line = text.find('\n', at);
        at = line == std::string::npos ? text.size() : line + 1;
    }

    Mp3Startup();
    std::vector<int16_t> pcm;
    Mp3ChooseKernels(0);
    const double plain = Best(stream, &pcm);
    Mp3ChooseKernels(Mp3CpuFeatures());
    const double chosen = Best(stream, &pcm);

    const double audio = (double)pcm.size() / 2 / 44100;
    printf("what, ours, peer, ratio\n");
    printf("stream: %.1f s of 44.1 kHz stereo at 128 kbit/s, %zu bytes\n", audio, stream.size());
    printf("decode x real time (plain kernels), %.0f, %.0f, %.2f\n", audio / plain, audio / peerBest,
           peerBest / plain);
    printf("decode x real time (chosen kernels), %.0f, %.0f, %.2f\n", audio / chosen, audio / peerBest,
           peerBest / chosen);

    // How far the long decode is from mpg123's.
    const std::vector<uint8_t> ref = folder.Read("ref.raw");
    const size_t n = ref.size() / 2 < pcm.size() ? ref.size() / 2 : pcm.size();
    int maxDiff = 0;
    double signal = 0, error = 0;
    for (size_t i = 0; i < n; ++i) {
        const int r = (int16_t)(ref[2 * i] | ref[2 * i + 1] << 8);
        const int d = pcm[i] - r;
        maxDiff = abs(d) > maxDiff ? abs(d) : maxDiff;
        signal += (double)r * r;
        error += (double)d * d;
    }
    printf("against mpg123: %zu of %zu samples compared, max diff %d, SER %.1f dB\n", n, ref.size() / 2, maxDiff,
           error > 0 ? 10 * std::log10(signal / error) : INFINITY);
    return 0;
}
