// The skill acquisition's messages, in a table of their own on the game
// connection: the offers the services make, checked where they enter and
// raised to the UI, and the player's answers.
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliacq.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/net/cli/netcli.h"

namespace {

enum : uint32_t {
    ACQ_C_CAPTURE_CANCEL = 0x60,
    ACQ_C_CAPTURE = 0x61,  // skill
    ACQ_C_PLACE = 0x42,    // hot key, or -1
};

using msgfield::V;

// Laid over the received words, so its order and sizes must match sCapture: 1 id, 1 count, 8
// bosses, 1 count and 8 skills make 19 words.
struct CaptureMsg {
    uint32_t id;
    uint32_t bossCount;
    uint32_t bosses[CHAR_CAPTURE_BOSSES_MAX];
    uint32_t skillCount;
    uint32_t skills[CHAR_CAPTURE_SKILLS_MAX];
};

int OnCapture(const void* msg, uintptr_t) {
    const CaptureMsg& m = *(const CaptureMsg*)msg;
    // The counts are checked first because they bound the loops over the fixed arrays below. An
    // offer without skills passes; one without a boss does not.
    if (!m.bossCount || m.bossCount > CHAR_CAPTURE_BOSSES_MAX || m.skillCount > CHAR_CAPTURE_SKILLS_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: a capture offer of %u bosses and %u skills refused", m.bossCount, m.skillCount);
        return 1;
    }
    // Only the entries the count covers are checked; the rest of the eight are ignored, whatever
    // they hold.
    for (uint32_t i = 0; i < m.bossCount; ++i)
        if (!m.bosses[i] || m.bosses[i] >= AGENT_ID_LIMIT) {
            LogPrintf(LOG_ERROR, "CharCli: a capture offer from agent %u refused", m.bosses[i]);
            return 1;
        }
    for (uint32_t i = 0; i < m.skillCount; ++i)
        if (!m.skills[i] || m.skills[i] >= SKILLS) {
            LogPrintf(LOG_ERROR, "CharCli: a capture offer of skill %u refused", m.skills[i]);
            return 1;
        }
    // The offer points into the message and copies neither list, so a listener that needs them
    // after the broadcast must copy them itself.
    const CharCliCaptureOffer offer = {m.bossCount, m.bosses, m.skillCount, m.skills};
    FrameBroadcast(UI_MSG_SKILL_CAPTURE_OFFER, const_cast<CharCliCaptureOffer*>(&offer), sizeof offer);
    return 1;
}

int OnCaptureEnd(const void*, uintptr_t) {
    FrameBroadcast(UI_MSG_SKILL_CAPTURE_END, nullptr, 0);
    return 1;
}

int OnPlace(const void* msg, uintptr_t) {
    // The first word is the message id, so w[0] is the skill and w[1] the bit, which is passed on
    // unchecked.
    const uint32_t* w = (const uint32_t*)msg + 1;
    if (!w[0] || w[0] >= SKILLS) {
        LogPrintf(LOG_ERROR, "CharCli: a place offer of skill %u refused", w[0]);
        return 1;
    }
    // The number of owned copies is reduced to a yes or no: three copies still give 1.
    const CharCliPlaceOffer offer = {w[0], w[1], CharCliSkillGetOwnedCopies(w[0]) ? 1u : 0u};
    FrameBroadcast(UI_MSG_SKILL_PLACE_OFFER, const_cast<CharCliPlaceOffer*>(&offer), sizeof offer);
    return 1;
}

const uint32_t sCapture[] = {CHAR_S_SKILL_CAPTURE_OFFER, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
// Ties the field list to the array limits: the 3 is the id and the two counts, so 3 + 8 + 8 = 19.
// Raising a limit without adding fields here stops the build.
static_assert(std::size(sCapture) == 3 + CHAR_CAPTURE_BOSSES_MAX + CHAR_CAPTURE_SKILLS_MAX);
const uint32_t sCaptureEnd[] = {CHAR_S_SKILL_CAPTURE_END};
const uint32_t sPlace[] = {CHAR_S_SKILL_PLACE_OFFER, V, V};
const uint32_t cCaptureCancel[] = {ACQ_C_CAPTURE_CANCEL};
const uint32_t cCapture[] = {ACQ_C_CAPTURE, V};
const uint32_t cPlace[] = {ACQ_C_PLACE, V};

#define ACQ_SEND(def) {def, (unsigned)std::size(def)}
// Each entry takes its length from its own array, so a field added to a definition is counted
// without further change.
const MsgSendDef s_acqSends[] = {ACQ_SEND(cCaptureCancel), ACQ_SEND(cCapture), ACQ_SEND(cPlace)};
#undef ACQ_SEND
#define ACQ_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_acqRecvs[] = {ACQ_RECV(sCapture, OnCapture), ACQ_RECV(sCaptureEnd, OnCaptureEnd),
                              ACQ_RECV(sPlace, OnPlace)};
#undef ACQ_RECV

}  // namespace

// Hands out the same table that is registered below, so both describe the same messages and
// handlers. The count pointer must not be null.
const MsgRecvDef* CharCliAcqChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_acqRecvs);
    return s_acqRecvs;
}

void CharCliAcqChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_acqSends, (unsigned)std::size(s_acqSends), s_acqRecvs,
                       (unsigned)std::size(s_acqRecvs));
}

void CharCliRequestSkillCapture(SkillId skill) {
    // A bad skill id is dropped here with a log line, before anything is sent.
    if (!skill || skill >= SKILLS) {
        LogPrintf(LOG_ERROR, "CharCli: capture of skill %u not sent", skill);
        return;
    }
    const uint32_t words[] = {ACQ_C_CAPTURE, skill};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestSkillCaptureCancel() {
    const uint32_t words[] = {ACQ_C_CAPTURE_CANCEL};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestSkillPlace(int hotKey) {
    // The upper bound is the number of hot keys, and -1 is the one negative value allowed.
    ASSERT(hotKey >= -1 && hotKey < (int)CHAR_SKILL_HOTKEYS);
    // A dead character's request is dropped without a log line, so the caller gets no sign that
    // nothing was sent.
    if (CharCliControlledIsDead())
        return;
    // The cast turns -1 into 0xFFFFFFFF, which is how "nowhere" travels in an unsigned word.
    const uint32_t words[] = {ACQ_C_PLACE, (uint32_t)hotKey};
    ICharCliSend(words, (unsigned)std::size(words));
}
