// The character channel's receive table and its handlers: each message is
// read field by field from its unpacked structure and handed on. A value the
// client cannot take drops the message, never the connection.
#include "qm/char/cli/charclimsg.h"

#include <cmath>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgfields.h"
#include "qm/cinematic/cli/cinematiccli.h"
#include "qm/char/cli/charcliacq.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/char/cli/charclimission.h"
#include "qm/char/cli/charclivisibility.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charclimapunlock.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/charclipet.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charclimercenary.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/char/cli/charcliobserve.h"
#include "qm/char/cli/charcliscore.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/charclitemplate.h"
#include "qm/mission/cli/missionfeat.h"
#include "qm/mission/cli/missionobserve.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclititle.h"
#include "qm/char/cli/charcliview.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncredits.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcli.h"
#include "qm/party/cli/partycli.h"

namespace {

using msgfield::V;

// A point of the world as a message carries it: x, y and the plane.
AgentPoint Point(const MsgFields& m, unsigned first) {
    // The point takes three fields in a row, so the next field of the message is at first + 3.
    // OnReleaseAt passes 1: fields 1 and 2 are read as floats, field 3 as the plane, and its
    // seconds follow at field 4. The fourth member of AgentPoint is not in the message and is set
    // to 0.
    return {m.F(first), m.F(first + 1), m.U(first + 2), 0};
}

// The hooks are looked up again for each message, so a handler follows whatever the context holds
// at that moment. The result may be null, and a handler has to test it before calling through it.
// The context itself must already exist when a message arrives.
const CharCliViewHooks* Hooks() {
    return ICharCliContext()->viewHooks;
}

// The short form has no extra field, so 0 is passed in its place and both forms end in the same
// call. Code, agent and value arrive as fields 0, 1 and 2; in OnVisualEventEx the value moves to
// field 3 because the extra sits at 2.
int OnVisualEvent(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliOnVisualEvent(m.U(0), m.U(1), 0, m.U(2));
    return 1;
}

int OnVisualEventEx(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliOnVisualEvent(m.U(0), m.U(1), m.U(2), m.U(3));
    return 1;
}

// Without view hooks the message has no effect, since nothing is recorded on this side.
int OnResetPending(const void* msg, uintptr_t) {
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->resetPending(MsgFields(msg).U(0));
    return 1;
}

int OnEmblem(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->emblem(m.U(0), m.U(1) != 0);
    return 1;
}

// Serves both 0x59 and 0xa7, whose layouts are the same. The build state is asked first, and when
// it returns false the view hook is not called, so the view is not told of professions the build
// did not accept.
int OnProfessions(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (!CharCliBuildSetProfessions(m.U(0), m.U(1), m.U(2)))
        return 1;
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->professions(m.U(0), m.U(1), m.U(2));
    return 1;
}

int OnTag(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->tag(m.U(0), m.U(1));
    return 1;
}

// Serves 0x6d and 0x6e. The held item is recorded before the hook runs and also when there are no
// hooks, so the agent's state does not depend on a view being present.
int OnEquip(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliAgentSetHeld(m.U(0), m.U(1), m.U(2));
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->equip(m.U(0), m.U(1), m.U(2));
    return 1;
}

// Emptying a slot is recorded as item 0 through the same setter OnEquip uses. The view has a
// separate hook for it, which gets the agent and the slot but no item.
int OnUnequip(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliAgentSetHeld(m.U(0), m.U(1), 0);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->unequip(m.U(0), m.U(1));
    return 1;
}

int OnStatRate(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->statRate(m.U(0), m.U(1), m.F(2), m.F(3));
    return 1;
}

// The point fills fields 0 to 2, so effect, scale, flags and value start at field 3.
int OnGroundEffect(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->groundEffect(Point(m, 0), m.U(3), m.U(4), m.U(5), m.U(6));
    return 1;
}

// Serves 0xa3 and 0xa4. Field 0 picks the hook, and the seven fields are the same for each kind
// although not each hook takes them all: damage leaves out the row in field 3, and a cast time
// uses the agent and the fraction alone.
int OnHealth(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    const CharCliViewHooks* hooks = Hooks();
    // This returns before the switch, so without hooks an unknown kind is not logged either.
    if (!hooks)
        return 1;
    const AgentId agent = m.U(1), source = m.U(2);
    switch (m.U(0)) {
        case CHAR_HEALTH_DAMAGE: hooks->damage(agent, source, m.F(4), m.U(5), m.U(6)); break;
        case CHAR_HEALTH_CHANGE: hooks->healthChange(agent, source, m.U(3), m.F(4), m.U(5), m.U(6)); break;
        case CHAR_HEALTH_CAST_TIME: hooks->castTime(agent, m.F(4)); break;
        case CHAR_HEALTH_ENERGY: hooks->energy(agent, m.U(3), m.F(4)); break;
        default: LogPrintf(LOG_WARNING, "CharCli: health message of kind %u dropped", m.U(0)); break;
    }
    return 1;
}

int OnReleaseAt(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->releaseAt(m.U(0), Point(m, 1), m.F(4), m.U(5), m.U(6));
    return 1;
}

int OnAwaitArrival(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->awaitArrival(m.U(0), m.U(1), m.U(2));
    return 1;
}

// Field 0 picks the form. A gained number passes on the agent and the number, fields 1 and 3, and
// ignores the kind in field 2; a floating number passes all three. As in OnHealth, an unknown form
// is logged only while hooks are set.
int OnText(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    const CharCliViewHooks* hooks = Hooks();
    if (!hooks)
        return 1;
    switch (m.U(0)) {
        case CHAR_TEXT_GAIN: hooks->gainText(m.U(1), m.U(3)); break;
        case CHAR_TEXT_FLOAT: hooks->floatText(m.U(1), m.U(2), m.U(3)); break;
        default: LogPrintf(LOG_WARNING, "CharCli: text of form %u dropped", m.U(0)); break;
    }
    return 1;
}

int OnStatusNow(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // The flags are noted before the hook is called, and also without hooks. OnStatus notes them
    // the same way; the two handlers differ only in which hook they call, so a change to the
    // noting belongs in both.
    ICharCliNoteStatus(m.U(0), m.U(1));
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->statusNow(m.U(0), m.U(1));
    return 1;
}

int OnStatus(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    ICharCliNoteStatus(m.U(0), m.U(1));
    if (const CharCliViewHooks* hooks = Hooks())
        hooks->status(m.U(0), m.U(1));
    return 1;
}

int OnMapEnter(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // The braces fill the record by position: mission, map kind, district, district language,
    // player. The district is sent as an unsigned word and cast back to signed, so 0xFFFFFFFF
    // arrives as -1.
    CharCliWorldOnMapEnter({m.U(0), m.U(1), (int32_t)m.U(2), m.U(3), m.U(4)});
    return 1;
}

int OnMapTransfer(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // A transfer builds the same five values as a map entry but carries no player, so the last one
    // is 0.
    CharCliWorldOnMapTransfer({m.U(0), m.U(1), (int32_t)m.U(2), m.U(3), 0});
    return 1;
}

int OnPlayerFlags(const void* msg, uintptr_t) {
    CharCliWorldOnPlayerFlags(MsgFields(msg).U(0));
    return 1;
}

int OnClass(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // Profession and level are narrowed to 8 bits below, so larger values are refused first.
    // Without this test a level of 300 would be stored as 44. Either value out of range drops the
    // whole class, and the log line gives both.
    if (m.U(3) > 0xFF || m.U(4) > 0xFF)
        LogPrintf(LOG_WARNING, "CharCli: class %u of profession %u, level %u dropped", m.U(0), m.U(3), m.U(4));
    else
        CharCliClassSet(m.U(0), {m.U(1), m.U(2), (uint8_t)m.U(3), (uint8_t)m.U(4)});
    return 1;
}

int OnAgent(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // Starting from zero keeps the members of the state that the message does not carry at a known
    // value.
    AgentState state = {};
    state.id = m.U(0);
    state.point = Point(m, 1);
    state.velocity[0] = m.F(4);
    state.velocity[1] = m.F(5);
    state.direction[0] = m.F(6);
    state.direction[1] = m.F(7);
    state.def = m.U(8);
    state.defObject = m.U(9);
    state.teamToken = m.U(10);
    // The player in field 11 is not part of the state and goes beside it; 0 means that the agent
    // belongs to no player.
    CharCliWorldOnAgent(state, m.U(11));
    return 1;
}

int OnPlayerAgent(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliWorldOnPlayerAgent(m.U(0), m.U(1));
    return 1;
}

int OnAgentReady(const void* msg, uintptr_t) {
    CharCliWorldOnAgentInit(MsgFields(msg).U(0));
    return 1;
}

int OnAgentRemove(const void* msg, uintptr_t) {
    CharCliWorldOnAgentRemove(MsgFields(msg).U(0));
    return 1;
}

// The text is read in place: word 0 of the message is its id and word 1 is field 0, the agent, so
// the characters begin at word 2. In general field n lies at word n + 1. The pointer leads into
// the message itself, not to a copy.
int OnAgentName(const void* msg, uintptr_t) {
    CharCliAgentSetName(MsgFields(msg).U(0), (const wchar_t*)((const uint32_t*)msg + 2));
    return 1;
}

// No field comes before this text, so it begins at word 1, right after the id.
int OnAnnouncement(const void* msg, uintptr_t) {
    CharCliAnnounce((const wchar_t*)((const uint32_t*)msg + 1));
    return 1;
}

int OnSpeech(const void* msg, uintptr_t) {
    CharCliSpeech(MsgFields(msg).U(0), (const wchar_t*)((const uint32_t*)msg + 2));
    return 1;
}

// Two fields, boxed and no clock, come before the text, which puts it at word 3. A field added to
// the layout ahead of the text has to move this offset too.
int OnMissionClock(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliMissionClock(m.U(0), m.U(1), (const wchar_t*)((const uint32_t*)msg + 3));
    return 1;
}

int OnExperience(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliSetExperience({m.U(0), m.U(1), m.U(2), m.U(3)});
    return 1;
}

int OnBulletText(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliBulletTextAdd(m.U(0), (const wchar_t*)((const uint32_t*)msg + 2));
    return 1;
}

int OnCreateReady(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliCreateReady(m.U(0), m.U(1));
    return 1;
}

int OnCreateProfession(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliCreateProfession(m.U(0), m.U(1));
    return 1;
}

// Characters are packed two to a 32-bit word and summary bytes four to a word. The summary's size
// must be a multiple of 4, because the division rounds down and leftover bytes would have no word
// counted for them.
const unsigned CREATED_NAME_WORDS = CHAR_CREATED_NAME_CHARS / 2;
const unsigned CREATED_SUMMARY_WORDS = CHAR_CREATED_SUMMARY_BYTES / 4;

// Unpacks the finished character into locals and hands over a record built on them. Name and
// summary end with this handler, so a pointer to either must not be kept beyond the call to
// CharCliCreated.
int OnCreated(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliCreatedRecord created = {};
    for (unsigned i = 0; i < 4; ++i)
        created.values[i] = m.U(i);
    // The name's last character is always the terminator.
    wchar_t name[CHAR_CREATED_NAME_CHARS] = {};
    // The low half of a word is the earlier character. Character 2 is the low 16 bits of field 5,
    // and character 3 is the same field shifted down by 16. The loop stops one short, so the last
    // character sent is ignored and the zero from the initializer stays.
    for (unsigned i = 0; i < CHAR_CREATED_NAME_CHARS - 1; ++i)
        name[i] = (wchar_t)(m.U(4 + i / 2) >> (i % 2 * 16) & 0xffff);
    created.name = name;
    // Index of the first field behind the packed name. The single value is there, the byte count
    // is one further, and the summary's words start at after + 2.
    const unsigned after = 4 + CREATED_NAME_WORDS;
    created.value5 = m.U(after);
    created.summaryBytes = m.U(after + 1);
    uint8_t summary[CHAR_CREATED_SUMMARY_BYTES];
    // Bytes come out lowest first. Byte 5 is in field after + 3, shifted down by 8. The whole room
    // is unpacked, so no byte of the buffer is left unset.
    for (unsigned i = 0; i < CHAR_CREATED_SUMMARY_BYTES; ++i)
        summary[i] = (uint8_t)(m.U(after + 2 + i / 4) >> (i % 4 * 8));
    created.summary = summary;
    CharCliCreated(created);
    return 1;
}

int OnCreateItem(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliCreateItem(m.U(0), m.U(1), m.U(2), m.U(3));
    return 1;
}

int OnCreateFailed(const void* msg, uintptr_t) {
    CharCliCreateFailed(MsgFields(msg).U(0));
    return 1;
}

int OnMinimapStroke(const void* msg, uintptr_t) {
    // Skips the id, so w[n] is field n: owner, stroke and knot count, with the packed knots from w
    // + 3.
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliMinimapStrokeArrived(w[0], w[1], w[2], w + 3);
    return 1;
}

// The fields go on as one block starting behind the id, and PartyCliOnOwnParty reads them by
// position. The assert beside the layout keeps its length equal to PARTY_SENT_FIELDS.
int OnOwnParty(const void* msg, uintptr_t) {
    PartyCliOnOwnParty((const uint32_t*)msg + 1);
    return 1;
}

int OnHeroes(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    const unsigned count = m.U(0);
    // The count comes from the message and bounds the writes into the fixed array below, so it is
    // checked first. A list that is too long is dropped whole, not cut to eight. A count of 0
    // passes and sets an empty list.
    if (count > CHAR_SENT_HEROES_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: a list of %u heroes dropped", count);
        return 1;
    }
    CharCliHero heroes[CHAR_SENT_HEROES_MAX];
    // Hero i is at fields 1 + 2i and 2 + 2i: hero 3 at 7 and 8, hero 7 at 15 and 16, the last
    // fields of the layout. The message carries the hero and its agent; the other members get
    // fixed starting values. Entries from count on stay unset, so they must not be read.
    for (unsigned i = 0; i < count; ++i)
        heroes[i] = {m.U(1 + 2 * i), m.U(2 + 2 * i), {0, 0}, INFINITY, INFINITY, 0};
    CharCliHeroSetAll(count, heroes);
    return 1;
}

int OnQuestLocation(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    // The challenge is sent as an unsigned word and turned back into a signed one.
    CharCliQuestLocated((int32_t)m.U(0), m.F(1), m.F(2));
    return 1;
}

int OnBulletClear(const void*, uintptr_t) {
    CharCliBulletTextClear();
    return 1;
}

int OnCinematicBegin(const void* msg, uintptr_t) {
    CinematicCliBegin(MsgFields(msg).U(0));
    return 1;
}

int OnCinematicEnd(const void*, uintptr_t) {
    CinematicCliEnd();
    return 1;
}

int OnCinematicSkipCount(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CinematicCliSkipCount(m.U(0), m.U(1));
    return 1;
}

// Field 0 is the agent and the skills follow, so hot key i is read from field 1 + i. The bar is
// replaced as a whole, not slot by slot.
int OnSkillBar(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    SkillId skills[CHAR_SKILL_HOTKEYS];
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        skills[i] = m.U(1 + i);
    CharCliSkillBarSetAll(m.U(0), skills);
    return 1;
}

int OnSkillRecharge(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliSkillBarOnRecharge(m.U(0), m.U(1), m.U(2), m.U(3));
    return 1;
}

int OnSkillAdrenaline(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliSkillBarOnAdrenaline(m.U(0), m.U(1), m.U(2));
    return 1;
}

int OnSkillActive(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliSkillBarOnActive(m.U(0), m.U(1));
    return 1;
}

int OnScreenEffect(const void* msg, uintptr_t) {
    const MsgFields m(msg);
    CharCliScreenEffect(m.U(0), m.F(1));
    return 1;
}

// One text descriptor shared by the layouts that carry a string. The assert guards that sharing:
// if the announcement's length were changed alone, its layout would still use the bullet text's
// length, so the build stops instead.
constexpr uint32_t TEXT = MsgField(MSG_FIELD_WSTRING, 1, CHAR_BULLET_TEXT_CHARS);
static_assert(CHAR_BULLET_TEXT_CHARS == CHAR_ANNOUNCEMENT_CHARS);

// A layout is the message id followed by one descriptor for each field, in the order the handler
// indexes them. V also stands for floats, which travel as their bits and become floats when the
// handler reads them with F. Inserting a field shifts the index of those after it, so layout and
// handler have to change together.
const uint32_t s3E[] = {CHAR_S_RESET_PENDING, V};
const uint32_t s48[] = {CHAR_S_EMBLEM, V, V};
const uint32_t s59[] = {CHAR_S_PROFESSIONS, V, V, V};
const uint32_t s5C[] = {CHAR_S_TAG, V, V};
const uint32_t s6D[] = {CHAR_S_EQUIP, V, V, V};
const uint32_t s6E[] = {CHAR_S_EQUIP_ALT, V, V, V};
const uint32_t s6F[] = {CHAR_S_UNEQUIP, V, V};
const uint32_t s9E[] = {CHAR_S_STAT_RATE, V, V, V, V};
const uint32_t sA0[] = {CHAR_S_VISUAL_EVENT, V, V, V};
const uint32_t sA1[] = {CHAR_S_VISUAL_EVENT_EX, V, V, V, V};
const uint32_t sA2[] = {CHAR_S_GROUND_EFFECT, V, V, V, V, V, V, V};
const uint32_t sA3[] = {CHAR_S_HEALTH, V, V, V, V, V, V, V};
const uint32_t sA4[] = {CHAR_S_HEALTH_ALT, V, V, V, V, V, V, V};
const uint32_t sA5[] = {CHAR_S_RELEASE_AT, V, V, V, V, V, V, V};
const uint32_t sA7[] = {CHAR_S_PROFESSIONS_ALT, V, V, V};
const uint32_t sA8[] = {CHAR_S_AWAIT_ARRIVAL, V, V, V};
const uint32_t sEF[] = {CHAR_S_TEXT, V, V, V, V};
const uint32_t sF1[] = {CHAR_S_STATUS_NOW, V, V};
const uint32_t sF2[] = {CHAR_S_STATUS, V, V};
const uint32_t s1C0[] = {CHAR_S_MAP_ENTER, V, V, V, V, V};
const uint32_t s1C1[] = {CHAR_S_CLASS, V, V, V, V, V};
const uint32_t s1C2[] = {CHAR_S_AGENT, V, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t s1C3[] = {CHAR_S_PLAYER_AGENT, V, V};
const uint32_t s1C4[] = {CHAR_S_AGENT_READY, V};
const uint32_t s1C5[] = {CHAR_S_AGENT_REMOVE, V};
const uint32_t s1C7[] = {CHAR_S_MAP_TRANSFER, V, V, V, V};
const uint32_t s1CD[] = {CHAR_S_PLAYER_FLAGS, V};

const uint32_t s1C8[] = {CHAR_S_CREATE_READY, V, V};
const uint32_t s1C9[] = {CHAR_S_CREATE_PROFESSION, V, V};
const uint32_t s1CA[] = {CHAR_S_CREATED, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V,
                         V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// Adds up what OnCreated reads: the id, four values, the name's words, the single value and the
// byte count, and the summary's words. A changed size constant fails here until the list of V
// above matches it.
static_assert(std::size(s1CA) == 1 + 4 + CREATED_NAME_WORDS + 2 + CREATED_SUMMARY_WORDS);
const uint32_t s1CB[] = {CHAR_S_CREATE_FAILED, V};
const uint32_t s1CC[] = {CHAR_S_CREATE_ITEM, V, V, V, V};

const uint32_t s1C6[] = {CHAR_S_AGENT_NAME, V, TEXT};
const uint32_t s1E0[] = {CHAR_S_ANNOUNCEMENT, TEXT};
const uint32_t s1E1[] = {CHAR_S_BULLET_TEXT, V, TEXT};
const uint32_t s1E2[] = {CHAR_S_BULLET_CLEAR};
const uint32_t s1E8[] = {CHAR_S_SCREEN_EFFECT, V, V};
const uint32_t sA6[] = {CHAR_S_SPEECH, V, TEXT};
const uint32_t s1F6[] = {CHAR_S_MISSION_CLOCK, V, V, TEXT};
const uint32_t s1F7[] = {CHAR_S_EXPERIENCE, V, V, V, V};
const uint32_t s1D0[] = {CHAR_S_SKILL_BAR, V, V, V, V, V, V, V, V, V};
// The id, the agent and one skill for each hot key: ten entries for eight hot keys.
static_assert(std::size(s1D0) == 2 + CHAR_SKILL_HOTKEYS);
const uint32_t s1D1[] = {CHAR_S_SKILL_RECHARGE, V, V, V, V};
const uint32_t s1D2[] = {CHAR_S_SKILL_ADRENALINE, V, V, V};
const uint32_t s1D3[] = {CHAR_S_SKILL_ACTIVE, V, V};
const uint32_t s1E4[] = {CHAR_S_MINIMAP_STROKE, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// The id, owner, stroke and knot count, then the knots. The room for knots is fixed, so a short
// stroke still takes the full message.
static_assert(std::size(s1E4) == 4 + CHAR_DRAW_KNOTS_MAX);
const uint32_t s1F0[] = {CINEMATIC_S_BEGIN, V};
const uint32_t s1F1[] = {CINEMATIC_S_END};
const uint32_t s1F2[] = {CINEMATIC_S_SKIP_COUNT, V, V};
const uint32_t s1D8[] = {CHAR_S_OWN_PARTY, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
static_assert(std::size(s1D8) == 1 + PARTY_SENT_FIELDS);
const uint32_t s1D9[] = {CHAR_S_HEROES, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// The id and the count, then a pair for each of the eight heroes: 2 + 16 = 18 entries. OnHeroes
// relies on this room when it indexes up to field 16.
static_assert(std::size(s1D9) == 2 + 2 * CHAR_SENT_HEROES_MAX);
const uint32_t s1DA[] = {CHAR_S_QUEST_LOCATION, V, V, V};

// From here on the layouts are for messages the client sends. Ids are separate for each direction:
// 0x48 is the emblem when received and the selected agent when sent, hence both s48 and c48.
const uint32_t c43[] = {CHAR_C_MOVE_TO_POINT, V, V, V, V};
const uint32_t c44[] = {CHAR_C_MOVE_TO_GROUND_POINT, V, V, V, V};
const uint32_t c46[] = {CHAR_C_ROTATE, V};
const uint32_t c4D[] = {CHAR_C_STOP_ACTION, V, V, V};
const uint32_t c4E[] = {CHAR_C_MOVE_TO_MAP_POINT, V, V, V, V};
const uint32_t c48[] = {CHAR_C_SELECT_AGENT, V};
const uint32_t c4A[] = {CHAR_C_SELECT_PLAYER, V};

const uint32_t c1E[] = {CHAR_C_HERO_MOVE_TO_POINT, V, V, V, V, V};
const uint32_t c1F[] = {CHAR_C_HEROES_MOVE_TO_POINT, V, V, V, V};
const uint32_t c31[] = {CHAR_C_DRAW_MINIMAP, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// One entry shorter than the received stroke, because the client sends no owner with its own
// drawing.
static_assert(std::size(c31) == 3 + CHAR_DRAW_KNOTS_MAX);
const uint32_t c1F0[] = {CINEMATIC_C_SKIP};

const uint32_t c28[] = {CHAR_C_CALL_TARGET, V, V};
const uint32_t c2C[] = {CHAR_C_WORLD_ACTION_0, V, V};
const uint32_t c39[] = {CHAR_C_WORLD_ACTION_1, V};
const uint32_t c3F[] = {CHAR_C_WORLD_ACTION_2, V, V};
const uint32_t c45[] = {CHAR_C_WORLD_ACTION_3, V, V};
const uint32_t c57[] = {CHAR_C_WORLD_ACTION_5, V, V};
const uint32_t c4F[] = {CHAR_C_REQUEST_TRADE, V};

const uint32_t c66[] = {CHAR_C_CREATE_OPTION, V, V};
const uint32_t c36[] = {CHAR_C_EQUIP_ITEM, V};
const uint32_t c37[] = {CHAR_C_EQUIP_ITEM_HERO, V, V};
const uint32_t c55[] = {CHAR_C_UNEQUIP_ITEM, V, V, V};
const uint32_t c56[] = {CHAR_C_UNEQUIP_ITEM_HERO, V, V, V, V};
const uint32_t c2D[] = {CHAR_C_SKILL_USE_INSTANT, V, V, V, V};
const uint32_t c4C[] = {CHAR_C_SKILL_USE, V, V, V, V};
const uint32_t c62[] = {CHAR_C_SKILL_BAR_SET, V, V, V, V};
const uint32_t c64[] = {CHAR_C_SKILL_BAR_SWAP, V, V, V, V, V};
const uint32_t c65[] = {CHAR_C_SKILL_BAR_MOVE, V, V, V, V};
const uint32_t cItemSlotColor[] = {ITEM_C_SLOT_COLOR, V, V};
// The name's words, then the 8-byte value's two.
const uint32_t cMissionCreate[] = {MISSION_C_CREATE_CHARACTER, V, V, V, V, V, V, V, V, V, V, V, V};
// Ten words of name and two for the 8-byte value, behind the id, make the thirteen entries.
static_assert(std::size(cMissionCreate) == 1 + MISSION_CREATE_NAME_CHARS / 2 + 2);
const uint32_t cMissionFeat[] = {MISSION_C_FEAT_UPDATE, V, V};
const uint32_t cObserveList[] = {MISSION_C_OBSERVE_LIST};
const uint32_t cObserve[] = {MISSION_C_OBSERVE, V};

// The length comes from the array itself, so the argument must be the layout's own name; std::size
// does not compile for a pointer.
#define CHAR_SEND(def) {def, (unsigned)std::size(def)}
// A message this client sends through ICharCliSend needs its layout registered, here or in one of
// the other tables. A new request therefore takes three matching parts: the layout, its row and
// the words its function fills in.
const MsgSendDef s_msgSends[] = {
    CHAR_SEND(c43), CHAR_SEND(c44), CHAR_SEND(c46),           CHAR_SEND(c4D),
    CHAR_SEND(c4E), CHAR_SEND(c66), CHAR_SEND(cItemSlotColor), CHAR_SEND(cMissionCreate), CHAR_SEND(cMissionFeat),
    CHAR_SEND(cObserveList), CHAR_SEND(cObserve),
    CHAR_SEND(c48), CHAR_SEND(c4A),
    CHAR_SEND(c1E), CHAR_SEND(c1F), CHAR_SEND(c31), CHAR_SEND(c1F0),
    CHAR_SEND(c28), CHAR_SEND(c2C), CHAR_SEND(c39), CHAR_SEND(c3F), CHAR_SEND(c45), CHAR_SEND(c57), CHAR_SEND(c4F),
    CHAR_SEND(c36), CHAR_SEND(c37), CHAR_SEND(c55), CHAR_SEND(c56),
    CHAR_SEND(c2D), CHAR_SEND(c4C), CHAR_SEND(c62), CHAR_SEND(c64), CHAR_SEND(c65),
};
#undef CHAR_SEND

#define CHAR_RECV(def, handler) {def, (unsigned)std::size(def), handler}
// Ties each layout to the handler that indexes it. Nothing checks that the two agree, so a wrong
// pairing compiles and misreads the fields. Ids with the same layout may share a handler, as 0x6d
// and 0x6e do with OnEquip.
const MsgRecvDef s_msgRecvs[] = {
    CHAR_RECV(s3E, OnResetPending), CHAR_RECV(s48, OnEmblem),       CHAR_RECV(s59, OnProfessions),
    CHAR_RECV(s5C, OnTag),          CHAR_RECV(s6D, OnEquip),        CHAR_RECV(s6E, OnEquip),
    CHAR_RECV(s6F, OnUnequip),      CHAR_RECV(s9E, OnStatRate),     CHAR_RECV(sA0, OnVisualEvent),
    CHAR_RECV(sA1, OnVisualEventEx), CHAR_RECV(sA2, OnGroundEffect), CHAR_RECV(sA3, OnHealth),
    CHAR_RECV(sA4, OnHealth),       CHAR_RECV(sA5, OnReleaseAt),    CHAR_RECV(sA7, OnProfessions),
    CHAR_RECV(sA8, OnAwaitArrival), CHAR_RECV(sEF, OnText),         CHAR_RECV(sF1, OnStatusNow),
    CHAR_RECV(sF2, OnStatus),       CHAR_RECV(s1C0, OnMapEnter),    CHAR_RECV(s1C1, OnClass),
    CHAR_RECV(s1C2, OnAgent),       CHAR_RECV(s1C3, OnPlayerAgent), CHAR_RECV(s1C4, OnAgentReady),
    CHAR_RECV(s1C5, OnAgentRemove), CHAR_RECV(s1E0, OnAnnouncement), CHAR_RECV(s1E1, OnBulletText),
    CHAR_RECV(s1E2, OnBulletClear), CHAR_RECV(s1C8, OnCreateReady), CHAR_RECV(s1C9, OnCreateProfession),
    CHAR_RECV(s1CA, OnCreated),     CHAR_RECV(s1CB, OnCreateFailed), CHAR_RECV(s1CC, OnCreateItem),
    CHAR_RECV(s1C6, OnAgentName),   CHAR_RECV(s1E8, OnScreenEffect),
    CHAR_RECV(s1E4, OnMinimapStroke), CHAR_RECV(s1C7, OnMapTransfer),
    CHAR_RECV(s1CD, OnPlayerFlags),
    CHAR_RECV(sA6, OnSpeech),       CHAR_RECV(s1F6, OnMissionClock), CHAR_RECV(s1F7, OnExperience),
    CHAR_RECV(s1F0, OnCinematicBegin), CHAR_RECV(s1F1, OnCinematicEnd), CHAR_RECV(s1F2, OnCinematicSkipCount),
    CHAR_RECV(s1D8, OnOwnParty),
    CHAR_RECV(s1D0, OnSkillBar), CHAR_RECV(s1D1, OnSkillRecharge), CHAR_RECV(s1D2, OnSkillAdrenaline),
    CHAR_RECV(s1D3, OnSkillActive), CHAR_RECV(s1D9, OnHeroes),      CHAR_RECV(s1DA, OnQuestLocation),
};
#undef CHAR_RECV

}  // namespace

// As in the other requests below, the first word is the id and the rest follow in the order of the
// layout, here c36. The compiler does not compare the array with the layout, so both must be
// edited together.
void CharCliRequestEquipItem(uint32_t item) {
    const uint32_t words[] = {CHAR_C_EQUIP_ITEM, item};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestEquipItemHero(uint32_t agent, uint32_t item) {
    const uint32_t words[] = {CHAR_C_EQUIP_ITEM_HERO, agent, item};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestUnequipItem(unsigned equipSlot, uint32_t bagId, unsigned slot) {
    const uint32_t words[] = {CHAR_C_UNEQUIP_ITEM, equipSlot, bagId, slot};
    ICharCliSend(words, (unsigned)std::size(words));
}

// The hero's agent comes first and moves the three fields of the plain request one place back.
void CharCliRequestUnequipItemHero(uint32_t agent, unsigned equipSlot, uint32_t bagId, unsigned slot) {
    const uint32_t words[] = {CHAR_C_UNEQUIP_ITEM_HERO, agent, equipSlot, bagId, slot};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestCreateOption(unsigned campaign, unsigned profession) {
    const uint32_t words[] = {CHAR_C_CREATE_OPTION, campaign, profession};
    ICharCliSend(words, (unsigned)std::size(words));
}

// The table is static: the pointer stays valid for the life of the program and the caller must not
// free it. The count is written unconditionally, so it cannot be null. The send table's getter
// works the same way.
const MsgRecvDef* CharCliChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_msgRecvs);
    return s_msgRecvs;
}

const MsgSendDef* CharCliChannelGetSendDefs(unsigned* count) {
    *count = (unsigned)std::size(s_msgSends);
    return s_msgSends;
}

void CharCliChannelRegister() {
    // Registers both directions for the game protocol. The calls that follow add further tables,
    // so a message defined in one of those does not belong in the arrays above.
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_msgSends, (unsigned)std::size(s_msgSends), s_msgRecvs,
                       (unsigned)std::size(s_msgRecvs));
    // The other tables of the game connection: items, players, quests, the party, buffs,
    // owned skills, attributes, titles, the stylist's look, the account's features, the
    // mission effect, the skills offered and skill activations.
    ItemCliChannelRegister();
    // The credits hand out their receive table instead of registering it themselves, so it is
    // added here. They have nothing to send, hence the null send table with a count of 0.
    unsigned credits = 0;
    const MsgRecvDef* creditsRecvs = MissionCliCreditsChannelGetRecvDefs(&credits);
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, creditsRecvs, credits);
    CharCliPlayerChannelRegister();
    CharCliQuestChannelRegister();
    CharCliExploredChannelRegister();
    CharCliFlagChannelRegister();
    CharCliMapUnlockedChannelRegister();
    CharCliMarkerChannelRegister();
    CharCliPartyChannelRegister();
    CharCliPetChannelRegister();
    CharCliHeroDataChannelRegister();
    CharCliMercenaryChannelRegister();
    CharCliScoreChannelRegister();
    CharCliMinionChannelRegister();
    CharCliObserveChannelRegister();
    CharCliBuffChannelRegister();
    CharCliOwnedChannelRegister();
    CharCliAttribChannelRegister();
    CharCliTitleChannelRegister();
    CharCliStyleChannelRegister();
    CharCliFeatureChannelRegister();
    CharCliMissionChannelRegister();
    CharCliVisibilityChannelRegister();
    CharCliVoteChannelRegister();
    CharCliVendorChannelRegister();
    CharCliGuildServiceChannelRegister();
    CharCliUnlockChannelRegister();
    CharCliAcqChannelRegister();
    CharCliActivationChannelRegister();
    CharCliTemplateChannelRegister();
}

// Sends a finished message whose first word is the id. The count is in words while the connection
// takes bytes, so three words go out as 12. The connection is looked up at each call, and without
// one the message is dropped silently: nothing is queued and the caller is not told.
void ICharCliSend(const uint32_t words[], unsigned count) {
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}
