// The owned skills through the character channel, as the stand-in game
// server writes them: a first page replaces the list, a later one adds to
// it, the stand-in's whole list arrives in pages, and a page with a skill
// past the table or without copies is refused whole with a log line.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siskilllist.h"

namespace {

using Owned = std::vector<std::pair<uint32_t, uint32_t>>;

Owned Held() {
    Owned held;
    unsigned cursor = 0;
    while (const CharCliOwnedSkill* s = CharCliSkillEnumOwned(&cursor))
        held.push_back({s->skill, s->copies});
    return held;
}

class CharCliOwned : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        FrameCoreStart(640, 480);
    }
    void TearDown() override {
        CharCliBuildReset();
        FrameCoreStop();
    }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliOwned, PagesReplaceThenAdd) {
    Send(standin::OwnedSkills(true, {{4, 1}, {9, 2}}));
    EXPECT_EQ(Held(), (Owned{{4, 1}, {9, 2}}));
    Send(standin::OwnedSkills(false, {{12, 3}}));
    EXPECT_EQ(Held(), (Owned{{4, 1}, {9, 2}, {12, 3}}));
    Send(standin::OwnedSkills(true, {{7, 1}}));
    EXPECT_EQ(Held(), (Owned{{7, 1}})) << "a first page begins a new list";
    EXPECT_EQ(CharCliSkillGetOwnedCopies(7), 1u);
}

TEST_F(CharCliOwned, AListLongerThanAPageComesInPages) {
    Owned many;
    for (uint32_t s = 1; s <= 300; ++s)
        many.push_back({s, 1 + s % 3});
    for (size_t at = 0; at < many.size(); at += standin::OWNED_PAGE) {
        const size_t n = std::min<size_t>(standin::OWNED_PAGE, many.size() - at);
        Send(standin::OwnedSkills(at == 0, {many.begin() + at, many.begin() + at + n}));
    }
    EXPECT_EQ(Held(), many);
}

TEST_F(CharCliOwned, ABadPageIsRefusedWhole) {
    Send(standin::OwnedSkills(true, {{4, 1}}));
    CLogCapture log;
    Send(standin::OwnedSkills(false, {{5, 1}, {SKILLS, 1}}));
    Send(standin::OwnedSkills(false, {{6, 0}}));
    Send(standin::OwnedSkills(true, {{0, 1}}));
    EXPECT_EQ(log.Count(L"refused"), 3u);
    EXPECT_EQ(Held(), (Owned{{4, 1}}));
}
