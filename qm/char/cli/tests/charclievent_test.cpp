// The character channel from the stand-in game server's messages through the
// message layer: each message reaches its hook with its fields; the visual
// events leave their records, keep their parameter words for the emote to
// come and reach the views only while they may; what the client cannot take
// is dropped with a log line, the connection kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charcliview.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/sicompass.h"

namespace {

using namespace standin;

std::vector<std::string> g_calls;

void Call(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Call(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_calls.push_back(text);
}

const CharCliViewHooks s_recorder = {
    [](const CharCliVisualEvent& e) {
        Call("event %u %u %u %u [%u %u %u %u %u]", e.code, e.agent, e.extra, e.value, e.params[0], e.params[1],
             e.params[2], e.params[3], e.params[4]);
    },
    [](AgentId a) { Call("reset %u", a); },
    [](AgentId a, bool on) { Call("emblem %u %d", a, on); },
    [](AgentId a, uint32_t p, uint32_t s) { Call("professions %u %u %u", a, p, s); },
    [](AgentId a, uint32_t t) { Call("tag %u %u", a, t); },
    [](AgentId a, uint32_t slot, uint32_t item) { Call("equip %u %u %u", a, slot, item); },
    [](AgentId a, uint32_t slot) { Call("unequip %u %u", a, slot); },
    [](AgentId a, uint32_t row, float f, float r) { Call("rate %u %u %g %g", a, row, f, r); },
    [](const AgentPoint& p, uint32_t e, uint32_t s, uint32_t f, uint32_t v) {
        Call("ground %g %g %u %u %u %u %u", p.x, p.y, p.plane, e, s, f, v);
    },
    [](AgentId a, AgentId s, float amount, uint32_t skill, uint32_t flags) {
        Call("damage %u %u %g %u %u", a, s, amount, skill, flags);
    },
    [](AgentId a, AgentId s, uint32_t row, float f, uint32_t skill, uint32_t flags) {
        Call("change %u %u %u %g %u %u", a, s, row, f, skill, flags);
    },
    [](AgentId a, float seconds) { Call("cast %u %g", a, seconds); },
    [](AgentId a, uint32_t stat, float f) { Call("energy %u %u %g", a, stat, f); },
    [](AgentId a, const AgentPoint& p, float seconds, uint32_t e, uint32_t k) {
        Call("release %u %g %g %u %g %u %u", a, p.x, p.y, p.plane, seconds, e, k);
    },
    [](AgentId a, uint32_t k, uint32_t v) { Call("arrival %u %u %u", a, k, v); },
    [](AgentId a, uint32_t n) { Call("gain %u %u", a, n); },
    [](AgentId a, uint32_t k, uint32_t n) { Call("float %u %u %u", a, k, n); },
    [](AgentId a, uint32_t f) { Call("status now %u %#x", a, f); },
    [](AgentId a, uint32_t f) { Call("status %u %#x", a, f); },
};

class CharCliChannel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        CharCliSetViewHooks(&s_recorder);
        g_calls.clear();
        m_log = LogQueueCreate(0);
    }
    void TearDown() override {
        CharCliSetViewHooks(nullptr);
        CharCliSetState(0);
        CharCliEventReset();
        CharCliAgentClearAll();
        LogQueueDestroy(m_log);
    }
    void Send(const MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }
    unsigned LogCount(const wchar_t* text) {
        unsigned n = 0;
        int severity;
        while (const wchar_t* line = LogQueueGet(m_log, &severity))
            n += wcsstr(line, text) != nullptr;
        return n;
    }
    CharCliEventRecord Record(AgentId agent) {
        CharCliEventRecord record;
        CharCliAgentGetEventRecord(agent, &record);
        return record;
    }

    CCharChannel m_channel;
    LogQueue* m_log = nullptr;
};

}  // namespace

// Every message of the table reaches its hook with its fields as written.
TEST_F(CharCliChannel, EachMessageReachesItsHook) {
    struct Case {
        MsgBuilder msg;
        const char* call;
    } cases[] = {
        {CharResetPending(7), "reset 7"},
        {CharEmblem(7, true), "emblem 7 1"},
        {CharProfessions(7, 3, 5), "professions 7 3 5"},
        {CharProfessions(7, 4, 1, true), "professions 7 4 1"},
        {CharTag(7, 9), "tag 7 9"},
        {CharEquip(7, 0, 1234), "equip 7 0 1234"},
        {CharEquip(7, 1, 55, true), "equip 7 1 55"},
        {CharUnequip(7, 1), "unequip 7 1"},
        {CharStatRate(7, 1, 0.5f, -0.25f), "rate 7 1 0.5 -0.25"},
        {CharGroundEffect(100.5f, -20, 2, 33, 300, 4, 6), "ground 100.5 -20 2 33 300 4 6"},
        {CharHealth(0, 7, 8, 0, -0.25f, 12, 1), "damage 7 8 -0.25 12 1"},
        {CharHealth(1, 7, 8, 1, 0.5f, 0, 2, true), "change 7 8 1 0.5 0 2"},
        {CharHealth(2, 7, 0, 0, 1.5f, 0, 0), "cast 7 1.5"},
        {CharHealth(3, 7, 0, 0, -0.1f, 0, 0, true), "energy 7 0 -0.1"},
        {CharReleaseAt(7, 10, 20, 0, 0.75f, 143, 99), "release 7 10 20 0 0.75 143 99"},
        {CharAwaitArrival(7, 99, 3), "arrival 7 99 3"},
        {CharText(0, 7, 0, 250), "gain 7 250"},
        {CharText(1, 7, 2, 31), "float 7 2 31"},
        {CharStatus(7, 0x10, true), "status now 7 0x10"},
        {CharStatus(7, 0x8010, false), "status 7 0x8010"},
        {CharVisualEvent(1, 7, 5), "event 1 7 0 5 [0 0 0 0 0]"},
        {CharVisualEventEx(4, 7, 8, 2), "event 4 7 8 2 [0 0 0 0 0]"},
    };
    for (const Case& c : cases) {
        Send(c.msg);
        EXPECT_EQ(Take(), std::vector<std::string>{c.call}) << c.call;
    }
}

// The visual events' records: the last code and value of every agent, the
// source of a blow or cast, the values kept in the slots by code.
TEST_F(CharCliChannel, VisualEventsLeaveTheirRecords) {
    Send(CharVisualEventEx(4, 7, 8, 0));
    EXPECT_EQ(Record(7).source, 8u);
    Send(CharVisualEventEx(50, 7, 0, 3));  // no extra: the source stays
    Send(CharVisualEventEx(60, 7, 9, 3));
    CharCliEventRecord r = Record(7);
    EXPECT_EQ(r.source, 9u);
    EXPECT_EQ(r.code, 60u);
    EXPECT_EQ(r.value, 3u);
    Send(CharVisualEventEx(2, 7, 11, 0));  // other codes keep their extra to themselves
    EXPECT_EQ(Record(7).source, 9u);

    struct Case {
        uint32_t code, extra, value;
        unsigned slot;
    } cases[] = {{0, 0, 100, 0}, {14, 0, 101, 1}, {14, 4, 102, 5}, {15, 0, 103, 6}, {15, 4, 104, 10},
                 {36, 0, 105, 11}, {37, 0, 106, 11}};
    for (const Case& c : cases) {
        Send(CharVisualEventEx(c.code, 12, c.extra, c.value));
        EXPECT_EQ(Record(12).slots[c.slot], c.value) << c.code << " " << c.extra;
    }
    Send(CharVisualEvent(10, 13, 77));
    Send(CharVisualEvent(64, 14, 0));
    EXPECT_EQ(CharCliGetEventState().value10, 77u);
    EXPECT_EQ(CharCliGetEventState().agent64, 14u);
    CharCliEventRecord none;
    EXPECT_FALSE(CharCliAgentGetEventRecord(99, &none));
    EXPECT_EQ(none.code, 0u);
}

// Codes 23 to 27 keep their values for the emote to come and show nothing;
// codes 22 and 28 take them, and the next emote finds them cleared.
TEST_F(CharCliChannel, ParameterWordsWaitForTheEmote) {
    for (uint32_t code = 23; code <= 27; ++code)
        Send(CharVisualEvent(code, 7, code * 10));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(CharCliGetEventState().params[3], 260u);
    Send(CharVisualEvent(22, 7, 0x6e000001));
    Send(CharVisualEvent(22, 7, 0x6e000001));
    Send(CharVisualEvent(23, 7, 5));
    Send(CharVisualEvent(28, 7, 0x6e000001));
    Send(CharVisualEvent(28, 7, 0x6e000001));
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "event 22 7 0 1845493761 [230 240 250 260 270]",
                          "event 22 7 0 1845493761 [0 0 0 0 0]",
                          "event 28 7 0 1845493761 [5 0 0 0 0]",
                          "event 28 7 0 1845493761 [0 0 0 0 0]",
                      }));
}

// While the state byte keeps the visuals back, and for codes past 66, the
// events reach the records and no further.
TEST_F(CharCliChannel, HeldBackAndUnknownCodesOnlyLeaveRecords) {
    CharCliSetState(CHAR_CLI_STATE_NO_VISUALS);
    Send(CharVisualEventEx(37, 7, 0, 20));
    Send(CharVisualEventEx(4, 7, 8, 0));
    Send(CharVisualEvent(36, 7, 21));  // the level's slot is the reactions': none while held back
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Record(7).code, 36u);
    EXPECT_EQ(Record(7).value, 21u);
    EXPECT_EQ(Record(7).slots[11], 0u);
    EXPECT_EQ(Record(7).source, 8u);
    CharCliSetState(0);
    for (uint32_t code : {67u, 1000u, 0xFFFFFFFFu})
        Send(CharVisualEventEx(code, 7, 9, 1));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Record(7).code, 0xFFFFFFFFu);
    Send(CharVisualEvent(66, 7, 1));
    EXPECT_EQ(Take().size(), 1u);
}

// Values the client cannot take: dropped with a log line, the connection
// kept (the next message still arrives).
TEST_F(CharCliChannel, HostileValuesAreDropped) {
    struct Case {
        MsgBuilder msg;
        const wchar_t* log;
    } cases[] = {
        {CharVisualEventEx(14, 7, 5, 1), L"with source 5 dropped"},
        {CharVisualEventEx(15, 7, 0xFFFFFFFF, 1), L"with source 4294967295 dropped"},
        {CharVisualEvent(1, AGENT_ID_LIMIT, 0), L"visual event 1 of agent 1048576 dropped"},
        {CharHealth(4, 7, 0, 0, 0, 0, 0), L"health message of kind 4 dropped"},
        {CharText(9, 7, 0, 0), L"text of form 9 dropped"},
    };
    for (const Case& c : cases) {
        Send(c.msg);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(LogCount(c.log), 1u) << c.log;
    }
    EXPECT_EQ(Record(7).slots[6], 0u);
    Send(CharTag(7, 1));
    EXPECT_EQ(Take().size(), 1u);
    // Without hooks (no views' world) the messages go nowhere.
    CharCliSetViewHooks(nullptr);
    Send(CharHealth(0, 7, 0, 0, -1, 0, 0));
    Send(CharVisualEvent(1, 7, 0));
    EXPECT_TRUE(Take().empty());
}

// The equipment messages change the items the client holds in the hands.
TEST_F(CharCliChannel, EquipmentChangesTheHeldItems) {
    CharCliAgentRecord record = {};
    record.props[0] = 11;
    ASSERT_TRUE(CharCliAgentSet(7, record));
    Send(CharEquip(7, 1, 22));
    Send(CharEquip(7, 4, 33));  // no hand: not a prop
    EXPECT_EQ(CharCliAgentGetProp(7, 0), 11u);
    EXPECT_EQ(CharCliAgentGetProp(7, 1), 22u);
    Send(CharUnequip(7, 0));
    EXPECT_EQ(CharCliAgentGetProp(7, 0), 0u);
    Send(CharEquip(8, 0, 44));  // an agent the client does not hold stays unknown
    EXPECT_EQ(CharCliAgentGetProp(8, 0), 0u);
}

// Every message of the channel with each field in turn at the bounds of its
// 32 bits, and at the floats that are not numbers or not finite, the others
// at a plain 7 (an agent the client holds): each is taken or dropped, the
// connection kept; the equipment messages reach the two hands only.
TEST_F(CharCliChannel, EveryMessageAtItsBoundsKeepsTheConnection) {
    const uint32_t bounds[] = {0,          1,          0x7f,       0x80,       0xff,       0x7fff,
                               0x8000,     0xffff,     0x7fffffff, 0x80000000, 0xffffffff,
                               0x7f800000, 0xff800000, 0x7fc00000, 0x00000001, 0x7f7fffff};
    CharCliAgentRecord record = {};
    ASSERT_TRUE(CharCliAgentSet(7, record));
    unsigned count = 0, sent = 0;
    const MsgRecvDef* defs = CharCliChannelGetRecvDefs(&count);
    for (unsigned d = 0; d < count; ++d) {
        const MsgRecvDef& def = defs[d];
        for (unsigned at = 1; at < def.count; ++at) {
            if (MSG_FIELD_TYPE_GET(def.cmds[at]) == MSG_FIELD_WSTRING)
                continue;  // text fields hold an empty text here
            for (uint32_t bound : bounds) {
                MsgBuilder msg(def.cmds[0]);
                for (unsigned k = 1; k < def.count; ++k) {
                    if (MSG_FIELD_TYPE_GET(def.cmds[k]) == MSG_FIELD_WSTRING)
                        msg.S(L"", MSG_FIELD_COUNT_GET(def.cmds[k]));
                    else
                        msg.V(k == at ? bound : 7);
                }
                ASSERT_TRUE(m_channel.Send(msg)) << def.cmds[0] << " field " << at << " at " << bound;
                ++sent;
            }
        }
    }
    EXPECT_EQ(sent, (unsigned)std::size(bounds) * 239);
    Take();
    Send(CharTag(7, 1));
    EXPECT_EQ(Take(), std::vector<std::string>{"tag 7 1"});
    // The hands took item 7 from the equip messages of slots 0 and 1, and gave
    // it up to the unequip messages after them.
    EXPECT_EQ(CharCliAgentGetProp(7, 0), 0u);
    EXPECT_EQ(CharCliAgentGetProp(7, 1), 0u);
    Send(CharEquip(7, 1, 9));
    EXPECT_EQ(CharCliAgentGetProp(7, 1), 9u);
}

// The game server's list of the player's heroes: each with no point ordered;
// a count past the message's room is dropped and the list kept.
TEST_F(CharCliChannel, TheHeroesListReplacesTheActiveHeroes) {
    Send(standin::CompassHeroes({{1, 7}, {4, 9}}));
    ASSERT_EQ(CharCliHeroGetCount(), 2u);
    unsigned cursor = 1;
    const CharCliHero* second = CharCliHeroEnum(&cursor);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->hero, 4u);
    EXPECT_EQ(second->agent, 9u);
    EXPECT_FALSE(std::isfinite(second->x));
    MsgBuilder tooMany(0x1d9);
    tooMany.V(standin::COMPASS_HEROES + 1);
    for (unsigned i = 0; i < 2 * standin::COMPASS_HEROES; ++i)
        tooMany.V(7);
    Send(tooMany);
    EXPECT_EQ(CharCliHeroGetCount(), 2u);
    CharCliHeroSetAll(0, nullptr);
}
