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
