/*
 * Lets a player gain skills by capture or by tome and put a captured one on the bar. Offer sends
 * the messages chosen by a set of bits; the client's replies come to Answer, where a capture
 * learns the skill, remembers it in m_placing and offers a place, and the next place message hands
 * it to the SkillBook. Learn keeps the list of owned skills free of duplicates.
 */
#include "tools/standin/servers/siskillacq.h"

#include "tools/standin/servers/siskilllist.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_PLACE = 0x42,           // hot key, or -1
    C_CAPTURE_CANCEL = 0x60,  //
    C_CAPTURE = 0x61,         // skill
    C_USE_ON_SKILL = 0x73,    // item, skill
    S_CAPTURE_OFFER = 0x211,  // boss count, 8 bosses, skill count, 8 skills
    S_CAPTURE_END = 0x212,    //
    S_PLACE_OFFER = 0x213,    // skill, bit
    S_TOME_USED = 0x214,      // item, profession, elite
    S_SKILL_UNLOCKS = 0x3e3,  // word count, SKILL_UNLOCK_WORDS words
};
const unsigned SKILL_UNLOCK_WORDS = 107;
const unsigned CAPTURE_MAX = 8;
const uint32_t v = MSG_FIELD_U32;

MsgBuilder CaptureOffer(const std::vector<uint32_t>& bosses, const std::vector<uint32_t>& skills) {
    // Each list goes out as its count and then exactly eight slots, padded with 0, because the row
    // has a fixed length: skills {4, 1} become 2, 4, 1 and six zeros. The count is written uncut,
    // so a list must hold at most eight.
    MsgBuilder b(S_CAPTURE_OFFER);
    for (const std::vector<uint32_t>* list : {&bosses, &skills}) {
        b.V((uint32_t)list->size());
        for (unsigned i = 0; i < CAPTURE_MAX; ++i)
            b.V(i < list->size() ? (*list)[i] : 0);
    }
    return b;
}

template <size_t N>
MsgBuilder SkillUnlocks(const uint32_t (&skills)[N]) {
    // One bit per skill, 32 to a word: skill 40 sets bit 8 of word 1. The 107 words reach skill
    // 3423, and at() throws beyond that.
    std::vector<uint32_t> words(SKILL_UNLOCK_WORDS, 0);
    for (uint32_t skill : skills)
        words.at(skill / 32) |= 1u << skill % 32;
    MsgBuilder b(S_SKILL_UNLOCKS);
    b.V(SKILL_UNLOCK_WORDS);
    for (uint32_t w : words)
        b.V(w);
    return b;
}

}  // namespace

void SkillAcqClientDefs(Defs* defs) {
    const uint32_t place[] = {C_PLACE, v};
    const uint32_t cancel[] = {C_CAPTURE_CANCEL};
    const uint32_t capture[] = {C_CAPTURE, v};
    const uint32_t tome[] = {C_USE_ON_SKILL, v, v};
    defs->Add(place, 2);
    defs->Add(cancel, 1);
    defs->Add(capture, 2);
    defs->Add(tome, 3);
}

void SkillAcqServerDefs(Defs* defs) {
    std::vector<uint32_t> offer = {S_CAPTURE_OFFER};
    for (unsigned list = 0; list < 2; ++list)
        offer.insert(offer.end(), 1 + CAPTURE_MAX, v);
    const uint32_t end[] = {S_CAPTURE_END};
    const uint32_t place[] = {S_PLACE_OFFER, v, v};
    const uint32_t tome[] = {S_TOME_USED, v, v, v};
    defs->Add(offer.data(), (unsigned)offer.size());
    defs->Add(end, 1);
    defs->Add(place, 3);
    defs->Add(tome, 4);
    std::vector<uint32_t> unlocks = {S_SKILL_UNLOCKS};
    unlocks.insert(unlocks.end(), 1 + SKILL_UNLOCK_WORDS, v);
    defs->Add(unlocks.data(), (unsigned)unlocks.size());
}

void SkillAcquire::Offer(Conn* conn, uint32_t offers, uint32_t boss) {
    // The bits are tested one by one, so several offers can go out in a single call, in this
    // order.
    if (offers & SKILL_OFFER_CAPTURE_NO_BOSS)
        Send(conn, CaptureOffer({}, {4}));
    if (offers & SKILL_OFFER_CAPTURE)
        Send(conn, CaptureOffer({boss}, {4, 1}));
    if (offers & SKILL_OFFER_CAPTURE_END)
        Send(conn, MsgBuilder(S_CAPTURE_END));
    if (offers & SKILL_OFFER_TOME_BAD)
        Send(conn, MsgBuilder(S_TOME_USED).V(SKILL_TOME_ITEM).V(11).V(0));
    if (offers & SKILL_OFFER_TOME) {
        // The account's unlocks first: the tome offers those of its kind.
        Send(conn, SkillUnlocks(SKILL_UNLOCKED));
        Send(conn, MsgBuilder(S_TOME_USED).V(SKILL_TOME_ITEM).V(0).V(0));
    }
}

void SkillAcquire::Learn(Conn* conn, uint32_t skill) {
    // A skill already owned sends nothing; a new one sends the whole list again.
    for (auto& [owned, copies] : m_owned)
        if (owned == skill)
            return;
    m_owned.push_back({skill, 1});
    OwnedSkillsSend(conn, m_owned);
}

bool SkillAcquire::Answer(Conn* conn, const Message& msg, SkillBook* bar,
                          const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_CAPTURE: {
        const uint32_t skill = r.V();
        step("skill capture " + std::to_string(skill));
        Learn(conn, skill);
        // Kept for the place message that follows; 0 means no skill is waiting.
        m_placing = skill;
        Send(conn, MsgBuilder(S_PLACE_OFFER).V(skill).V(0));
        return true;
    }
    case C_CAPTURE_CANCEL: step("skill capture declined"); return true;
    case C_PLACE: {
        // Read as signed so that 0xffffffff becomes -1 and fails the range test below.
        const int32_t hotKey = (int32_t)r.V();
        step("skill place " + std::to_string(hotKey));
        if (hotKey >= 0 && hotKey < (int32_t)SKILL_HOTKEYS && m_placing)
            bar->Set(conn, (unsigned)hotKey, m_placing);
        // Cleared whether or not the skill was placed, so another place message leaves the bar
        // alone until a new capture.
        m_placing = 0;
        return true;
    }
    case C_USE_ON_SKILL: {
        const uint32_t item = r.V(), skill = r.V();
        step("tome " + std::to_string(item) + " skill " + std::to_string(skill));
        if (item == SKILL_TOME_ITEM)
            Learn(conn, skill);
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
