// Damaged sight chunks from buffers that end where a no-access page begins:
// cuts, children that point back up the tree or share a subtree, counts past
// their lists, placement indices, model and solid offsets outside their
// sections all end in a refusal with a log line, never in a read past the
// data, a stop or an endless walk.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/sight/sightint.h"
#include "engine/map/sight/tests/sighttest.h"

namespace {

using sighttest::Generate;
using sighttest::MAP_RECT;

Sight* ImportGuarded(const std::vector<uint8_t>& data, size_t bytes) {
    imgtest::CGuarded guarded(bytes);
    if (bytes)
        memcpy(guarded.Ptr(), data.data(), bytes);
    return SightImport(MAP_RECT, MAP_RECT, (unsigned)bytes, bytes ? guarded.Ptr() : nullptr);
}

// Where each section's content begins, and its length.
struct Layout {
    size_t at[3];
    uint32_t length[3];
};

Layout Find(const std::vector<uint8_t>& data) {
    Layout layout;
    size_t at = 8;
    for (unsigned tag = 0; tag < 3; ++tag) {
        layout.length[tag] = LeGet32(&data[at + 1]);
        layout.at[tag] = at + 5;
        at += 5 + layout.length[tag];
    }
    return layout;
}

TEST(SightHostile, EveryCutIsRefused) {
    const std::vector<uint8_t>& data = Generate().bloat;
    ASSERT_FALSE(data.empty());
    unsigned accepted = 0;
    for (size_t bytes = 0; bytes < data.size(); ++bytes) {
        if (Sight* sight = ImportGuarded(data, bytes)) {
            ++accepted;
            SightDestroy(sight);
        }
    }
    EXPECT_EQ(accepted, 0u);
    Sight* sight = ImportGuarded(data, data.size());
    EXPECT_TRUE(sight);
    SightDestroy(sight);
}

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>*, const Layout&)> apply;
};

uint32_t Get(const std::vector<uint8_t>& d, size_t at) {
    return LeGet32(&d[at]);
}

void Set(std::vector<uint8_t>* d, size_t at, uint32_t value) {
    LePut32(&(*d)[at], value);
}

// The first node below the root that has children, found from the root's front child down.
size_t InnerNode(const std::vector<uint8_t>& d, const Layout& l) {
    size_t node = Get(d, l.at[0] + 4);
    while (node && !Get(d, l.at[0] + node + 4))
        node = Get(d, l.at[0] + node);
    return node;
}

const Damage DAMAGES[] = {
    {"a child pointing back at its parent",
     [](auto* d, const Layout& l) {
         const size_t inner = InnerNode(*d, l);
         Set(d, l.at[0] + Get(*d, l.at[0] + inner + 4), (uint32_t)inner);
     }},
    {"a child pointing at itself",
     [](auto* d, const Layout& l) { Set(d, l.at[0] + InnerNode(*d, l) + 4, (uint32_t)InnerNode(*d, l)); }},
    {"two children sharing a subtree",
     [](auto* d, const Layout& l) {
         const size_t node = l.at[0] + InnerNode(*d, l);
         Set(d, node, Get(*d, node + 4));
     }},
    {"a child past the tree", [](auto* d, const Layout& l) { Set(d, l.at[0] + 4, l.length[0]); }},
    {"a child in the tree's last bytes", [](auto* d, const Layout& l) { Set(d, l.at[0] + 4, l.length[0] - 8); }},
    {"a placement count past the tree", [](auto* d, const Layout& l) { Set(d, l.at[0] + 12, 0x40000000); }},
    {"a placement index past the placements",
     [](auto* d, const Layout& l) {
         // The root holds the large placements; give it one more entry's worth.
         size_t node = l.at[0];
         ASSERT_GT(Get(*d, node + 12), 0u);
         Set(d, node + 16, l.length[1] / SIGHT_PLACEMENT_BYTES);
     }},
    {"a model offset past the models", [](auto* d, const Layout& l) { Set(d, l.at[1], l.length[2]); }},
    {"a model offset in the models' last bytes", [](auto* d, const Layout& l) { Set(d, l.at[1], l.length[2] - 2); }},
    {"a solid count past the models", [](auto* d, const Layout& l) { Set(d, l.at[2], 0x40000001); }},
    {"a solid offset past the models", [](auto* d, const Layout& l) { Set(d, l.at[2] + 4, l.length[2]); }},
    {"a plane count past the models",
     [](auto* d, const Layout& l) { Set(d, l.at[2] + Get(*d, l.at[2] + 4) + 4, 0x10000000); }},
    {"a placement section not of whole placements",
     [](auto* d, const Layout& l) {
         Set(d, l.at[1] - 4, l.length[1] - 1);
         d->erase(d->begin() + l.at[1]);
     }},
    {"another magic", [](auto* d, const Layout&) { (*d)[0] ^= 0x20; }},
    {"another version", [](auto* d, const Layout&) { Set(d, 4, 3); }},
    {"no end section", [](auto* d, const Layout&) { d->back() = 254; }},
};

TEST(SightHostile, DamagedReferencesAreRefusedWithALogLine) {
    const std::vector<uint8_t>& data = Generate().bloat;
    ASSERT_FALSE(data.empty());
    const Layout layout = Find(data);
    ASSERT_GT(InnerNode(data, layout), 0u);
    LogQueue* log = LogQueueCreate(0);
    for (const Damage& damage : DAMAGES) {
        std::vector<uint8_t> damaged = data;
        damage.apply(&damaged, layout);
        Sight* sight = ImportGuarded(damaged, damaged.size());
        EXPECT_FALSE(sight) << damage.what;
        SightDestroy(sight);
        int severity;
        const wchar_t* line = LogQueueGet(log, &severity);
        EXPECT_TRUE(line && wcsncmp(line, L"Sight: damaged chunk", 20) == 0) << damage.what;
        EXPECT_EQ(severity, LOG_ERROR) << damage.what;
        while (LogQueueGet(log, &severity)) {
        }
    }
    LogQueueDestroy(log);
}

}  // namespace
