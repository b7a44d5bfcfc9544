// The owned skills' message, in a table of its own on the game connection:
// a page of up to 128 {skill, copies}, the first page of a list replacing
// what the client held and the later ones added to it.
#include <iterator>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
const unsigned PAGE = 128;

struct OwnedPage {
    uint32_t id;
    uint32_t first;  // 1: a new list
    uint32_t count;
    CharCliOwnedSkill skills[PAGE];
};

int OnOwned(const void* msg, uintptr_t) {
    const OwnedPage& page = *(const OwnedPage*)msg;
    if (page.count > PAGE) {
        LogPrintf(LOG_ERROR, "CharCli: an owned-skills page of %u refused", page.count);
        return 1;
    }
    std::vector<CharCliOwnedSkill> all;
    if (!page.first) {
        unsigned cursor = 0;
        while (const CharCliOwnedSkill* owned = CharCliSkillEnumOwned(&cursor))
            all.push_back(*owned);
    }
    all.insert(all.end(), page.skills, page.skills + page.count);
    if (!CharCliSkillSetOwned((unsigned)all.size(), all.data()) || page.first)
        return 1;
    for (unsigned i = 0; i < page.count; ++i) {
        const uint32_t added[] = {page.skills[i].skill, page.skills[i].copies, 0xFFFFFFFFu};
        FrameBroadcast(UI_MSG_SKILL_ADDED, (void*)added, sizeof(added));
    }
    return 1;
}

const uint32_t sOwned[] = {CHAR_S_OWNED_SKILLS, V, MsgField(MSG_FIELD_STRUCT_COUNT, 0, PAGE), V, V};
const MsgRecvDef s_ownedRecvs[] = {{sOwned, (unsigned)std::size(sOwned), OnOwned}};

}  // namespace

const MsgRecvDef* CharCliOwnedChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_ownedRecvs);
    return s_ownedRecvs;
}

void CharCliOwnedChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_ownedRecvs, (unsigned)std::size(s_ownedRecvs));
}
