// A character's ghosts: a request for a file still downloading waits and is
// made as soon as the file is in; what each way of showing makes (at a
// point, on the character following it, scaled, coloured, linked to its
// model once or to both hands, a beam to a source, facing a source); the
// requests of a view that goes; the impact point of a blow; effect files on
// the character; and the dancer beside it.
#include <gtest/gtest.h>

#include "qm/agentview/avghost.h"
#include "qm/agentview/tests/avextratest.h"

namespace {

using namespace avtest;
using IAgentView::PendingGhost;

class AvCharGhosts : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        m_char = MakeChar(5, 500, 700);
        m_source = MakeChar(6, 900, 700);
    }
    AvGhostState Newest() {
        AvGhostState state = {};
        EXPECT_TRUE(AvGhostGetState(AvGhostGetNewest(), &state));
        return state;
    }
    AvChar* m_char = nullptr;
    AvChar* m_source = nullptr;
};

TEST_F(AvCharGhosts, ARequestWaitsForItsFileAndIsMadeWhenItArrives) {
    g_downloading.insert(PathOf(EFFECT_FREE));
    PendingGhost* r = m_char->QueueGhost(EFFECT_FREE, 0, 2, AV_GHOST_FOLLOW, 0);
    EXPECT_EQ(r->point.x, m_char->m_position.x);
    m_char->SubmitGhost(r);
    EXPECT_EQ(AvCharPendingGhostCount(), 1u);
    EXPECT_EQ(AvGhostCount(), 0u);
    Frames(0.5f);
    EXPECT_EQ(AvGhostCount(), 0u);  // still downloading
    g_downloading.clear();
    Frame(0.05f);
    EXPECT_EQ(AvCharPendingGhostCount(), 0u);
    ASSERT_EQ(AvGhostCount(), 1u);
    EXPECT_EQ(Newest().followed, 5u);
    EXPECT_EQ(ModelGetRenderFlags(Newest().model), 2u);
    Frames(2.1f);  // its time is over
    EXPECT_EQ(AvGhostCount(), 0u);
}

// Ranked and tiered sequences show the ghost of their step of rank or tier,
// interrupts theirs.
TEST_F(AvCharGhosts, RanksTiersAndInterruptsShowTheirGhosts) {
    const auto newestFile = [&]() {
        wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
        ModelGetFileName(Newest().model, FILE_PSEUDO_PATH_CHARS, name);
        return std::wstring(name);
    };
    const uint32_t SEQUENCE = 0x12345;  // the body has none: only the ghost shows
    struct Case {
        unsigned rank;
        unsigned file;
    } ranks[] = {{0, 0}, {5, 0}, {6, 1}, {8, 1}, {9, 2}, {12, 3}, {14, 3}, {15, 4}, {100000, 4}};
    for (const Case& c : ranks) {
        const unsigned before = AvGhostCount();
        m_char->ActionRankedSequence(SEQUENCE, c.rank);
        Frame(0.01f);
        ASSERT_EQ(AvGhostCount(), before + 1) << c.rank;
        EXPECT_EQ(newestFile(), PathOf(RANK_FILE_FIRST + c.file)) << c.rank;
        EXPECT_EQ(Newest().position.x, m_char->m_position.x) << c.rank;  // on the character
    }
    Case tiers[] = {{1, 0}, {7, 6}, {12, 11}, {13, 11}, {0xFFFFFFFF, 11}};
    for (const Case& c : tiers) {
        m_char->ActionTieredSequence(SEQUENCE, c.rank);
        Frame(0.01f);
        EXPECT_EQ(newestFile(), PathOf(TIER_FILE_FIRST + c.file)) << c.rank;
    }
    const unsigned count = AvGhostCount();
    m_char->ActionTieredSequence(SEQUENCE, 0);  // tier 0 shows none
    Frame(0.01f);
    EXPECT_EQ(AvGhostCount(), count);
    for (const bool cancel : {false, true}) {
        const unsigned before = AvGhostCount();
        if (cancel)
            m_char->ActionCancel();
        else
            m_char->ActionInterruptCast();
        Frame(0.01f);
        ASSERT_EQ(AvGhostCount(), before + 1) << cancel;
        EXPECT_EQ(newestFile(), PathOf(INTERRUPT_FILE)) << cancel;
    }
}

TEST_F(AvCharGhosts, EachWayOfShowing) {
    // At a point: it stays there.
    PendingGhost* r = m_char->QueueGhost(EFFECT_FREE, 0, 0, AV_GHOST_AT_POINT, 0);
    r->point = {10, 20, 30};
    m_char->SubmitGhost(r);
    EXPECT_EQ(Newest().position.x, 10);
    EXPECT_EQ(Newest().followed, 0u);
    EXPECT_EQ(Newest().triggers, 1u);  // the sequence's own length
    AvGhostRelease(AvGhostGetNewest());

    // On the character, scaled to it: its radius over 14.
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_FREE, 0, 1, AV_GHOST_SCALE, 0));
    EXPECT_EQ(Newest().followed, 0u);
    EXPECT_FLOAT_EQ(ModelGetScale(Newest().model), RADIUS / 14);
    EXPECT_EQ(Newest().position.x, m_char->m_position.x);

    // Water effects follow their agent.
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_FREE, 0, GHOST_FOREVER, 0, GHOST_FLAG_WATER_EFFECT));
    EXPECT_EQ(Newest().followed, 5u);
    EXPECT_EQ(AvGhostFindWater(5), AvGhostGetNewest());

    // A model that follows its agent and faces its source, by its file's flags.
    r = m_char->QueueGhost(EFFECT_FACING, 0, 1, 0, 0);
    r->source = 6;
    m_char->SubmitGhost(r);
    EXPECT_EQ(Newest().followed, 5u);
    EXPECT_TRUE(Newest().flags & GHOST_FLAG_FACE_AGENT);
    EXPECT_EQ(Newest().second, 6u);
    // A source the world does not hold is none.
    r = m_char->QueueGhost(EFFECT_FACING, 0, 1, 0, 0);
    r->source = 99;
    m_char->SubmitGhost(r);
    EXPECT_FALSE(Newest().flags & GHOST_FLAG_FACE_AGENT);

    // A beam: a ghost even with a link key, following the character, to the source.
    const unsigned ghosts = AvGhostCount();
    r = m_char->QueueGhost(EFFECT_BEAM, 0, 1, AV_GHOST_LINK, 0);
    r->source = 6;
    m_char->SubmitGhost(r);
    ASSERT_EQ(AvGhostCount(), ghosts + 1);
    EXPECT_TRUE(Newest().flags & GHOST_FLAG_BEAM);
    EXPECT_EQ(Newest().followed, 5u);
    EXPECT_EQ(Newest().second, 6u);
    // Once both ends are drawn, the beam's ends reach its model as texture
    // rectangles 1 and 2: the head of each (the beam's link key).
    Frame(0.05f);
    Frame(0.05f);
    float from[4] = {}, to[4] = {};
    ASSERT_TRUE(ModelGetTextureRect(Newest().model, 1, from));
    ASSERT_TRUE(ModelGetTextureRect(Newest().model, 2, to));
    const Coord3f head = m_char->GetActionPoint(HEAD_KEY), sourceHead = m_source->GetActionPoint(HEAD_KEY);
    EXPECT_FLOAT_EQ(from[0], head.x);
    EXPECT_FLOAT_EQ(from[2], head.z);
    EXPECT_FLOAT_EQ(to[0], sourceHead.x);
    EXPECT_FLOAT_EQ(to[1], sourceHead.y);
    EXPECT_EQ(to[3], 0);

    // With a link key and no beam, the model is linked instead: no ghost.
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_LINKED, 0, 1, AV_GHOST_LINK, 0));
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_TWO_HANDED, 0, 1, AV_GHOST_LINK, 0));
    EXPECT_EQ(AvGhostCount(), ghosts + 1);
    // Without a link key the kind is a ghost all the same.
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_FREE, 0, 1, AV_GHOST_LINK, 0));
    EXPECT_EQ(AvGhostCount(), ghosts + 2);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"missing link location"), 0u);
}

TEST_F(AvCharGhosts, AViewThatGoesDropsItsRequestsAndThoseBoundToIt) {
    g_downloading.insert(PathOf(EFFECT_FREE));
    m_char->SubmitGhost(m_char->QueueGhost(EFFECT_FREE, 0, 1, 0, 0));
    PendingGhost* bound = m_source->QueueGhost(EFFECT_FREE, 0, 1, 0, 0);
    bound->source = 5;
    m_source->SubmitGhost(bound);
    m_source->SubmitGhost(m_source->QueueGhost(EFFECT_FREE, 0, 1, 0, 0));
    EXPECT_EQ(AvCharPendingGhostCount(), 3u);
    AvCharRemove(5);
    EXPECT_EQ(AvCharPendingGhostCount(), 1u);
    g_downloading.clear();
    Frame(0.05f);
    EXPECT_EQ(AvGhostCount(), 1u);
    EXPECT_EQ(Newest().position.x, 900);
}

TEST_F(AvCharGhosts, ImpactsWhereTheBlowMeetsTheCharacter) {
    for (unsigned kind = 0; kind < 3; ++kind) {
        m_char->ShowImpact(6, kind);
        const AvGhostState s = Newest();
        // Half its radius toward the source, 0.45 of its height above its feet.
        EXPECT_FLOAT_EQ(s.position.x, 500 + RADIUS / 2) << kind;
        EXPECT_FLOAT_EQ(s.position.y, 700);
        EXPECT_FLOAT_EQ(s.position.z, m_char->m_position.z - HEIGHT * 0.45f);
        EXPECT_EQ(s.followed, 0u);
        wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
        ModelGetFileName(s.model, FILE_PSEUDO_PATH_CHARS, name);
        EXPECT_EQ(std::wstring(name), PathOf(IMPACT_FILE_FIRST + kind));
    }
    m_char->ShowImpact(99, 0);  // no view of the source: at its centre
    EXPECT_FLOAT_EQ(Newest().position.x, 500);
    // Kinds come from the servers' damage.
    const unsigned ghosts = AvGhostCount();
    mdltest::CLogLines::Get().Take();
    m_char->ShowImpact(6, 3);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused impact kind"), 1u);
    EXPECT_EQ(AvGhostCount(), ghosts);
}

TEST_F(AvCharGhosts, EffectFilesOnTheCharacter) {
    m_char->ShowEffectFile(EFFECT_FACING, 6);
    EXPECT_EQ(Newest().followed, 5u);
    EXPECT_EQ(Newest().second, 6u);
    const unsigned ghosts = AvGhostCount();
    m_char->ShowEffectFile(EFFECT_LINKED, 6);  // linked to the character's model
    EXPECT_EQ(AvGhostCount(), ghosts);
}

TEST_F(AvCharGhosts, TheDancerGoesWithTheDanceOrTheView) {
    AvGhost* dancer = AvGhostCreateAt(Model("ghost.mdl"), 0, GHOST_FOREVER, {0, 0, 0}, 0);
    AvCharKeepDancer(5, dancer);
    EXPECT_EQ(AvCharFindDancer(5), dancer);
    EXPECT_EQ(AvCharFindDancer(6), nullptr);
    m_char->DropGhosts();
    EXPECT_EQ(AvCharFindDancer(5), nullptr);
    EXPECT_EQ(AvGhostCount(), 0u);
    AvCharKeepDancer(5, AvGhostCreateAt(Model("ghost.mdl"), 0, GHOST_FOREVER, {0, 0, 0}, 0));
    AvCharKeepDancer(6, AvGhostCreateAt(Model("ghost.mdl"), 0, GHOST_FOREVER, {0, 0, 0}, 0));
    AvCharKeepDancer(5, AvGhostCreateAt(Model("ghost.mdl"), 0, GHOST_FOREVER, {0, 0, 0}, 0));  // the first goes
    EXPECT_EQ(AvGhostCount(), 2u);
    AvCharRemove(5);
    EXPECT_EQ(AvGhostCount(), 1u);
    EXPECT_TRUE(AvCharFindDancer(6));
}

}  // namespace
