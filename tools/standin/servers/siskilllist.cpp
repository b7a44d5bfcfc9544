// The owned skills' pages the stand-in sends.
#include "tools/standin/servers/siskilllist.h"

#include <algorithm>

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_OWNED_SKILLS = 0x210;  // first, count, {skill, copies} x count
const uint32_t v = MSG_FIELD_U32;
const uint32_t STRUCT_COUNT = 12 | OWNED_PAGE << 8;  // an item count; the rest of the definition is one item

}  // namespace

void SkillListServerDefs(Defs* defs) {
    const uint32_t owned[] = {S_OWNED_SKILLS, v, STRUCT_COUNT, v, v};
    defs->Add(owned, 5);
}

MsgBuilder OwnedSkills(bool first, const std::vector<std::pair<uint32_t, uint32_t>>& skills) {
    MsgBuilder b(S_OWNED_SKILLS);
    b.V(first ? 1 : 0).V((uint32_t)skills.size());
    for (const auto& [skill, copies] : skills)
        b.V(skill).V(copies);
    // The structure holds room for a whole page.
    for (size_t i = skills.size(); i < OWNED_PAGE; ++i)
        b.V(0).V(0);
    return b;
}

void OwnedSkillsSend(Conn* conn, const std::vector<std::pair<uint32_t, uint32_t>>& skills) {
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(OWNED_PAGE, skills.size() - at);
        const MsgBuilder page = OwnedSkills(at == 0, {skills.begin() + at, skills.begin() + at + n});
        conn->Send(page.Ptr(), page.Size());
        at += n;
    } while (at < skills.size());
}

}  // namespace standin
