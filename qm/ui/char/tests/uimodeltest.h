// Shared by the front end's model tests: the model operations recorded and
// answered from a script, over the content generator's archive and the
// recording back-end.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/gr/grdevice.h"
#include "engine/model/tests/mdltest.h"
#include "qm/ui/char/uimodelsys.h"

namespace uimodeltest {

struct Played {
    HModel model;
    unsigned seqIndex;
    uint32_t flags;
};

struct Placed {
    HModel model;
    Coord3f position, forward;
};

// What the fake model operations saw and what they answer.
struct Script {
    std::map<uint32_t, std::pair<unsigned, unsigned>> sequences;  // id: first index, count
    float duration = 2;
    float height = 72;
    std::vector<Played> played;
    std::vector<Placed> placed;
    std::vector<std::pair<HModel, float>> animated;
    std::vector<std::pair<HModel, float>> scaled;
    std::vector<HModel> hidden;
};

inline Script* s_script;

inline const UiModelSys FAKE = {
    [](HModel m, Coord3f p, Coord3f f) { s_script->placed.push_back({m, p, f}); },
    [](HModel m, float s) { s_script->scaled.push_back({m, s}); },
    [](HModel, uint32_t id, unsigned* first, unsigned* count) {
        auto it = s_script->sequences.find(id);
        *first = it == s_script->sequences.end() ? 0 : it->second.first;
        *count = it == s_script->sequences.end() ? 0 : it->second.second;
    },
    [](HModel, unsigned) { return s_script->duration; },
    [](HModel m, unsigned index, uint32_t flags) { s_script->played.push_back({m, index, flags}); },
    [](HModel m, float seconds, TArray<HGrModel>* out) {
        s_script->animated.push_back({m, seconds});
        ModelAnimate(m, seconds, out, 0);
    },
    [](HModel m, unsigned id) {
        if (id == 4)
            s_script->hidden.push_back(m);
    },
    [](const TArray<HGrModel>&) { return s_script->height; },
};

// The archive, a quiet device and the fake operations for each test
// (uimodeltest.cpp, beside the recording back-end).
class ModelFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Script m_script;
    HGrDevice m_dev = nullptr;
};

}  // namespace uimodeltest
