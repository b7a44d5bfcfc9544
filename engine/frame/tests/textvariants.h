// Damaged copies of a text for the tests of what reads texts from outside
// (form files, marked-up text): cut, overwritten character by character,
// numbers replaced and pieces shuffled together, all from a fixed seed.
#pragma once

#include <random>
#include <string>
#include <vector>

struct TextVariants {
    bool cuts;                         // every shorter prefix
    std::wstring marks;                // characters written over the text's,
    size_t markStep;                   // at every this many characters
    std::vector<std::wstring> numbers;  // written over each run of decimal digits
    unsigned shuffles;                 // texts of seeded pieces of the text:
    unsigned maxPieces;                // up to this many,
    size_t maxPieceLength;             // each up to this long
};

inline std::vector<std::wstring> MakeTextVariants(const std::wstring& seed, const TextVariants& how,
                                                  uint32_t randomSeed = 20261219) {
    std::vector<std::wstring> out;
    if (how.cuts)
        for (size_t n = 0; n < seed.size(); ++n)
            out.push_back(seed.substr(0, n));
    for (size_t i = 0; i < seed.size(); i += how.markStep) {
        for (wchar_t mark : how.marks) {
            std::wstring v = seed;
            v[i] = mark;
            out.push_back(v);
        }
    }
    for (size_t i = 0; i < seed.size();) {
        if (seed[i] < L'0' || seed[i] > L'9') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < seed.size() && seed[end] >= L'0' && seed[end] <= L'9')
            ++end;
        for (const std::wstring& number : how.numbers)
            out.push_back(seed.substr(0, i) + number + seed.substr(end));
        i = end;
    }
    std::mt19937 random(randomSeed);
    for (unsigned k = 0; k < how.shuffles; ++k) {
        std::wstring v;
        for (unsigned p = 1 + random() % how.maxPieces; p--;) {
            const size_t at = random() % seed.size();
            v += seed.substr(at, 1 + random() % how.maxPieceLength);
        }
        out.push_back(v);
    }
    return out;
}
