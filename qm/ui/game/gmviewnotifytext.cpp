// The words the notifications put on screen: chat lines (logged while the
// chat window is not in the program), the hero and NPC lines, the bubbles
// over agents and the notice of unspent attribute points.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/comm/commcli.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewnotifyint.h"
#include "qm/ui/uihooks.h"

namespace {

const unsigned TEXT_SPEECH = 1643, TEXT_UNSPENT_POINTS = 56362;
const unsigned CHAT_SPEECH = 11;
const unsigned KEY_ATTRIBUTES = 143;  // the key command that opens the attributes
const unsigned MANY_POINTS = 9;
const unsigned CHILD_CHAT = 12;
const int BUBBLE_DEPTH = -7;

void LogLine(const wchar_t text[], void* channel) {
    LogPrintf(LOG_INFO, L"GmView: chat %u: %s", (unsigned)(uintptr_t)channel, text);
}

// The name of the first key bound to the command, or of the command itself.
const wchar_t* KeyName(unsigned command) {
    const auto name = UiGetHooks().keyGetName;
    if (!name)
        return TextEncodeLiteral(L"");
    unsigned index = 0, osKey = 0;
    return name(FrameKeyToOsKey(command, &index, &osKey) ? osKey : command);
}

}  // namespace

void GmNotePostChat(unsigned channel, const wchar_t codedText[]) {
    if (!CommCliPostText(channel, codedText))
        return;
    if (!FrameGetChild(IGmView().frame, CHILD_CHAT))
        TextDecode(codedText, LogLine, (void*)(uintptr_t)channel);
}

void GmNotePostSpeech(const wchar_t codedName[], const wchar_t codedText[]) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, codedName}, {TEXT_PARAM_SEGMENT1 + 1, 0, codedText}, {}};
    GmNotePostChat(CHAT_SPEECH, TextEncodeParams(TEXT_SPEECH, params));
}

void GmViewShowMonologue(FrameId view, const GmViewMonologue* monologue) {
    if (!monologue->text || !monologue->id || monologue->id >= 0x1000000) {
        LogPrintf(LOG_ERROR, "GmView: bubble over %u dropped", (unsigned)monologue->id);
        return;
    }
    const unsigned code = GmViewAgentTextCode(GMVIEW_CHILD_BUBBLES, monologue->id);
    GmViewDestroyChildren(view, code);
    const FrameProc proc = GmNoteProc(GMVIEW_PROC_MONOLOGUE);
    if (!proc)
        return GmNoteMissing("the bubbles over agents");
    if (const FrameId bubble = FrameCreate(view, 0, code, proc, (uintptr_t)monologue))
        FrameSetDepthLayer(bubble, BUBBLE_DEPTH);
}

void GmViewAnnounceAttributes(FrameId, const GmViewHeroAgent* hero) {
    const GmViewNotifyHooks& h = GmNoteHooks();
    if (!h.attributePoints)
        return GmNoteMissing("the attribute points");
    unsigned unspent = 0, total = 0;
    if (!h.attributePoints(hero->agent, &unspent, &total) || unspent <= MANY_POINTS || unspent <= total / 2)
        return;
    const TextParam params[] = {{TEXT_PARAM_NUM1, unspent}, {TEXT_PARAM_SEGMENT1, 0, KeyName(KEY_ATTRIBUTES)}, {}};
    const wchar_t* text = TextEncodeParams(TEXT_UNSPENT_POINTS, params);
    const wchar_t* own = h.heroName ? h.heroName(hero->hero) : nullptr;
    const wchar_t* agentName = CharCliAgentGetName(hero->agent);
    const wchar_t* name = own && own[0] ? TextEncodeLiteral(own) : agentName ? agentName : TextEncodeLiteral(L"");
    GmNotePostSpeech(name, text);
}
