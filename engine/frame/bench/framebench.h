// The frame benchmarks' parts, run one after another by the one program.
#pragma once

#include <algorithm>
#include <chrono>

template <class F>
double PassesPerSecond(unsigned passes, F pass) {
    auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < passes; ++i)
        pass(i);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return passes / seconds.count();
}

// The best of five turns.
template <class F>
double BestPassesPerSecond(unsigned passes, F pass) {
    double best = 0;
    for (unsigned turn = 0; turn < 5; ++turn)
        best = std::max(best, PassesPerSecond(passes, pass));
    return best;
}

// Paragraphs broken into lines: ours against GDI's word-breaking measure.
void BenchTextLayout();
// Renders that replay the render cache against renders that rebuild it.
void BenchRenderCache();
