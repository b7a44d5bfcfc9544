// The creation context: random appearances within every choice list, choice
// indices and stored values both ways, the one pending request, the
// throttles of profession and colour requests on a driven clock, and when
// creation is allowed.
#include <gtest/gtest.h>

#include "qm/ui/game/charcreate/tests/crtest.h"
#include "base/rtl/random.h"
#include "qm/char/cli/charcliappear.h"

using namespace crtest;

namespace {

// Drives the creation context against fake services, which record requests, broadcasts and music
// and whose clock and random numbers the tests set. Start brings a context to a known point and
// clears the records. A test then acts, moves m_s.now, calls CrContextTick and compares what was
// recorded. A request stays open until CrContextSetProfession or CrContextItemAdded answers it,
// and while it is open others wait, so the order of these calls decides each result.
const unsigned FACE = CHAR_APPEARANCE_FACE, HAIR_COLOR = CHAR_APPEARANCE_HAIR_COLOR,
               HAIR_STYLE = CHAR_APPEARANCE_HAIR_STYLE, SKIN = CHAR_APPEARANCE_SKIN_COLOR,
               BODY = CHAR_APPEARANCE_BODY_SCALE;

// The stored scale is a signed number in four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int BodyScale(uint32_t word) {
    const int raw = (int)CharCliAppearanceDecode(BODY, word);
    return raw >= 8 ? raw - 16 : raw;
}

// Only the low byte of an entry is its stored value. With randomOnly the entry must also carry the
// flag tested here, so a colour that is listed without it does not count.
bool Has(const std::vector<uint32_t>& entries, uint32_t value, bool randomOnly) {
    for (uint32_t e : entries)
        if ((e & 0xff) == value && (!randomOnly || (e & R)))
            return true;
    return false;
}

// Holds the services and at most one context. The services are installed before a context is made
// and stay until it is destroyed.
class CrContextTest : public testing::Test {
protected:
    void SetUp() override {
        ConstTablesReset();
        ASSERT_TRUE(LoadGuarded(AppearanceTables()));
        Install(&m_s);
    }
    void TearDown() override {
        // The pointer is null when SetUp failed early or a test destroyed its own context. The
        // context goes before its services do.
        if (m_c)
            CrContextDestroy(m_c);
        Install(nullptr);
        ConstTablesReset();
    }
    // A context for a normal character in state 0 on campaign 1, its first
    // profession request answered.
    void Start(unsigned sexRandom = 0) {
        // The context's first draw decides the sex by its lowest bit, so 0 and 1 choose it
        // directly.
        m_s.randoms.push_back(sexRandom);
        m_c = CrContextCreate(42);
        // This call takes the context out of CREATE_STATE_NONE, the chapter sends a profession
        // request, and the profession answers it. Without that answer a test's own first request
        // would only be deferred.
        CrContextSetPvp(m_c, false);
        CrContextSetChapter(m_c, 1);
        CrContextSetProfession(m_c, 1);
        // The requests and broadcasts of the setup are dropped, so that a test counts only its
        // own.
        m_s.sent.clear();
        m_s.broadcasts.clear();
    }
    Services m_s;
    CCrContext* m_c = nullptr;
};

}  // namespace

TEST_F(CrContextTest, RandomAppearanceStaysInsideEveryList) {
    // A fixed seed repeats the same draws on every run, so a failing case can be found again from
    // its trace.
    RandomSeed(7, 11);
    m_s.randoms.clear();
    for (unsigned race = 0; race < CR_RACES; ++race)
        for (unsigned sex = 0; sex < CR_SEXES; ++sex)
            for (unsigned profession = 1; profession < CR_PROFESSIONS; ++profession) {
                const RaceChoices& c = RACES[race];
                // Stored faces are numbered on from race to race: with 5 faces in race 0 and 3 in
                // race 1, those of race 2 start at 8.
                unsigned before = 0;
                for (unsigned r = 0; r < race; ++r)
                    before += RACES[r].faces;
                for (unsigned n = 0; n < 64; ++n) {
                    // One number for each drawn property: face, style, hair colour, skin and body
                    // scale.
                    for (unsigned i = 0; i < 5; ++i)
                        m_s.randoms.push_back(RandomGetUnsigned());
                    const uint32_t word = CrContextRandomAppearance(race, profession, sex);
                    if (race == BARE_RACE && profession == BARE_PROFESSION) {
                        EXPECT_EQ(word, 0u);
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << race << " " << sex << " " << profession << " " << word);
                    const uint32_t face = CharCliAppearanceDecode(FACE, word);
                    EXPECT_GE(face, before);
                    EXPECT_LT(face, before + c.faces);
                    const uint32_t style = CharCliAppearanceDecode(HAIR_STYLE, word);
                    EXPECT_NE(std::find(c.styles.begin(), c.styles.end(), style), c.styles.end());
                    // A random colour must come from the flagged entries; being in the list is not
                    // enough.
                    EXPECT_TRUE(Has(c.hair, CharCliAppearanceDecode(HAIR_COLOR, word), true));
                    EXPECT_TRUE(Has(c.skin, CharCliAppearanceDecode(SKIN, word), true));
                    EXPECT_GE(BodyScale(word), -8);
                    EXPECT_LE(BodyScale(word), 7);
                    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_RACE, word), race);
                    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_PROFESSION, word), profession);
                    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, word), sex);
                }
            }
}

TEST_F(CrContextTest, RandomAppearanceDrawsInOrder) {
    // face, style, hair colour among the offered ones, skin, body scale.
    m_s.randoms = {4, 2, 1, 2, 0x1f};
    const uint32_t word = CrContextRandomAppearance(1, 2, 0);
    EXPECT_EQ(CharCliAppearanceDecode(FACE, word), 5u + 1);  // faces of race 0, then index 4 % 3
    // Draw 2 picks index 2 of race 1's styles, the same pair of index and value that
    // IndicesAndValues checks.
    EXPECT_EQ(CharCliAppearanceDecode(HAIR_STYLE, word), 11u);
    EXPECT_EQ(CharCliAppearanceDecode(HAIR_COLOR, word), 14u);  // the second offered of 10, 12, 14
    EXPECT_EQ(CharCliAppearanceDecode(SKIN, word), 20u);        // 2 % 2
    EXPECT_EQ(BodyScale(word), 7);                              // (0x1f & 0xf) - 8
    // A race without choices, or a list without offered colours, gets the word 0.
    EXPECT_EQ(CrContextRandomAppearance(0, 0, 0), 0u);
    EXPECT_EQ(CrContextRandomAppearance(BARE_RACE, BARE_PROFESSION, 1), 0u);
}

TEST_F(CrContextTest, IndicesAndValues) {
    struct Case {
        unsigned property, index, race;
        uint32_t value;
    };
    // The face rows show the offset between races: index 1 is 5 + 1 = 6 in race 1 and 8 + 1 = 9 in
    // race 2.
    const Case cases[] = {
        {FACE, 3, 0, 3},       {FACE, 1, 1, 6},       {FACE, 1, 2, 9},   {HAIR_STYLE, 4, 0, 4},
        {HAIR_STYLE, 2, 1, 11}, {HAIR_STYLE, 0, 2, 3}, {HAIR_COLOR, 3, 0, 3}, {HAIR_COLOR, 1, 1, 12},
        {SKIN, 1, 1, 21},      {SKIN, 0, 2, 30},      {BODY, 5, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.index << " " << c.race);
        // Each row is checked both ways, so the value must lead back to the same index.
        EXPECT_EQ(CrAppearanceIndexToValue(c.property, c.index, c.race, 1, 4), c.value);
        EXPECT_EQ(CrAppearanceValueToIndex(c.property, c.value, c.race, 1, 4), c.index);
    }
    // Every choice comes back to its index.
    for (unsigned race = 0; race < CR_RACES; ++race)
        for (unsigned property : {FACE, HAIR_COLOR, HAIR_STYLE, SKIN}) {
            const unsigned count = CrAppearanceGetCount(race, 0, 5, property);
            // Without this check an empty list would skip the loop below and pass unnoticed.
            EXPECT_GT(count, 0u);
            for (unsigned i = 0; i < count; ++i)
                EXPECT_EQ(CrAppearanceValueToIndex(property, CrAppearanceIndexToValue(property, i, race, 0, 5), race,
                                                   0, 5),
                          i);
        }
    // A stored value no choice has stands for itself.
    EXPECT_EQ(CrAppearanceValueToIndex(HAIR_STYLE, 40, 1, 0, 5), 40u);
    EXPECT_EQ(CrAppearanceValueToIndex(SKIN, 25, 2, 0, 5), 25u);
    // Counts are the full lists, offered for random appearances or not.
    EXPECT_EQ(CrAppearanceGetCount(0, 1, 5, HAIR_COLOR), 4u);
    EXPECT_EQ(CrAppearanceGetCount(2, 1, 5, FACE), 2u);
    // The body scale has no choice list, so its count is 0 and its index is its value.
    EXPECT_EQ(CrAppearanceGetCount(2, 1, 5, BODY), 0u);
    // Profession 0 has no choices, whatever the race.
    EXPECT_EQ(CrAppearanceGetCount(2, 1, 0, FACE), 0u);
}

TEST_F(CrContextTest, CreatedWithoutState) {
    m_s.randoms = {3, 0};
    m_c = CrContextCreate(42);
    EXPECT_EQ(CrContextGetState(m_c), CREATE_STATE_NONE);
    EXPECT_EQ(CrContextGetSex(m_c), 1u);  // 3 & 1
    EXPECT_EQ(m_s.gender, 1u);
    EXPECT_EQ(CrContextGetProfession(m_c), 1u);
    // The chapter stays 0 until one is set, while the profession starts at 1.
    EXPECT_EQ(CrContextGetChapter(m_c), 0u);
    EXPECT_EQ(CrContextGetPreviewFrame(m_c), 42u);
    // Comparing the whole map also fails on a flag that was set unexpectedly. The outer
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::map<unsigned, bool>{{13, true}, {15, false}, {16, false}}), m_s.charFlags);
    // One colour of the creation list for every slot (the draws past the queue are 0).
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        EXPECT_EQ(CrContextGetSlotColor(m_c, slot), CrColorAt(0));
    EXPECT_FALSE(CrContextCanCreate(m_c));
    // The PvP setting moves it to state 0, once.
    CrContextSetPvp(m_c, true);
    EXPECT_TRUE(CrContextIsPvp(m_c));
    EXPECT_TRUE(m_s.charFlags[CR_PREF_FLAG_PVP]);
    EXPECT_EQ(CrContextGetState(m_c), 0u);
    CrContextSetPvp(m_c, false);
    EXPECT_EQ(m_s.Count(CR_MSG_STATE_CHANGED), 1u);
}

TEST_F(CrContextTest, StatesAndMusic) {
    Start();
    // The context is already in state 0, so setting it again broadcasts nothing.
    CrContextSetState(m_c, 0);
    EXPECT_TRUE(m_s.broadcasts.empty());
    CrContextSetState(m_c, 1);
    EXPECT_EQ(m_s.Count(CR_MSG_STATE_CHANGED), 1u);
    ASSERT_EQ(m_s.music.size(), 1u);
    EXPECT_EQ(m_s.music[0], std::make_pair(4u, 0xbd8403a2u));
    // A confirmed profession in state 1 plays its music.
    CrContextRequestProfession(m_c, 9);
    CrContextSetProfession(m_c, 9);
    EXPECT_EQ(m_s.music.back(), std::make_pair(4u, 0xbd6a64dcu));
    CrContextSetState(m_c, 5);
    CrContextSetProfession(m_c, 10);
    // Still the two entries from state 1: a profession confirmed in state 5 adds no music.
    EXPECT_EQ(m_s.music.size(), 2u);
    // A death test runs its statement in a child process, so the context here stays usable
    // afterwards.
    EXPECT_DEATH(CrContextSetState(m_c, CREATE_STATES), "state < CREATE_STATES");
    EXPECT_DEATH(CrContextSetChapter(m_c, 4), "chapter != CHAPTER_4");
}

TEST_F(CrContextTest, ChapterAsksForAProfessionOfIt) {
    struct Case {
        // The last number is the profession the chapter change must ask for: the current one if
        // the campaign has it, otherwise 1.
        unsigned profession, campaign, asked;
    };
    // Campaign 2 introduced 7 and 8, campaign 3 brought 9 and 10; the core ones stay.
    const Case cases[] = {{7, 2, 7}, {7, 3, 1}, {9, 3, 9}, {9, 2, 1}, {10, 1, 1}, {3, 2, 3}, {6, 3, 6}};
    for (const Case& c : cases) {
        Start();
        CrContextRequestProfession(m_c, c.profession);
        CrContextSetProfession(m_c, c.profession);
        // Drops the requests made so far, so that the first entry below comes from the chapter
        // change.
        m_s.sent.clear();
        m_s.broadcasts.clear();
        CrContextSetChapter(m_c, c.campaign);
        ASSERT_FALSE(m_s.sent.empty());
        // A record starting with 0 is a profession request with campaign and profession; one
        // starting with 1 is a colour request with equipment slot and colour.
        EXPECT_EQ(m_s.sent[0], (Sent{0, c.campaign, c.asked})) << c.profession << " " << c.campaign;
        // Races count from 0 and campaigns from 1, so campaign 3 gives race 2.
        EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_RACE, CrContextGetAppearance(m_c)), c.campaign - 1);
        EXPECT_EQ(m_s.broadcasts.back(), std::make_pair((unsigned)CR_MSG_CHAPTER_CHANGED, (uintptr_t)c.campaign));
        CrContextDestroy(m_c);
        // Start overwrites the pointer in the next round, and TearDown destroys whatever it still
        // holds.
        m_c = nullptr;
    }
    // The profession filter.
    Start();
    CrContextSetChapter(m_c, 2);
    std::vector<unsigned> allowed;
    for (unsigned p = 1; p < CR_PROFESSIONS; ++p)
        if (CrContextIsProfessionAllowed(m_c, p))
            allowed.push_back(p);
    EXPECT_EQ(allowed, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CrContextTest, ProfessionRequestCarriesTheSlotColours) {
    Start();
    CrContextSetSlotColor(m_c, 2, 5);
    // An arriving item answers a colour request that is out; left open, it would hold back the
    // profession request below.
    CrContextItemAdded(m_c, 0);
    m_s.now += CR_PROFESSION_GAP_MS;
    m_s.sent.clear();
    CrContextRequestProfession(m_c, 4);
    // One profession request and then a colour for each of the seven creation slots.
    ASSERT_EQ(m_s.sent.size(), 8u);
    EXPECT_EQ(m_s.sent[0], (Sent{0, 1, 4}));
    // The equipment slot by creation slot: creation slot 2, for example, is equipment slot 3.
    const unsigned equip[] = {4, 2, 3, 6, 5, 0, 1};
    for (unsigned slot = 0; slot < 7; ++slot)
        EXPECT_EQ(m_s.sent[1 + slot], (Sent{1, equip[slot], CrContextGetSlotColor(m_c, slot)}));
    // Entry 3 belongs to creation slot 2, since the profession comes first, and carries the 5 set
    // above.
    EXPECT_EQ(m_s.sent[3].b, 5u);
    // A PvP character asks without a campaign.
    CrContextSetProfession(m_c, 4);
    CrContextSetPvp(m_c, true);
    m_s.now += CR_PROFESSION_GAP_MS;
    m_s.sent.clear();
    CrContextRequestProfession(m_c, 2);
    EXPECT_EQ(m_s.sent[0], (Sent{0, 0, 2}));
}

TEST_F(CrContextTest, OneRequestAtATime) {
    Start();
    m_s.now += 1000;
    CrContextRequestProfession(m_c, 3);
    EXPECT_EQ(m_s.sent.size(), 8u);
    // While it waits, a profession is deferred and a colour queued, neither lost.
    m_s.sent.clear();
    m_s.now += 1000;
    CrContextRequestProfession(m_c, 5);
    CrContextSetSlotColor(m_c, 1, 7);
    // Enough time has passed, but the open request alone holds both back.
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    EXPECT_TRUE(CrContextIsSlotBusy(m_c, 1));
    // An item in no creation slot still ends the request; the deferred
    // profession goes once its gap has passed.
    CrContextItemAdded(m_c, 0xdead);
    EXPECT_EQ(m_s.Count(CR_MSG_SLOT_CHANGED), 0u);
    // The clock has not moved since the deferral, so the profession's gap is still running
    // although nothing is open any more.
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    m_s.now += CR_PROFESSION_GAP_MS;
    CrContextTick(m_c);
    ASSERT_EQ(m_s.sent.size(), 8u);
    EXPECT_EQ(m_s.sent[0], (Sent{0, 1, 5}));
    EXPECT_EQ(m_s.sent[2], (Sent{1, 2, 7}));  // the profession's request carries slot 1's new colour
    // The queued colour follows once that one is answered and its gap passed.
    CrContextSetProfession(m_c, 5);
    m_s.sent.clear();
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    m_s.now += CR_COLOR_GAP_MS;
    CrContextTick(m_c);
    ASSERT_EQ(m_s.sent.size(), 1u);
    // The colour goes out on its own even though the profession's request already carried it.
    EXPECT_EQ(m_s.sent[0], (Sent{1, 2, 7}));
    EXPECT_TRUE(CrContextIsSlotBusy(m_c, 1));
    // The recoloured item comes back into its slot.
    m_s.equipped[2] = 77;
    m_s.equipSlotOf[77] = 2;
    CrContextItemAdded(m_c, 77);
    EXPECT_FALSE(CrContextIsSlotBusy(m_c, 1));
    EXPECT_EQ(CrContextGetSlotItem(m_c, 1), 77u);
    // The broadcast names the creation slot, 1, and not the equipment slot.
    EXPECT_EQ(m_s.broadcasts.back().second, 1u);
    CrContextItemRemoved(m_c, 77);
    // One broadcast for the item's arrival and one for its removal.
    EXPECT_EQ(m_s.Count(CR_MSG_SLOT_CHANGED), 2u);
}

TEST_F(CrContextTest, ProfessionThrottle) {
    Start();
    // The answered request went out at 1000.
    m_s.now = 1000 + CR_PROFESSION_GAP_MS - 1;
    CrContextRequestProfession(m_c, 2);
    // The later request replaces the deferred one, so profession 6 goes out in the end and 2 never
    // does.
    CrContextRequestProfession(m_c, 6);
    EXPECT_TRUE(m_s.sent.empty());
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    // The deferral restarted the gap.
    m_s.now += CR_PROFESSION_GAP_MS - 1;
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    // This millisecond completes the gap, which shows that a request may go exactly at its end.
    m_s.now += 1;
    CrContextTick(m_c);
    ASSERT_FALSE(m_s.sent.empty());
    EXPECT_EQ(m_s.sent[0], (Sent{0, 1, 6}));
}

TEST_F(CrContextTest, ColourThrottle) {
    Start();
    CrContextSetProfession(m_c, 1);
    m_s.now += 2000;
    m_s.sent.clear();
    CrContextSetSlotColor(m_c, 0, 3);
    EXPECT_EQ(m_s.sent, (std::vector<Sent>{{1, 4, 3}}));
    CrContextItemAdded(m_c, 0);
    // Within 500 ms further changes are queued; a slot's later colour replaces its earlier one.
    m_s.sent.clear();
    m_s.now += 100;
    CrContextSetSlotColor(m_c, 4, 2);
    CrContextSetSlotColor(m_c, 3, 6);
    CrContextSetSlotColor(m_c, 4, 8);
    CrContextSetSlotColor(m_c, 4, 8);  // unchanged: nothing
    EXPECT_TRUE(m_s.sent.empty());
    // The gap runs from the queued changes and not from the first request: at 500 ms, nothing goes
    // 599 ms after that request, and the colour goes at 600.
    m_s.now += CR_COLOR_GAP_MS - 1;
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    m_s.now += 1;
    CrContextTick(m_c);
    EXPECT_EQ(m_s.sent, (std::vector<Sent>{{1, 6, 6}}));  // the lowest slot first, one per step
    CrContextItemAdded(m_c, 0);
    CrContextTick(m_c);
    EXPECT_EQ(m_s.sent.size(), 1u);  // the next waits its own gap
    m_s.now += CR_COLOR_GAP_MS;
    CrContextTick(m_c);
    // Creation slot 4 is equipment slot 5, and it carries 8, the later of its two colours.
    EXPECT_EQ(m_s.sent.back(), (Sent{1, 5, 8}));
    EXPECT_EQ(m_s.sent.size(), 2u);
}

TEST_F(CrContextTest, PvpSlotWithoutItemSendsNoColour) {
    Start();
    CrContextSetPvp(m_c, true);
    // Answers any open profession request, so that only the empty slot can keep the colour back.
    CrContextSetProfession(m_c, 1);
    m_s.now += 2000;
    m_s.sent.clear();
    CrContextSetSlotColor(m_c, 2, 4);
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
    EXPECT_FALSE(CrContextIsSlotBusy(m_c, 2));
    // Puts an item into equipment slot 3, the place of creation slot 2.
    m_s.equipped[3] = 9;
    // The colour has to differ from the 4 set before, as an unchanged colour sends nothing.
    CrContextSetSlotColor(m_c, 2, 5);
    EXPECT_EQ(m_s.sent, (std::vector<Sent>{{1, 3, 5}}));
}

TEST_F(CrContextTest, CanCreate) {
    Start();
    EXPECT_FALSE(CrContextCanCreate(m_c));
    CrContextSetNameValid(m_c, true);
    EXPECT_TRUE(CrContextCanCreate(m_c));
    EXPECT_EQ(m_s.Count(CR_MSG_CREATE_ENABLE_CHANGED), 1u);
    CrContextSetNameValid(m_c, true);
    // Repeating the same value does not change the answer, so no second broadcast follows.
    EXPECT_EQ(m_s.Count(CR_MSG_CREATE_ENABLE_CHANGED), 1u);
    struct Step {
        void (*act)(CCrContext*, Services*);
        bool canCreate;
    };
    // The steps build on each other: each starts from the state the one before it left, so they
    // cannot be reordered or run alone.
    const Step steps[] = {
        {[](CCrContext* c, Services* s) { s->now += 5000, CrContextRequestProfession(c, 2); }, false},  // pending
        {[](CCrContext* c, Services*) { CrContextSetProfession(c, 2); }, true},
        {[](CCrContext* c, Services*) { CrContextRequestProfession(c, 3); }, false},  // deferred by the gap
        {[](CCrContext* c, Services* s) { s->now += 50, CrContextTick(c); }, false},  // sent, pending
        {[](CCrContext* c, Services*) { CrContextSetProfession(c, 3); }, true},
        {[](CCrContext* c, Services*) { CrContextSetSlotColor(c, 1, 2); }, false},  // queued
        {[](CCrContext* c, Services* s) { s->now += 500, CrContextTick(c); }, false},  // sent, awaited
        {[](CCrContext* c, Services*) { CrContextItemAdded(c, 1); }, true},
        {[](CCrContext* c, Services*) { CrContextSetNameValid(c, false); }, false},
    };
    unsigned changes = m_s.Count(CR_MSG_CREATE_ENABLE_CHANGED);
    bool before = true;
    for (unsigned i = 0; i < std::size(steps); ++i) {
        steps[i].act(m_c, &m_s);
        EXPECT_EQ(CrContextCanCreate(m_c), steps[i].canCreate) << i;
        // Adds 1 only when the answer flips. Seven of the nine steps do so; the two that send
        // something already waiting leave it false and must stay silent.
        changes += before != steps[i].canCreate;
        before = steps[i].canCreate;
        EXPECT_EQ(m_s.Count(CR_MSG_CREATE_ENABLE_CHANGED), changes) << i;
    }
    // Once created nothing more goes out.
    CrContextSetNameValid(m_c, true);
    CrContextSetCreated(m_c);
    m_s.sent.clear();
    // The wait rules out the gaps as the reason for the silence below.
    m_s.now += 5000;
    CrContextRequestProfession(m_c, 4);
    CrContextSetSlotColor(m_c, 1, 9);
    CrContextTick(m_c);
    EXPECT_TRUE(m_s.sent.empty());
}

TEST_F(CrContextTest, PropertiesAndOptions) {
    Start();
    // Chapter 2 means race 1, which is why style index 1 is stored as 9 below.
    CrContextSetChapter(m_c, 2);
    CrContextSetProfession(m_c, 1);
    m_s.broadcasts.clear();
    CrContextSetProperty(m_c, HAIR_STYLE, 1);
    EXPECT_EQ(CrContextGetProperty(m_c, HAIR_STYLE), 9u);
    EXPECT_EQ(m_s.broadcasts, (std::vector<std::pair<unsigned, uintptr_t>>{{CR_MSG_APPEARANCE_CHANGED, HAIR_STYLE}}));
    CrContextSetProperty(m_c, HAIR_STYLE, 1);
    EXPECT_EQ(m_s.broadcasts.size(), 1u);
    // Only the low four bits are kept: -1 is stored as 0xf, which BodyScale reads as -1 again.
    CrContextSetProperty(m_c, BODY, (unsigned)-1);
    EXPECT_EQ(CrContextGetProperty(m_c, BODY), 0xfu);
    // Race, sex and profession are refused here; they change through the calls for chapter, sex
    // and profession.
    EXPECT_DEATH(CrContextSetProperty(m_c, CHAR_APPEARANCE_RACE, 0), "property != CHAR_APPEARANCE_RACE");
    EXPECT_DEATH(CrContextSetProperty(m_c, CHAR_APPEARANCE_SEX, 0), "property != CHAR_APPEARANCE_SEX");
    EXPECT_DEATH(CrContextSetProperty(m_c, CHAR_APPEARANCE_PROFESSION, 0), "property != CHAR_APPEARANCE_PROFESSION");
    m_s.broadcasts.clear();
    CrContextSetOptions(m_c, CR_OPTION_SHOW_HEAD);
    CrContextSetOptions(m_c, CR_OPTION_SHOW_HEAD);
    CrContextClearOptions(m_c, CR_OPTION_SHOW_HEAD);
    // One broadcast for setting the option and one for clearing it; the repeated set changes
    // nothing.
    EXPECT_EQ(m_s.Count(CR_MSG_OPTIONS_CHANGED), 2u);
    // Sexes are 0 and 1, so this is always the one not in use, and the first call below is a real
    // change.
    const unsigned other = 1 - CrContextGetSex(m_c);
    CrContextSetSex(m_c, other);
    CrContextSetSex(m_c, other);
    EXPECT_EQ(m_s.Count(CR_MSG_SEX_CHANGED), 1u);
    // After the switch the appearance in use is the one the context holds for that sex.
    EXPECT_EQ(CrContextGetAppearance(m_c), CrContextGetAppearanceForSex(m_c, other));
}
