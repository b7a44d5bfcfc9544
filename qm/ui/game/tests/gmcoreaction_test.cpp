// The action menu's list for the kinds of target: the default first, then
// the display order, the call last; only the call for the own character and
// nothing for a target not listed.
#include <gtest/gtest.h>

#include <vector>

#include "qm/agentview/agentview.h"
#include "qm/ui/game/gmcoreaction.h"

namespace {

std::vector<unsigned> List(const GmCoreTarget& target) {
    unsigned list[GM_CORE_ACTIONS] = {};
    const unsigned n = GmCoreActionListFor(target, list);
    return std::vector<unsigned>(list, list + n);
}

}  // namespace

TEST(GmCoreAction, TheMenusListByTarget) {
    const GmCoreTarget HOSTILE = {true, false, AV_TYPE_CHAR, false, 3, true, false, false};
    GmCoreTarget unready = HOSTILE;
    unready.weaponReady = false;
    const GmCoreTarget ITEM = {true, false, AV_TYPE_ITEM, false, 0, false, false, false};
    const GmCoreTarget PLAYER = {true, false, AV_TYPE_CHAR, false, 1, false, false, true};
    GmCoreTarget classed = PLAYER;
    classed.outpostClass = true;
    GmCoreTarget self = PLAYER;
    self.self = true;
    GmCoreTarget hidden = PLAYER;
    hidden.listed = false;
    const GmCoreTarget GADGET = {true, false, AV_TYPE_GADGET, false, 0, false, false, false};
    const GmCoreTarget DEAD = {true, false, AV_TYPE_CHAR, true, 2, true, false, false};
    const struct {
        const char* what;
        GmCoreTarget target;
        std::vector<unsigned> list;
    } cases[] = {
        {"hostile, weapon ready", HOSTILE, {24, 25, 3}},
        {"hostile, no weapon ready", unready, {25, 3}},
        {"item", ITEM, {27, 25, 3}},
        {"player in an outpost", PLAYER, {25, 28, 3}},
        {"player with the class flag", classed, {26, 25, 28, 3}},
        {"the own character", self, {3}},
        {"not listed", hidden, {}},
        {"gadget", GADGET, {29, 25, 3}},
        {"dead character", DEAD, {25, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List(c.target), c.list) << c.what;
}

// The menu's lines: going to anything but a live character reads as walking
// there; the call and the empty menu's line have their own.
TEST(GmCoreAction, TheMenusLinesAndFace) {
    const struct {
        unsigned action;
        bool live;
        unsigned text;
    } cases[] = {
        {24, true, 38887}, {25, true, 38890}, {25, false, 38891}, {26, true, 38892}, {27, false, 38893},
        {28, true, 38894}, {29, false, 38895}, {3, false, 38888},  {31, false, 38889},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmCoreActionText(c.action, c.live), c.text) << c.action << " " << c.live;
    const uint32_t faces[] = {0, 0xff404040, 0xff808080, 0x80ffffff, 0x808080ff, 0x8080ff80, 0};
    for (unsigned state = 0; state < 7; ++state)
        EXPECT_EQ(GmCoreActionMenuFillColor(state), faces[state]) << state;
}
