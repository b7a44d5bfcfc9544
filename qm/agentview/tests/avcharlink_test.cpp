// A character's link objects: where each group's models hang on the
// generated body, when a link is made (alive, loaded or allowed to load, not
// twice), the groups' own files and the scale; removal by group and key, at
// once or once closing links have played out, with the composite's rebuild;
// and the NPC marker with its class variants.
#include <gtest/gtest.h>

#include <string>

#include "qm/agentview/tests/avextratest.h"
#include "qm/const/consteffect.h"

namespace {

using namespace avtest;
using IAgentView::LinkObject;

const uint32_t CLASS_MARKED = 0x2101;  // its markers take the variant of class flag 0x40

class AvCharLinks : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        m_char = MakeChar(5, 500, 700);
    }
    std::vector<const LinkObject*> Links() {
        std::vector<const LinkObject*> links;
        for (const LinkObject* l = m_char->m_linkObjects.Head(); l; l = m_char->m_linkObjects.Next(l))
            links.push_back(l);
        return links;
    }
    static std::wstring FileOf(HModel model) {
        wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
        ModelGetFileName(model, FILE_PSEUDO_PATH_CHARS, name);
        return name;
    }
    AvChar* m_char = nullptr;
};

TEST_F(AvCharLinks, EachGroupHangsAtItsPoint) {
    struct Case {
        unsigned group, file;
        uint32_t first, second;  // 0: one model
    } cases[] = {
        {0, EFFECT_LINKED, RIGHT_KEY, 0},
        {1, EFFECT_LINKED, HEAD_KEY, 0},     // the model's own key, which the body has
        {1, EFFECT_FREE, DEFAULT_KEY, 0},    // a model without a key
        {2, EFFECT_LINKED, DEFAULT_KEY, 0},  // a point the body lacks
        {3, EFFECT_LINKED, DEFAULT_KEY, 0},
        {4, EFFECT_LINKED, LEFT_KEY, RIGHT_KEY},
        {5, EFFECT_LINKED, LEFT_KEY, RIGHT_KEY},
        {6, EFFECT_LINKED, HEAD_KEY, 0},
        {7, EFFECT_LINKED, LEFT_KEY, RIGHT_KEY},
        {8, EFFECT_LINKED, LEFT_KEY, 0},
        {9, EFFECT_LINKED, RIGHT_KEY, 0},
        {10, EFFECT_LINKED, DEFAULT_KEY, 0},
    };
    for (const Case& c : cases) {
        m_char->RemoveLinks(AV_LINK_ALL, true);
        m_char->LinkEffectFile(c.group, c.file, 77, 1, AV_LINK_ONCE);
        const std::vector<const LinkObject*> links = Links();
        ASSERT_EQ(links.size(), 1u) << c.group;
        const LinkObject& l = *links[0];
        EXPECT_EQ(l.group, c.group);
        EXPECT_EQ(l.key, 77u);
        EXPECT_EQ(l.closing, 0u);
        EXPECT_EQ(l.attachKey[0], c.first) << c.group;
        ASSERT_TRUE(l.model[0]);
        EXPECT_EQ(FileOf(l.model[0]), PathOf(c.file));
        EXPECT_EQ(ModelGetRenderFlags(l.model[0]), 2u);
        EXPECT_EQ(l.model[1] != nullptr, c.second != 0) << c.group;
        if (c.second) {
            EXPECT_EQ(l.attachKey[1], c.second) << c.group;
        }
    }
}

TEST_F(AvCharLinks, WhenALinkIsMade) {
    // Not twice with AV_LINK_ONCE while the first is open; without it, again.
    m_char->LinkEffectFile(1, EFFECT_LINKED, 7, 1, AV_LINK_ONCE);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 7, 1, AV_LINK_ONCE);
    EXPECT_EQ(Links().size(), 1u);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 8, 1, AV_LINK_ONCE);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 7, 1, 0);
    EXPECT_EQ(Links().size(), 3u);
    m_char->RemoveLinks(AV_LINK_ALL, true);

    // A file still downloading is passed over, unless the link may load it.
    g_downloading.insert(PathOf(EFFECT_FREE));
    m_char->LinkEffectFile(1, EFFECT_FREE, 0, 1, AV_LINK_ONCE);
    EXPECT_TRUE(Links().empty());
    m_char->LinkEffectFile(1, EFFECT_FREE, 0, 1, AV_LINK_ONCE | AV_LINK_LOAD);
    EXPECT_EQ(Links().size(), 1u);
    m_char->RemoveLinks(AV_LINK_ALL, true);

    // The groups whose callers name no file have their own; the others none.
    m_char->LinkEffectFile(AV_LINK_MISSION, 0, 0, 1, 0);
    m_char->LinkEffectFile(AV_LINK_STATUS, 0, 0, 1, 0);
    m_char->LinkEffectFile(AV_LINK_AURA, 0, 0, 1, 0);
    ASSERT_EQ(Links().size(), 2u);
    EXPECT_EQ(FileOf(Links()[0]->model[0]), PathOf(MISSION_LINK_FILE));
    EXPECT_EQ(FileOf(Links()[1]->model[0]), PathOf(STATUS_LINK_FILE));
    m_char->RemoveLinks(AV_LINK_ALL, true);

    // The scale given (the body's file has no factor of its own); 0 and 1 leave the model's.
    m_char->LinkEffectFile(1, EFFECT_LINKED, 1, 2.5f, 0);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 2, 0, 0);
    ASSERT_EQ(Links().size(), 2u);
    EXPECT_EQ(ModelGetScale(Links()[0]->model[0]), 2.5f);
    EXPECT_EQ(ModelGetScale(Links()[1]->model[0]), 1.0f);
    mdltest::CLogLines::Get().Take();
    m_char->LinkEffectFile(1, EFFECT_LINKED, 3, 1e6f, 0);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused link scale"), 1u);
    EXPECT_EQ(Links().size(), 2u);
}

TEST_F(AvCharLinks, TheDeadLinkNothingAndTheStatusEffectComesWithTheView) {
    ASSERT_TRUE(CharDataSetStatus(6, CHAR_STATUS_DEAD));
    AvChar* dead = MakeChar(6, 300, 700);
    dead->LinkEffectFile(1, EFFECT_LINKED, 0, 1, 0);
    EXPECT_EQ(dead->m_linkObjects.Head(), nullptr);
    ASSERT_TRUE(CharDataSetStatus(7, CHAR_STATUS_LINKED_EFFECT));
    AvChar* glowing = MakeChar(7, 300, 900);
    const LinkObject* l = glowing->m_linkObjects.Head();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->group, (unsigned)AV_LINK_STATUS);
    EXPECT_EQ(FileOf(l->model[0]), PathOf(STATUS_LINK_FILE));
}

TEST_F(AvCharLinks, RemovedByGroupAndKey) {
    m_char->LinkEffectFile(1, EFFECT_LINKED, 7, 1, 0);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 8, 1, 0);
    m_char->LinkEffectFile(5, EFFECT_LINKED, 7, 1, 0);
    m_char->LinkEffectFile(9, EFFECT_LINKED, 0, 1, 0);
    // Nothing more plays on their models, so they go at once.
    m_char->RemoveLink(1, 7);
    ASSERT_EQ(Links().size(), 3u);
    EXPECT_EQ(Links()[0]->key, 8u);
    m_char->RemoveLinks(1u << 5 | 1u << 9, false);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0]->group, 1u);

    // A link whose model plays its sequence once closes for what is left of
    // it and then goes; an open link of its group and key made meanwhile stays.
    m_char->LinkEffectFile(1, EFFECT_LINKED, 8, 1, 0);
    LinkObject* closing = m_char->m_linkObjects.Head();
    ModelSeqPlayIndex(closing->model[0], 0, MODEL_SEQ_ONCE);
    m_char->RemoveLink(1, 8);  // the looping one goes; the other waits
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0], closing);
    EXPECT_EQ(closing->closing, 1u);
    m_char->LinkEffectFile(1, EFFECT_LINKED, 8, 1, 0);
    Frame(EFFECT_SECONDS - 0.05f);
    EXPECT_EQ(Links().size(), 2u);
    Frame(0.1f);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_FALSE(Links()[0]->closing);

    // A rebuilt composite takes every link away.
    m_char->LinkEffectFile(1, EFFECT_LINKED, 8, 1, 0);
    m_char->LinkEffectFile(7, EFFECT_LINKED, 0, 1, 0);
    m_char->RebuildComposite();
    EXPECT_TRUE(Links().empty());
}

// An attack's release links an effect of its own, not the dropped items'
// marker, which shared its file.
TEST_F(AvCharLinks, TheReleaseLinksItsOwnEffect) {
    m_char->AddTrigger(0, AV_TRIGGER_RELEASE_LINK, 0, 0);
    Frame(0.05f);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0]->group, (unsigned)AV_LINK_RELEASE);
    EXPECT_NE(FileOf(Links()[0]->model[0]), PathOf(ITEM_MARKER_FILE));
    EXPECT_EQ(FileOf(Links()[0]->model[0]), PathOf(RELEASE_FILE));
}

TEST_F(AvCharLinks, NpcMarkersWithTheirClassVariants) {
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_NPC_MARKERS, {{3, EFFECT_LINKED, EFFECT_FREE, 0}, {4, EFFECT_TWO_HANDED, 0, 0}}));
    m_char->ShowNpcMarker(3);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0]->group, (unsigned)AV_LINK_MARKER);
    EXPECT_EQ(Links()[0]->key, 3u);
    EXPECT_EQ(Links()[0]->attachKey[0], DEFAULT_KEY);
    EXPECT_EQ(FileOf(Links()[0]->model[0]), PathOf(EFFECT_LINKED));
    EXPECT_TRUE(m_char->m_viewFlags & AV_CHAR_MARKER);
    m_char->ShowNpcMarker(3);  // shown already
    m_char->ShowNpcMarker(4);  // the other goes
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links()[0]->key, 4u);
    m_char->HideNpcMarker();
    EXPECT_TRUE(Links().empty());
    EXPECT_FALSE(m_char->m_viewFlags & AV_CHAR_MARKER);

    CharCliClassSet(CLASS_MARKED, {CONST_NPC_MARKER_CLASS_A, 0, 1, 3});
    AvChar* marked = MakeChar(6, 300, 700, CLASS_MARKED);
    marked->ShowNpcMarker(3);
    ASSERT_TRUE(marked->m_linkObjects.Head());
    EXPECT_EQ(FileOf(marked->m_linkObjects.Head()->model[0]), PathOf(EFFECT_FREE));  // marker 3's variant
    marked->ShowNpcMarker(4);  // no variant: the plain file
    ASSERT_TRUE(marked->m_linkObjects.Head());
    EXPECT_EQ(FileOf(marked->m_linkObjects.Head()->model[0]), PathOf(EFFECT_TWO_HANDED));

    // Marker ids come from the servers.
    mdltest::CLogLines::Get().Take();
    m_char->ShowNpcMarker(CONST_NPC_MARKERS);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused NPC marker"), 1u);
    EXPECT_TRUE(Links().empty());
}

}  // namespace
