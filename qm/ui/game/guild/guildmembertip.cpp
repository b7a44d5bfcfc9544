// A roster entry's tooltip: the member's displayed name, the name it goes by
// when that differs, since when it is in the guild (or invited), its third
// name and, for the guild's own ranks, its note and state. The texts are
// made again when the member changes.
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned TEXT_NAME = 8, TEXT_GOES_BY = 559, TEXT_INVITED = 553, TEXT_JOINED = 554, TEXT_THIRD = 555,
               TEXT_STATE = 557;

class CGuildMemberTip : public CUiTipContent {
public:
    explicit CGuildMemberTip(uint32_t memberId) : m_memberId(memberId) {}
    const wchar_t* GetText() override {
        const GuildCliMember* member = GuildCliFindMember(m_memberId);
        m_text.Clear();
        if (!member)
            return TextBufferAppendCoded(&m_text, TextEncodeLiteral(L""));
        Line(TEXT_NAME, member->displayName);
        if (StrCmp(member->name, member->displayName) != 0)
            Line(TEXT_GOES_BY, member->name);
        wchar_t date[GUILD_DATE_CHARS];
        GuildDateText(member->date, date);
        Line(member->rank <= GUILD_RANK_GUEST ? TEXT_INVITED : TEXT_JOINED, date);
        Line(TEXT_THIRD, member->thirdName);
        if (member->rank >= GUILD_RANK_MEMBER) {
            // The note is the server's coded text, held to its words where it came in.
            if (member->note[0] && TextValidateCoded(member->note))
                Break(), TextBufferAppendCoded(&m_text, member->note);
            TArray<wchar_t> state;
            TextBufferEncodeId(&state, GuildMemberStatusText(member->status));
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, state.Ptr()}, {}};
            Break();
            TextBufferAppendParams(&m_text, TEXT_STATE, params);
        }
        return m_text.Ptr();
    }
    bool OnMessage(const FrameMsgHdr* hdr, void* p1, void*) override {
        if (hdr->msgId != UI_MSG_GUILD_MEMBER_UPDATE || !p1)
            return false;
        const GuildCliMember* member = ((const GuildCliMemberUpdate*)p1)->member;
        return member && member->memberId == m_memberId;
    }
    void GetBroadcasts(TArray<uint32_t>* ids) override { ids->Add(UI_MSG_GUILD_MEMBER_UPDATE); }

private:
    // Other players' names are literal text.
    void Line(unsigned text, const wchar_t* value) {
        Break();
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, value}, {}};
        TextBufferAppendParams(&m_text, text, params);
    }
    void Break() {
        if (m_text.Count() > 1)
            TextBufferAppendCoded(&m_text, TextEncodeLiteral(L"\n"));
    }

    uint32_t m_memberId;
    TArray<wchar_t> m_text;
};

}  // namespace

void GuildMemberSetTip(FrameId entry, uint32_t memberId) {
    const UiTipFactoryParam param = {
        [](const UiTipFactoryParam* p) -> CUiTipContent* { return new CGuildMemberTip(p->value); }, memberId};
    FrameSetTip(entry, 0, UiTipFactoryProc, &param, sizeof(param));
}
