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

// Rounds of one decode each by mpg123, by ours with the plain kernels and by
// ours with the chosen ones, taking the best of each: on a shared machine the
// three then meet the same load. Each is timed by the clock and by the
// processor time it used, which a busy machine disturbs less.
const int ROUNDS = 5;

struct Times {
    double wall;
    double cpu;
};

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return (double)((uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// One whole decode with the kernels of `features`. Each frame goes to the same
// buffer, as on the decode thread (and as mpg123's output goes to nothing).
Times Ours(const Bytes& stream, uint32_t features) {
    static Mp3Decoder mp;
    Mp3ChooseKernels(features);
    const double wall = Now();
    const double cpu = ThreadSeconds();
    if (!Mp3Open(&mp, stream.data(), (uint32_t)stream.size(), nullptr))
        return {0, 0};
    uint8_t frame[MP3_FRAME_PCM_BYTES];
    for (;;) {
        uint8_t* at = frame;
        uint32_t room = sizeof(frame);
        if (Mp3Decode(&mp, &at, &room) <= MP3_DECODE_END)
            break;
    }
    return {Now() - wall, ThreadSeconds() - cpu};
}

// mpg123 decoding the folder's long.mp3 to nothing, timed on the host (the
// shell's `times` gives its processor time); zeros when it did not run.
Times Peer(const HostFolder& folder) {
    const std::string script = "cd '" + folder.Unix("") +
                               "' || exit 1\ns=$(date +%s.%N); /usr/bin/mpg123 -q -s long.mp3 > /dev/null; "
                               "e=$(date +%s.%N); echo \"$s $e\" > time; times >> time\n";
    if (!folder.Run(script, 300000))
        return {0, 0};
    const Bytes time = folder.Read("time");
    const std::string text(time.begin(), time.end());
    // The wall clock, then the shell's and its children's user and system times.
    double s, e, user, system;
    int m[4];
    double shell[2];
    if (sscanf(text.c_str(), "%lf %lf %dm%lfs %dm%lfs %dm%lfs %dm%lfs", &s, &e, &m[0], &shell[0], &m[1], &shell[1],
               &m[2], &user, &m[3], &system) != 10)
        return {0, 0};
    return {e - s, m[2] * 60 + user + m[3] * 60 + system};
}

Times Min(const Times& a, const Times& b) {
    return {a.wall < b.wall ? a.wall : b.wall, a.cpu < b.cpu ? a.cpu : b.cpu};
}

}  // namespace

int main() {
    const Corpus* corpus = Corpus::Get();
    if (!corpus) {
        printf("needs /usr/bin/lame, /usr/bin/mpg123 and /usr/bin/sox\n");
        return 1;
    }
    const Bytes stream = corpus->Stream(CORPUS_LONG);
    HostFolder folder("qm_mp3_bench");
    if (stream.empty() || !folder.Write("long.mp3", stream.data(), stream.size())) {
        printf("no 10-minute stream\n");
        return 1;
    }
    Mp3Startup();
    Times peer = {1e30, 1e30}, plain = peer, chosen = peer;
    for (int round = 0; round < ROUNDS; ++round) {
        const Times t = Peer(folder);
        if (!t.wall) {
            printf("mpg123 did not run\n");
            return 1;
        }
        peer = Min(peer, t);
        plain = Min(plain, Ours(stream, 0));
        chosen = Min(chosen, Ours(stream, Mp3CpuFeatures()));
    }
    const Decoded decoded = DecodeAll(stream);

    const double audio = (double)decoded.pcm.size() / decoded.channels / decoded.sampleRate;
    printf("what, ours, peer, ratio\n");
    printf("stream: %.1f s of %u Hz, %u channels, %zu bytes; best of %d rounds\n", audio, decoded.sampleRate,
           decoded.channels, stream.size(), ROUNDS);
    const struct {
        const char* what;
        double ours, peer;
    } rows[] = {
        {"plain kernels, clock", plain.wall, peer.wall},
        {"plain kernels, processor time", plain.cpu, peer.cpu},
        {"chosen kernels, clock", chosen.wall, peer.wall},
        {"chosen kernels, processor time", chosen.cpu, peer.cpu},
    };
    for (const auto& row : rows)
        printf("decode x real time (%s), %.0f, %.0f, %.2f\n", row.what, audio / row.ours, audio / row.peer,
               row.peer / row.ours);
    printf("against mpg123: %s\n", Describe(Compare(decoded.pcm, corpus->Mpg123(CORPUS_LONG))).c_str());
    return 0;
}
