// What the creation tests share: appearance tables loaded into the constants
// (three races with choices of their own, one race and profession whose
// hair colours offer none for random appearances), and the creation
// context's services on a driven clock with every call recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

// The frame system's headers before any Windows header: they share a name.
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crcontexttest.h"
#include "qm/const/constappear.h"
#include "qm/const/tests/consttest.h"

namespace crtest {

struct RaceChoices {
    unsigned faces;
    std::vector<uint32_t> styles;
    std::vector<uint32_t> hair;  // value | flags << 8
    std::vector<uint32_t> skin;
};
// Moves the random flag above the low byte, where a colour's value sits, so that 2 | R reads as
// value 2 with the flag set and h & 0xff gives the bare 2 back.
const uint32_t R = CONST_COLOR_FLAG_RANDOM << 8;
inline const RaceChoices RACES[CR_RACES] = {
    {5, {0, 1, 2, 3, 4, 5}, {0 | R, 1, 2 | R, 3 | R}, {0 | R, 1 | R, 2 | R}},
    {3, {7, 9, 11}, {10, 12 | R, 14 | R}, {20 | R, 21 | R}},
    {2, {3, 1}, {5 | R}, {30 | R, 31}},
};
// Its hair colours offer none for random appearances.
const unsigned BARE_RACE = 2, BARE_PROFESSION = 3;

inline Bytes AppearanceTables() {
    std::vector<std::vector<uint32_t>> styles, colors;
    for (unsigned race = 0; race < CR_RACES; ++race) {
        const RaceChoices& c = RACES[race];
        // Professions count from 1, so profession 0 gets no row in either table.
        for (unsigned profession = 1; profession < CR_PROFESSIONS; ++profession) {
            for (unsigned sex = 0; sex < CR_SEXES; ++sex) {
                // A style row opens with its key, the number of faces and the number of styles.
                // The key counts sexes within races: race 1, sex 1, profession 2 gives 3 *
                // CR_PROFESSIONS + 2.
                std::vector<uint32_t> row = {(race * 2 + sex) * CR_PROFESSIONS + profession, c.faces,
                                             (uint32_t)c.styles.size()};
                row.insert(row.end(), c.styles.begin(), c.styles.end());
                // Zeros fill the unused styles, which gives every row the same width whatever the
                // race offers.
                row.resize(3 + CONST_APPEARANCE_HAIR_STYLES_MAX);
                styles.push_back(row);
            }
            // Colours do not depend on the sex, so this row stands outside the sex loop and its
            // key leaves the sex out.
            std::vector<uint32_t> row = {race * CR_PROFESSIONS + profession, (uint32_t)c.hair.size(),
                                         (uint32_t)c.skin.size()};
            for (uint32_t h : c.hair)
                row.push_back(race == BARE_RACE && profession == BARE_PROFESSION ? h & 0xff : h);
            // The hair block is padded before the skin goes in, so skin colours start at column 3
            // + CONST_APPEARANCE_COLORS_MAX however few hair colours there are.
            row.resize(3 + CONST_APPEARANCE_COLORS_MAX);
            row.insert(row.end(), c.skin.begin(), c.skin.end());
            row.resize(3 + 2 * CONST_APPEARANCE_COLORS_MAX);
            colors.push_back(row);
        }
    }
    return Container({{CONST_CHUNK_APPEARANCE_STYLES, Rows(styles)}, {CONST_CHUNK_APPEARANCE_COLORS, Rows(colors)}});
}

// The services, recorded.
struct Sent {
    unsigned kind;  // 0 profession, 1 slot colour
    unsigned a, b;
    bool operator==(const Sent&) const = default;
};
struct Services {
    unsigned now = 1000;
    std::deque<unsigned> randoms;  // then 0
    std::vector<std::pair<unsigned, uintptr_t>> broadcasts;
    std::vector<Sent> sent;
    uint32_t equipped[9] = {};
    std::map<uint32_t, unsigned> equipSlotOf;
    std::map<unsigned, bool> charFlags;
    std::vector<std::pair<unsigned, uint32_t>> music;
    // Stays 99 until the gender service stores what it was given, so a test can tell no call from
    // a call with 0.
    unsigned gender = 99;

    unsigned Count(unsigned msg) const {
        unsigned n = 0;
        for (const auto& b : broadcasts)
            n += b.first == msg;
        return n;
    }
};
// Borrowed from the test, which must keep the object alive while the services can still be called.
inline Services* s_services;

inline void Install(Services* services) {
    s_services = services;
    // Built once and filled by position, so the order must follow the members of
    // CrContextServices. The functions look up s_services when called, so a later Install with
    // another object works through the same table.
    static const CrContextServices table = {
        [] { return s_services->now; },
        [] {
            // The u matters: both returns must have one type for the function's return type to be
            // deduced.
            if (s_services->randoms.empty())
                return 0u;
            const unsigned r = s_services->randoms.front();
            s_services->randoms.pop_front();
            return r;
        },
        [](unsigned msg, uintptr_t param) { s_services->broadcasts.push_back({msg, param}); },
        [](unsigned campaign, unsigned profession) { s_services->sent.push_back({0, campaign, profession}); },
        [](unsigned slot, unsigned color) { s_services->sent.push_back({1, slot, color}); },
        [](unsigned slot) { return s_services->equipped[slot]; },
        [](uint32_t item) {
            // find leaves the map as it was, where operator[] would add an entry of slot 0 for an
            // unknown item.
            auto found = s_services->equipSlotOf.find(item);
            return found == s_services->equipSlotOf.end() ? CR_EQUIP_NONE : found->second;
        },
        [](uint32_t) {},
        [](unsigned state, uint32_t value) { s_services->music.push_back({state, value}); },
        [](unsigned pref, bool value) { s_services->charFlags[pref] = value; },
        [](unsigned female) { s_services->gender = female; },
    };
    // Install(nullptr) takes the table away again.
    CrContextTestSetServices(services ? &table : nullptr);
}

}  // namespace crtest
