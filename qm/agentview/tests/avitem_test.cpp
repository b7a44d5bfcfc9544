// Dropped-item views on the generated item: the sounds of each item type, an
// item lying in the world with its marker and drop sound, the drop out of a
// gadget and out of a character on a driven clock, the pick-up that waits for
// the taker, owners in labels, availability and filters, the pick cylinder,
// replacement of another view, and the servers' ids the views refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "qm/agentview/avgadget.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/tests/avextratest.h"
#include "qm/agentview/tests/avsoundtest.h"
#include "qm/gadget/cli/gadgetcli.h"
#include "qm/item/cli/itemcli.h"

namespace {

using namespace avtest;

// The item views' own files (the test archive leaves the sounds out: only
// their names are heard).
const unsigned DROP_DEFAULT = 0x00FFFC03, PICK_UP_DEFAULT = 0x00FFFC04, PAIR_FIRST = 0x00FFFC10;
const ItemId ITEM = 40, ITEM_PLAIN = 41, ITEM_TAKEN = 42;
const uint8_t TYPE_PAIR_4 = 13, TYPE_DEFAULT = 1;
const AgentId ITEM_AGENT = 50, GADGET = 20, HERO = 5, OTHER = 6;
const unsigned GADGET_ENTRY = 3;
const wchar_t ITEM_NAME[] = L"\x0106\x0000", ITEM_FULL_NAME[] = L"\x0107\x0000";

std::vector<ItemId> s_pickedUp;
int PickedUpProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == AV_MSG_ITEM_PICKED_UP)
        s_pickedUp.push_back((ItemId)(uintptr_t)p1);
    return FrameDefProc(hdr, p1, p2);
}

class AvItems : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        m_sounds.Start(false);
        s_pickedUp.clear();
        ItemCliSetItem(ITEM, {ITEM_FILE, TYPE_PAIR_4, 0, {}, 0, 0});
        ASSERT_TRUE(ItemCliSetNames(ITEM, ITEM_NAME, ITEM_FULL_NAME));
        ItemCliSetItem(ITEM_PLAIN, {ITEM_FILE, TYPE_DEFAULT, 0, {}, 0, ITEM_FLAG_NO_MARKER});
        ItemCliSetItem(ITEM_TAKEN, {ITEM_FILE, TYPE_DEFAULT, 0, {}, 0, ITEM_FLAG_UNAVAILABLE});
        m_hero = MakeChar(HERO, 0, 0);
        MakeChar(OTHER, 300, 0);
        AvSetFocusAgent(HERO);
    }
    void TearDown() override {
        m_sounds.Stop();
        AvExtraTest::TearDown();
        ItemCliClear();
        GadgetCliClear();
    }
    AvItem* Drop(AgentId agent, ItemId item, float x = 100, float y = 0) {
        MakeAgent(agent, x, y);
        AvItemCreate(agent, item);
        AvItem* view = AvItemFind(agent);
        EXPECT_TRUE(view);
        return view;
    }
    // The gadget items come out of.
    void MakeGadget() {
        ASSERT_TRUE(GadgetCliSetEntry(GADGET_ENTRY, {GADGET_FILE, 7, 0x2, GADGET_SCALE_ONE}));
        MakeAgent(GADGET, 100, 100);
        ASSERT_TRUE(GadgetCliSetGadget(GADGET, GADGET_ENTRY, nullptr));
        AvGadgetCreate(GADGET, GADGET_ENTRY);
    }
    std::vector<std::wstring> Files() { return m_sounds.Files(); }
    // The character's pick-up under way: its end comes when the test says.
    static void StartPickUp(AvChar* taker) { taker->AddTrigger(100, AV_TRIGGER_PICK_UP, 0, 0); }
    // The hero's pick-up of the item at ITEM_AGENT has ended: the view is
    // gone, the hero heard it and the UI was told.
    void ExpectHeroTookTheItem() {
        EXPECT_EQ(AvItemFind(ITEM_AGENT), nullptr);
        EXPECT_EQ(Files(), std::vector<std::wstring>{PathOf(PAIR_FIRST + 2 * 3 + 1)});
        EXPECT_EQ(s_pickedUp, std::vector<ItemId>{ITEM});
    }
    CSoundWorld m_sounds;
    AvChar* m_hero = nullptr;
};

// Fifteen types share seven pairs; the rest take the defaults.
TEST_F(AvItems, SoundsOfEachType) {
    const std::vector<std::vector<unsigned>> pairs = {
        {2, 15, 16, 24}, {7}, {0, 19}, {4, 13, 27, 32}, {20}, {5, 26}, {10}};
    for (unsigned type = 0; type <= ITEM_TYPES; ++type) {
        unsigned drop = DROP_DEFAULT, pickUp = PICK_UP_DEFAULT;
        for (unsigned p = 0; p < pairs.size(); ++p) {
            if (std::count(pairs[p].begin(), pairs[p].end(), type)) {
                drop = PAIR_FIRST + 2 * p;
                pickUp = drop + 1;
            }
        }
        EXPECT_EQ(AvItemGetSounds(type).drop, drop) << type;
        EXPECT_EQ(AvItemGetSounds(type).pickUp, pickUp) << type;
    }
}

TEST_F(AvItems, AnItemLyingInTheWorld) {
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    EXPECT_TRUE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    ASSERT_TRUE(item->m_markerModel);
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
    ModelGetFileName(item->m_markerModel, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(ITEM_MARKER_FILE));
    ModelGetFileName(item->m_model, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(ITEM_FILE));
    EXPECT_EQ(Files(), std::vector<std::wstring>{PathOf(PAIR_FIRST + 2 * 3)});
    EXPECT_FALSE(item->m_flags & AV_FLAG_UNAVAILABLE);
    EXPECT_EQ(AvItemGetItemId(ITEM_AGENT), ITEM);

    // Item and marker are drawn; the model is built again from new data.
    TArray<HGrModel> models;
    EXPECT_TRUE(item->Animate(false, 0.05f, &models));
    EXPECT_EQ(models.Count(), 2u);  // lent to the list
    // Through a cinematic only the items of types 6 and 21 move.
    AvCinematicBegin();
    EXPECT_FALSE(item->Animate(false, 0.05f, &models));
    const ItemId ITEM_CINEMATIC = 43;
    ItemCliSetItem(ITEM_CINEMATIC, {ITEM_FILE, 21, 0, {}, 0, 0});
    EXPECT_TRUE(Drop(55, ITEM_CINEMATIC)->Animate(false, 0.05f, &models));
    AvCinematicEnd();
    Files();
    ItemCliSetItem(ITEM, {MISSILE_FILE, TYPE_PAIR_4, 0, {}, 0, 0});
    AvItemSetModelFile(ITEM_AGENT);
    ModelGetFileName(item->m_model, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(MISSILE_FILE));

    // No marker for an item that shows none; one no one may take.
    AvItem* plain = Drop(51, ITEM_PLAIN);
    EXPECT_FALSE(plain->m_markerModel);
    EXPECT_EQ(Files(), std::vector<std::wstring>{PathOf(DROP_DEFAULT)});
    EXPECT_TRUE(Drop(52, ITEM_TAKEN)->m_flags & AV_FLAG_UNAVAILABLE);
}

// Out of a gadget: hidden until the state animation's moment, then carried
// by the drop effect; the marker and the sound come when the effect ends.
TEST_F(AvItems, OutOfAGadgetAtItsStateAnimationsMoment) {
    MakeGadget();
    ASSERT_FALSE(HasFailure());
    AvItemSetDropSource(ITEM_AGENT, GADGET);
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    AvItemSetDropSource(51, GADGET);  // another item of the gadget
    Drop(51, ITEM_PLAIN);
    EXPECT_FALSE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_FALSE(item->m_markerModel);
    TArray<HGrModel> models;
    EXPECT_FALSE(item->Animate(false, 0.05f, &models));
    EXPECT_TRUE(Files().empty());

    AvGadgetAnimate(GADGET, 0);
    Frames(GADGET_STATE_MOMENT - 0.02f, 0.01f);
    EXPECT_FALSE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    Frames(0.04f, 0.01f);
    EXPECT_TRUE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_TRUE(AvItemFind(51)->m_flags & AV_FLAG_ITEM_SHOWN);
    ASSERT_TRUE(item->m_effectModel);
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
    ModelGetFileName(item->m_effectModel, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(DROP_EFFECT_FILE));
    EXPECT_FALSE(item->m_markerModel);
    EXPECT_TRUE(Files().empty());

    Frames(DROP_SECONDS - 0.05f, 0.01f);
    EXPECT_TRUE(item->m_effectModel);
    Frames(0.05f, 0.01f);
    EXPECT_FALSE(item->m_effectModel);
    EXPECT_TRUE(item->m_markerModel);
    std::vector<std::wstring> heard = Files();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::wstring>{PathOf(DROP_DEFAULT), PathOf(PAIR_FIRST + 2 * 3)}));

    // A second state animation lets out nothing more.
    AvGadgetAnimate(GADGET, 0);
    Frames(1);
    EXPECT_TRUE(Files().empty());
}

// Out of a character: hidden until its drop moment; a source without a view
// leaves the item shown at once.
TEST_F(AvItems, OutOfACharacterAtItsDropMoment) {
    AvItemSetDropSource(ITEM_AGENT, OTHER);
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    EXPECT_FALSE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    m_hero->StartDrops();  // another source's moment
    EXPECT_FALSE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    AvCharFind(OTHER)->StartDrops();
    EXPECT_TRUE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_TRUE(item->m_effectModel);
    Frames(DROP_SECONDS + 0.05f);
    EXPECT_TRUE(item->m_markerModel);

    AvItemSetDropSource(51, 99);
    EXPECT_TRUE(Drop(51, ITEM)->m_flags & AV_FLAG_ITEM_SHOWN);
}

// Taken by a character, the item stays (unpickable) until the taker's
// pick-up ends; the focus character hears it and the UI is told.
TEST_F(AvItems, ThePickUpWaitsForTheTaker) {
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    Drop(51, ITEM_PLAIN, 200);
    Drop(52, ITEM_PLAIN, 300);
    Files();
    StartPickUp(m_hero);
    StartPickUp(AvCharFind(OTHER));
    AvItemTaken(ITEM_AGENT, HERO);
    AvItemTaken(51, OTHER);
    EXPECT_TRUE(item->m_flags & AV_FLAG_ITEM_PICKUP);
    EXPECT_FALSE(item->TestFilter(AV_TYPE_ITEM, nullptr));
    AvItemRemove(ITEM_AGENT);
    AvItemTaken(ITEM_AGENT, 99);  // a taker without a view does not take it from the hero
    EXPECT_EQ(AvItemFind(ITEM_AGENT), item);
    // The world moves the agent on; the view stays where it was taken.
    const Coord3f at = item->m_position;
    MakeAgent(ITEM_AGENT, 160, 0);
    Frames(0.5f);
    EXPECT_EQ(item->m_position.x, at.x);

    FrameRegisterBroadcast(FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PickedUpProc, 0), AV_MSG_ITEM_PICKED_UP);
    ItemFinishPickUp(HERO);
    ExpectHeroTookTheItem();
    // Another's pick-up is silent.
    ItemFinishPickUp(OTHER);
    EXPECT_EQ(AvItemFind(51), nullptr);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(s_pickedUp.size(), 1u);
    // A taker without a view: the item goes at once.
    AvItemTaken(52, 99);
    EXPECT_EQ(AvItemFind(52), nullptr);

    // An item view that goes during the pick-up leaves no pair behind.
    Drop(53, ITEM_PLAIN);
    Files();
    StartPickUp(m_hero);
    AvItemTaken(53, HERO);
    ManagerRemove(AvItemFind(53));
    ItemFinishPickUp(HERO);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(s_pickedUp.size(), 1u);
}

// The item client's word that an item was taken may come after the taker's
// pick-up ended, or with no pick-up played: the item goes at once, as at a
// pick-up's end, and nothing is left of it drawn for good.
TEST_F(AvItems, TakenWithNoPickUpUnderWayItGoesAtOnce) {
    FrameRegisterBroadcast(FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PickedUpProc, 0), AV_MSG_ITEM_PICKED_UP);
    Drop(ITEM_AGENT, ITEM);
    Drop(51, ITEM_PLAIN, 200);
    // The hero's pick-up plays and ends before the word comes.
    m_hero->ActionPickUp(0);
    EXPECT_TRUE(m_hero->IsPickingUp());
    Frames(0.2f);
    EXPECT_FALSE(m_hero->IsPickingUp());
    Files();
    AvItemTaken(ITEM_AGENT, HERO);
    ExpectHeroTookTheItem();
    // Another takes one without playing a pick-up: it goes silently.
    AvItemTaken(51, OTHER);
    EXPECT_EQ(AvItemFind(51), nullptr);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(s_pickedUp.size(), 1u);
    // One whose pick-up is only queued waits for it.
    AvItem* waiting = Drop(52, ITEM_PLAIN, 300);
    m_hero->ActionPickUp(0);
    AvItemTaken(52, HERO);
    EXPECT_EQ(AvItemFind(52), waiting);
    EXPECT_TRUE(waiting->m_flags & AV_FLAG_ITEM_PICKUP);
    Frames(0.2f);
    EXPECT_EQ(AvItemFind(52), nullptr);
}

// An item that waits for its source's moment is hidden: nothing picks,
// collects or targets it until it shows.
TEST_F(AvItems, AHiddenItemIsNotPickable) {
    AvItemSetDropSource(ITEM_AGENT, OTHER);
    AvItem* item = Drop(ITEM_AGENT, ITEM, 100, 0);
    Frame(0.05f);
    ASSERT_FALSE(item->m_flags & AV_FLAG_ITEM_SHOWN);
    const Coord3f at = item->m_position;
    const Coord3f origin = {at.x, at.y - 500, at.z - 5};
    float distance = 1000;
    EXPECT_FALSE(item->TestFilter(AV_TYPE_ITEM, nullptr));
    EXPECT_FALSE(item->IntersectRay(origin, {0, 1, 0}, &distance));
    TArray<AgentId> found;
    ManagerCollect(AV_TYPE_ITEM, &found);
    EXPECT_EQ(found.Count(), 0u);
    AvCharFind(OTHER)->StartDrops();
    EXPECT_TRUE(item->TestFilter(AV_TYPE_ITEM, nullptr));
    EXPECT_TRUE(item->IntersectRay(origin, {0, 1, 0}, &distance));
    ManagerCollect(AV_TYPE_ITEM, &found);
    EXPECT_EQ(found.Count(), 1u);
}

// Every pair ends with its item: one removed before it got a view takes its
// pair and its hidden mark along, and a later item at the id lies in the
// world at once.
TEST_F(AvItems, APairEndsWithItsItemViewOrNot) {
    AvItemSetDropSource(ITEM_AGENT, OTHER);
    AvItemRemove(ITEM_AGENT);  // it never got a view
    AvItem* later = Drop(ITEM_AGENT, ITEM_PLAIN);
    EXPECT_TRUE(later->m_flags & AV_FLAG_ITEM_SHOWN);
    Files();
    AvCharFind(OTHER)->StartDrops();
    EXPECT_FALSE(later->m_effectModel);
    EXPECT_TRUE(Files().empty());
    // Taken before it got a view, likewise.
    AvItemSetDropSource(51, OTHER);
    AvItemTaken(51, HERO);
    EXPECT_TRUE(Drop(51, ITEM_PLAIN)->m_flags & AV_FLAG_ITEM_SHOWN);
}

// The UI told of a pick-up may remove or replace item views, the one it was
// told of and others being picked up: each view still being picked up when
// its turn comes ends its pick-up, the rest are left alone.
TEST_F(AvItems, HandlersOfThePickUpMayRemoveAndReplaceViews) {
    static std::vector<AgentId> s_remove;
    static AgentId s_replace;
    const auto proc = [](const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId == AV_MSG_ITEM_PICKED_UP) {
            for (const AgentId agent : s_remove)
                if (AvItem* view = AvItemFind(agent))
                    ManagerRemove(view);
            if (s_replace)
                AvItemCreate(s_replace, ITEM_PLAIN);
            s_remove.clear();
            s_replace = 0;
        }
        return PickedUpProc(hdr, p1, p2);
    };
    FrameRegisterBroadcast(FrameCreate(0, FRAME_STYLE_HIDDEN, 0, proc, 0), AV_MSG_ITEM_PICKED_UP);
    Drop(ITEM_AGENT, ITEM);
    for (AgentId agent = 51; agent <= 54; ++agent)
        Drop(agent, ITEM_PLAIN, 100.0f + (float)agent);
    Files();
    StartPickUp(m_hero);
    StartPickUp(AvCharFind(OTHER));
    for (AgentId agent : {ITEM_AGENT, (AgentId)51, (AgentId)52, (AgentId)53})
        AvItemTaken(agent, HERO);
    AvItemTaken(54, OTHER);
    // The last taken is told first: its handler removes itself and the next,
    // and puts a view of its own in place of the one after.
    s_remove = {53, 52};
    s_replace = 51;
    ItemFinishPickUp(HERO);
    EXPECT_EQ(s_pickedUp, (std::vector<ItemId>{ITEM_PLAIN, ITEM}));
    EXPECT_EQ(Files(), (std::vector<std::wstring>{PathOf(PICK_UP_DEFAULT), PathOf(DROP_DEFAULT),
                                              PathOf(PAIR_FIRST + 2 * 3 + 1)}));  // the replacement lands
    for (AgentId agent : {ITEM_AGENT, (AgentId)52, (AgentId)53})
        EXPECT_EQ(AvItemFind(agent), nullptr) << agent;
    AvItem* replacement = AvItemFind(51);
    ASSERT_TRUE(replacement);
    EXPECT_FALSE(replacement->m_flags & AV_FLAG_ITEM_PICKUP);
    // Another's pick-up is untouched, and ends as its own.
    ASSERT_TRUE(AvItemFind(54));
    EXPECT_TRUE(AvItemFind(54)->m_flags & AV_FLAG_ITEM_PICKUP);
    ItemFinishPickUp(OTHER);
    EXPECT_EQ(AvItemFind(54), nullptr);
    EXPECT_EQ(AvItemFind(51), replacement);
}

// Taken again by another, the item is the later taker's alone: the first
// taker's pick-up ending leaves it, and nothing of the first pick-up is left
// to take a later item at the id.
TEST_F(AvItems, TakenAgainTheItemIsTheLaterTakers) {
    FrameRegisterBroadcast(FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PickedUpProc, 0), AV_MSG_ITEM_PICKED_UP);
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    Drop(51, ITEM);
    Files();
    StartPickUp(m_hero);
    StartPickUp(AvCharFind(OTHER));
    for (AgentId agent : {ITEM_AGENT, (AgentId)51}) {
        AvItemTaken(agent, OTHER);
        AvItemTaken(agent, HERO);
    }
    ItemFinishPickUp(OTHER);
    EXPECT_EQ(AvItemFind(ITEM_AGENT), item);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(s_pickedUp.empty());

    // A later item replaces one of them before the hero's pick-up ends.
    AvItem* later = Drop(51, ITEM_PLAIN);
    Files();
    ItemFinishPickUp(HERO);
    ExpectHeroTookTheItem();
    AvCharRemove(HERO);
    ASSERT_EQ(AvItemFind(51), later);
    EXPECT_TRUE(later->TestFilter(AV_TYPE_ITEM, nullptr));
}

// A taker whose view goes before its pick-up ends: the pick-up plays out as
// the view goes and the items it was taking go with it, and nothing is left
// to refuse a removal.
TEST_F(AvItems, TheTakerGoingEndsThePickUp) {
    FrameRegisterBroadcast(FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PickedUpProc, 0), AV_MSG_ITEM_PICKED_UP);
    Drop(ITEM_AGENT, ITEM);
    Drop(51, ITEM_PLAIN, 200);
    Files();
    StartPickUp(m_hero);
    StartPickUp(AvCharFind(OTHER));
    AvItemTaken(ITEM_AGENT, HERO);
    AvItemTaken(51, OTHER);
    AvCharRemove(OTHER);
    EXPECT_EQ(AvItemFind(51), nullptr);
    EXPECT_TRUE(Files().empty());  // another's pick-up, silent
    // The focus agent's is heard as it plays out.
    AvCharRemove(HERO);
    ExpectHeroTookTheItem();

    // The item client's removal that follows finds nothing; a new view at
    // the id is an item of its own.
    AvItemRemove(ITEM_AGENT);
    AvItemRemove(51);
    Drop(51, ITEM_PLAIN);
    EXPECT_TRUE(AvItemFind(51)->TestFilter(AV_TYPE_ITEM, nullptr));
    AvItemRemove(51);
    EXPECT_EQ(AvItemFind(51), nullptr);
}

// A source whose view goes before its moment: its items land where they
// lie, at once for a living character or a gadget and with the drop effect
// for a dead character; no pair waits on a view that is gone.
TEST_F(AvItems, TheSourceGoingLetsItsItemsLand) {
    MakeGadget();
    ASSERT_FALSE(HasFailure());
    AvItemSetDropSource(ITEM_AGENT, OTHER);
    AvItem* ofOther = Drop(ITEM_AGENT, ITEM);
    AvItemSetDropSource(51, GADGET);
    AvItem* ofGadget = Drop(51, ITEM_PLAIN);
    AvItemSetDropSource(52, OTHER);  // its view comes after the source has gone
    Files();
    ASSERT_FALSE(ofOther->m_flags & AV_FLAG_ITEM_SHOWN);
    ASSERT_FALSE(ofGadget->m_flags & AV_FLAG_ITEM_SHOWN);

    AvCharRemove(OTHER);
    EXPECT_TRUE(ofOther->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_FALSE(ofOther->m_effectModel);
    EXPECT_TRUE(ofOther->m_markerModel);
    EXPECT_EQ(Files(), std::vector<std::wstring>{PathOf(PAIR_FIRST + 2 * 3)});
    AvGadgetRemove(GADGET);
    EXPECT_TRUE(ofGadget->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_EQ(Files(), std::vector<std::wstring>{PathOf(DROP_DEFAULT)});
    EXPECT_TRUE(Drop(52, ITEM_PLAIN)->m_flags & AV_FLAG_ITEM_SHOWN);
    Files();

    // A new character at the source's id lets out nothing of the old one's.
    MakeChar(OTHER, 300, 0);
    AvCharFind(OTHER)->StartDrops();
    EXPECT_FALSE(ofOther->m_effectModel);
    EXPECT_TRUE(Files().empty());

    // An item view that goes while it waits takes its pair with it: a new
    // view at the id is not carried off by the old source's moment.
    AvItemSetDropSource(53, HERO);
    Drop(53, ITEM_PLAIN);
    AvItemRemove(53);
    AvItem* fresh = Drop(53, ITEM_PLAIN);
    EXPECT_TRUE(fresh->m_flags & AV_FLAG_ITEM_SHOWN);
    Files();
    m_hero->StartDrops();
    EXPECT_FALSE(fresh->m_effectModel);
    EXPECT_TRUE(Files().empty());

    // The source named again for a view that replaces the item's: the new
    // view waits for it.
    AvItemSetDropSource(53, HERO);
    AvItem* again = Drop(53, ITEM_PLAIN);
    EXPECT_FALSE(again->m_flags & AV_FLAG_ITEM_SHOWN);
    m_hero->StartDrops();
    EXPECT_TRUE(again->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_TRUE(again->m_effectModel);

    // A dead character's items land as at its death.
    AvItemSetDropSource(54, OTHER);
    AvItem* ofDead = Drop(54, ITEM_PLAIN);
    AvCharFind(OTHER)->m_viewFlags |= AV_CHAR_DEAD;
    AvCharRemove(OTHER);
    EXPECT_TRUE(ofDead->m_flags & AV_FLAG_ITEM_SHOWN);
    EXPECT_TRUE(ofDead->m_effectModel);
}

// A source's moment ends its pair whatever view it finds, one lying in the
// world or one already waiting on another source: a later item at the id
// lies in the world at once.
TEST_F(AvItems, ASourcesMomentEndsItsPair) {
    for (const bool waiting : {false, true}) {
        if (waiting)
            AvItemSetDropSource(ITEM_AGENT, OTHER);
        AvItem* item = Drop(ITEM_AGENT, ITEM_PLAIN);
        EXPECT_EQ(!(item->m_flags & AV_FLAG_ITEM_SHOWN), waiting);
        AvItemSetDropSource(ITEM_AGENT, HERO);
        m_hero->StartDrops();
        EXPECT_TRUE(item->m_flags & AV_FLAG_ITEM_SHOWN) << waiting;
        AvItemRemove(ITEM_AGENT);
        EXPECT_TRUE(Drop(ITEM_AGENT, ITEM_PLAIN)->m_flags & AV_FLAG_ITEM_SHOWN) << waiting;
        AvItemRemove(ITEM_AGENT);
    }
}

TEST_F(AvItems, OwnersLabelsAndFilters) {
    AvItem* item = Drop(ITEM_AGENT, ITEM);
    struct Case {
        AgentId owner;
        bool mine;
    } cases[] = {{0, true}, {HERO, true}, {OTHER, false}, {77, true} /* no such agent */};
    for (const Case& c : cases) {
        AvItemSetOwner(ITEM_AGENT, c.owner);
        // Any owner but the focus agent makes it unavailable, until it is forgotten.
        EXPECT_EQ(!(item->m_flags & AV_FLAG_UNAVAILABLE), c.owner == 0 || c.owner == HERO) << c.owner;
        EXPECT_TRUE(item->TestFilter(AV_TYPE_ITEM, nullptr));
        EXPECT_EQ(item->TestFilter(AV_TYPE_ITEM | AV_FILTER_ITEM_OWNED, nullptr), c.mine) << c.owner;
        EXPECT_FALSE(item->TestFilter(AV_TYPE_GADGET | AV_FILTER_ITEM_OWNED, nullptr));
        AvLabel primary = {}, secondary = {};
        item->GetLabels(&primary, &secondary);
        EXPECT_EQ(std::wstring(primary.text), ITEM_NAME);
        EXPECT_EQ(primary.full, 1u);
        EXPECT_EQ(primary.color, c.mine ? 0u : 0xff808080u) << c.owner;
        EXPECT_EQ(primary.ambientColor, primary.color);
        ASSERT_TRUE(secondary.text);
        // The full name, with the owner's when it is a character.
        const std::wstring second = secondary.text;
        EXPECT_EQ(second.compare(0, 1, ITEM_FULL_NAME), 0);
        EXPECT_EQ(second.size() > std::wstring(ITEM_FULL_NAME).size(), c.owner == HERO || c.owner == OTHER)
            << c.owner;
    }
    EXPECT_EQ(item->m_owner, 0u);  // the owner that left the world is forgotten

    // The focus moves to the owner: its items become available.
    AvItemSetOwner(ITEM_AGENT, OTHER);
    EXPECT_TRUE(item->m_flags & AV_FLAG_UNAVAILABLE);
    AvSetFocusAgent(OTHER);
    EXPECT_FALSE(item->m_flags & AV_FLAG_UNAVAILABLE);

    // An item the item client does not know has no labels.
    ItemCliRemoveItem(ITEM);
    AvLabel primary = {}, secondary = {};
    item->GetLabels(&primary, &secondary);
    EXPECT_EQ(primary.text, nullptr);
    EXPECT_EQ(secondary.text, nullptr);
}

// Picked on a cylinder half as wide again as the item and at least 25 high.
TEST_F(AvItems, ThePickCylinder) {
    AvItem* item = Drop(ITEM_AGENT, ITEM, 100, 0);
    Frame(0.05f);  // faded in
    const Coord3f at = item->m_position;
    struct Case {
        float dx, up;
        bool hits;
    } cases[] = {
        {0, 5, true},
        {ITEM_RADIUS * 1.5f - 0.5f, 5, true},
        {ITEM_RADIUS * 1.5f + 0.5f, 5, false},
        {0, 24, true},  // above the item's own height
        {0, 26, false},
    };
    for (const Case& c : cases) {
        float distance = 1000;  // the nearest hit so far
        const Coord3f origin = {at.x + c.dx, at.y - 500, at.z - c.up};
        EXPECT_EQ(item->IntersectRay(origin, {0, 1, 0}, &distance), c.hits) << c.dx << " " << c.up;
        if (c.hits) {
            EXPECT_NEAR(distance, 500 - ITEM_RADIUS * 1.5f * std::sqrt(1 - (c.dx / 15) * (c.dx / 15)), 0.5f);
        }
    }
}

TEST_F(AvItems, ReplacesAnotherViewAndRefusesUnknownItems) {
    mdltest::CLogLines::Get().Take();
    AvItemCreate(OTHER, ITEM);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"Agentview type 219 replaced by item"), 1u);
    EXPECT_EQ(AvCharFind(OTHER), nullptr);
    EXPECT_TRUE(AvItemFind(OTHER));

    // Ids come from the servers.
    AvItem* unknown = Drop(51, 0xDEAD);
    EXPECT_FALSE(unknown->m_model);
    Frames(0.1f);
    for (AgentId agent : {(AgentId)0, (AgentId)99, (AgentId)0xFFFFFFFF}) {
        AvItemSetDropSource(agent, agent);
        AvItemTaken(agent, HERO);
        AvItemRemove(agent);
        AvItemSetOwner(agent, HERO);
        AvItemSetModelFile(agent);
        EXPECT_EQ(AvItemGetItemId(agent), 0u);
    }
    Files();
    mdltest::CLogLines::Get().Take();
    AvItemCreate(0, ITEM);  // the anonymous view's id
    AvItemCreate(AGENT_ID_LIMIT, ITEM);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused an item view"), 2u);
    EXPECT_TRUE(AvCharGetAnonymous());
    EXPECT_TRUE(Files().empty());
    ItemFinishPickUp(0xFFFFFFFF);
    EXPECT_TRUE(AvItemFind(51));
}

}  // namespace
