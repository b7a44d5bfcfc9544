// The corpus of encoded streams, made by the test run itself: inputs written
// here, encoded by this host's lame, and decoded by its mpg123 and sox as the
// references. Built once per test program.
#pragma once

#include <string>

#include "engine/sound/mp3/tests/mp3testutil.h"

namespace mp3test {

const unsigned CORPUS_INFO_FRAME = 1;    // the encoder's information frame is kept
const unsigned CORPUS_OPEN_FAILS = 2;    // a tag longer than the search window stands in front

struct CorpusEntry {
    const char* name;
    unsigned rate;
    unsigned channels;
    const char* source;  // "music", "silence", "tiny" or "long"
    const char* lameArgs;
    unsigned flags;
};

extern const CorpusEntry CORPUS[];
// The 10-minute stream of the corpus (44.1 kHz stereo at 128 kbit/s).
const char CORPUS_LONG[] = "44k-10min-128";
extern const unsigned CORPUS_COUNT;

class Corpus {
public:
    // Null when the host tools are missing.
    static const Corpus* Get();

    Bytes Stream(const char* name) const;
    Pcm Mpg123(const char* name) const;
    Pcm Sox(const char* name) const;
    // Streams made elsewhere, decoded by both references in one run.
    struct Judged {
        Pcm mpg123;
        Pcm sox;
    };
    std::vector<Judged> Judge(const std::vector<Bytes>& streams) const;
    // An input of the corpus, made here, as 16-bit PCM.
    static Pcm Input(unsigned rate, unsigned channels, const char* source);

private:
    Corpus();
    bool Build();
    bool built_ = false;
};

}  // namespace mp3test
