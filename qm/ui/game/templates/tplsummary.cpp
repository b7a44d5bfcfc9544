// The template summary: a skill template's professions, attributes by rank
// and eight skills; a stored template read from the store, or data given.
#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constattrib.h"
#include "qm/const/constchar.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const unsigned TEXT_PLAIN = 8, TEXT_TWO_PROFESSIONS = 767, TEXT_NO_PROFESSION = 3, TEXT_ATTRIBUTE = 47348;
const unsigned TEXT_CODE_INVALID = 47349, TEXT_UNREADABLE = 47351, TEXT_READ_FAILED = 47350;
// Shared by Height and Layout, which must add up the same rows and gaps.
const float LINE = 20, GAP = 2;

// What the summary shows and where it came from. With a templateId, Refresh reads the data from
// the store each time; at zero the data was given by message. The type tells which of skills and
// equipment counts, and ACCOUNT_TEMPLATE_TYPES means neither, as after a failed read. The target
// only serves to colour professions it can't take.
struct Summary {
    AgentId target = 0;
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
    unsigned templateId = 0;
    AccountTemplateDataSkill skills = {};
    AccountTemplateEquipData equipment = {};
    TArray<wchar_t> name;   // coded; empty none
    TArray<wchar_t> title;  // coded; empty none
    // Set by Refresh through AttributeLines and read by Height and Layout, so both rely on a
    // Refresh after any change of the data.
    unsigned attribLines = 0;
};

Summary* Of(FrameId frame) {
    return (Summary*)FrameGetUserData(frame);
}

// A coded text in the warning colour.
void AppendWarning(TArray<wchar_t>* buffer, const wchar_t coded[]) {
    // The colour tags go in as string parameters around the text. Everything is appended, so what
    // the buffer already holds stays in front.
    const TextParam open[] = {{TEXT_PARAM_STR1, 0, L"<c=@Warning>"}, {}};
    const TextParam close[] = {{TEXT_PARAM_STR1, 0, L"</c>"}, {}};
    TextBufferAppendParams(buffer, TEXT_PLAIN, open);
    TextBufferAppendCoded(buffer, coded);
    TextBufferAppendParams(buffer, TEXT_PLAIN, close);
}

void ProfessionName(TArray<wchar_t>* buffer, unsigned profession, bool warn) {
    TArray<wchar_t> name;
    // A profession out of range, as stored data may hold, gets the name of profession 0 and never
    // reaches the lookup.
    TextBufferEncodeId(&name, ConstCharGetProfessionName(profession < CHAR_PROFESSIONS ? profession : 0));
    if (warn)
        AppendWarning(buffer, name.Ptr());
    else
        TextBufferAppendCoded(buffer, name.Ptr());
}

// Writes one profession or two, each in the warning colour when the target can't take it.
void ProfessionsLine(FrameId frame, const Summary& s) {
    // Stays zero without a target, so that nothing is coloured. The result of the check below is
    // not used, only its flags.
    uint32_t flags = 0;
    if (s.target)
        TemplatesSkillsCanApply(s.target, s.skills, &flags);
    TArray<wchar_t> line;
    if (!s.skills.profPrimary) {
        // A primary profession of 0 means none, and the secondary is then not looked at.
        TextBufferEncodeId(&line, TEXT_NO_PROFESSION);
    } else if (TemplatesUsesSecondary(s.skills)) {
        TArray<wchar_t> primary, secondary;
        ProfessionName(&primary, s.skills.profPrimary, flags & TEMPLATE_APPLY_ERROR_PROFESSION);
        // Any one of the three flags is enough to colour the secondary.
        ProfessionName(&secondary, s.skills.profSecondary,
                       flags & (TEMPLATE_APPLY_ERROR_SECONDARY_LOCKED | TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED |
                                TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED_PVP));
        // The parameters point into primary and secondary, which must live until the line is
        // encoded.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, primary.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, secondary.Ptr()}, {}};
        TextBufferEncodeParams(&line, TEXT_TWO_PROFESSIONS, params);
    } else {
        ProfessionName(&line, s.skills.profPrimary, flags & TEMPLATE_APPLY_ERROR_PROFESSION);
    }
    CtlTextMlSetCodedText(FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_PROFESSIONS), line.Ptr());
}

// The attributes from the lowest rank to the highest, one a line.
void AttributeLines(FrameId frame, Summary* s) {
    struct Pair {
        uint32_t id, rank;
    };
    Pair pairs[ACCOUNT_TEMPLATE_ATTRIBS];
    // The count comes with the data and is held to the size of the array, so that pairs can't be
    // overrun.
    const unsigned count = std::min<unsigned>(s->skills.attribCount, ACCOUNT_TEMPLATE_ATTRIBS);
    for (unsigned i = 0; i < count; ++i)
        pairs[i] = {s->skills.attrib[i], s->skills.attribRank[i]};
    // Sorted from high to low, then walked backwards below: ranks 12, 3, 9 become 12, 9, 3 and are
    // written as 3, 9, 12. Equal ranks keep their stored order in the sort, so they come out in
    // reverse of it.
    std::stable_sort(pairs, pairs + count, [](const Pair& a, const Pair& b) { return a.rank > b.rank; });
    TArray<wchar_t> text;
    // The test lowers i before the body runs, so i goes from count - 1 down to 0, and a count of 0
    // skips the loop.
    for (unsigned i = count; i--;) {
        // False only for the first line written, so line breaks fall between lines and none at the
        // ends.
        if (i + 1 < count)
            TextBufferAppendCoded(&text, TextEncodeLiteral(L"\n"));
        TArray<wchar_t> name;
        TextBufferEncodeId(&name, ConstAttribGetNameText(pairs[i].id < CHAR_ATTRIBS ? pairs[i].id : 0));
        const TextParam params[] = {{TEXT_PARAM_NUM1, pairs[i].rank}, {TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {}};
        TextBufferAppendParams(&text, TEXT_ATTRIBUTE, params);
    }
    const FrameId list = FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_ATTRIBS);
    // With no attributes the old text stays in the control, which is hidden instead.
    if (count)
        CtlTextMlSetCodedText(list, text.Ptr());
    FrameShow(list, count > 0);
    s->attribLines = count;
}

// Shows a child with its text, or hides it when there is none. The multiLine flag must fit the
// class Create gave the child: false for the name, true for the error.
void SetChildText(FrameId frame, unsigned child, const TArray<wchar_t>& coded, bool multiLine) {
    const FrameId text = FrameGetChild(frame, child);
    // The count is tested first, since an empty array has no first element to read.
    if (coded.Count() && coded[0]) {
        if (multiLine)
            CtlTextMlSetCodedText(text, coded.Ptr());
        else
            CtlTextSetCodedText(text, coded.Ptr());
    }
    FrameShow(text, coded.Count() && coded[0]);
}

// Works out everything shown from the Summary: reads a stored template again, picks the heading,
// then fills and shows the children that suit the type. The message handlers change a field and
// then call this.
void Refresh(FrameId frame) {
    Summary* s = Of(frame);
    TArray<wchar_t> shownName, error;
    if (s->templateId && AccountCliTemplateExists(s->templateId)) {
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, AccountCliTemplateGetName(s->templateId)}, {}};
        TextBufferEncodeParams(&shownName, TEXT_PLAIN, params);
        unsigned readError = ACCOUNT_TEMPLATE_SUCCESS;
        const unsigned type = AccountCliTemplateQueryType(s->templateId);
        // Any type other than skill is read as equipment.
        const bool read = type == ACCOUNT_TEMPLATE_TYPE_SKILL
                              ? AccountCliTemplateGetSkills(s->templateId, &s->skills, &readError)
                              : AccountCliTemplateGetEquipment(s->templateId, &s->equipment, &readError);
        if (read) {
            s->type = type;
        } else {
            // Without a type the icons, professions and attributes are hidden, and Height keeps a
            // line for the error.
            s->type = ACCOUNT_TEMPLATE_TYPES;
            TextBufferEncodeId(&error, readError == ACCOUNT_TEMPLATE_ERROR_INVALID_CODE ? TEXT_CODE_INVALID
                                       : readError == ACCOUNT_TEMPLATE_ERROR_FILE      ? TEXT_UNREADABLE
                                                                                       : TEXT_READ_FAILED);
        }
    }
    // The heading is chosen by overwriting: a title beats a name, and a name beats the one from
    // the store.
    if (s->name.Count() && s->name[0])
        shownName = s->name;
    if (s->title.Count() && s->title[0])
        shownName = s->title;
    const bool skills = s->type == ACCOUNT_TEMPLATE_TYPE_SKILL;
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i) {
        const FrameId icon = FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_ICON0 + i);
        // An unknown skill id is sent as 0, and so is every slot when the data is not a skill
        // template, which clears the icons as well as hiding them.
        const uint32_t skill = skills && s->skills.skill[i] < SKILLS ? s->skills.skill[i] : 0;
        FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
        FrameShow(icon, skills);
    }
    FrameShow(FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_PROFESSIONS), skills);
    if (skills) {
        ProfessionsLine(frame, *s);
        AttributeLines(frame, s);
    } else {
        FrameShow(FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_ATTRIBS), false);
        s->attribLines = 0;
    }
    SetChildText(frame, TEMPLATES_SUMMARY_CHILD_NAME, shownName, false);
    SetChildText(frame, TEMPLATES_SUMMARY_CHILD_ERROR, error, true);
    // The rows depend on the type and the number of attribute lines, and both may have changed.
    FrameInvalidateLayout(frame);
}

// All children start hidden, as there is no data yet; Refresh shows them. The icons take
// consecutive codes from ICON0, which Refresh and Layout count on.
void Create(FrameId frame) {
    FrameSetUserData(frame, (uintptr_t) new Summary);
    FrameCreate(frame, FRAME_STYLE_HIDDEN | CTLTEXT_STYLE_ONE_LINE, TEMPLATES_SUMMARY_CHILD_NAME, CtlTextProc, 0);
    FrameCreate(frame, FRAME_STYLE_HIDDEN, TEMPLATES_SUMMARY_CHILD_ERROR, CtlTextMlProc, 0);
    FrameCreate(frame, FRAME_STYLE_HIDDEN, TEMPLATES_SUMMARY_CHILD_PROFESSIONS, CtlTextMlProc, 0);
    FrameCreate(frame, FRAME_STYLE_HIDDEN, TEMPLATES_SUMMARY_CHILD_ATTRIBS, CtlTextMlProc, 0);
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
        FrameCreate(frame, FRAME_STYLE_HIDDEN, TEMPLATES_SUMMARY_CHILD_ICON0 + i, GmCtlSkillImageProc, 0);
    FrameRegisterBroadcast(frame, UI_MSG_ACCOUNT_TEMPLATE_CHANGED);
}

// Must agree with Layout. A skill template with 3 attributes at width 320 takes 20 + 20 + 2 + 60 +
// 2 + 40 = 144, the last being the side of one of eight square icons. Equipment takes the
// heading's 20 alone.
float Height(const Summary& s, float width) {
    float h = LINE;  // the name
    if (s.type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        h += LINE + GAP + s.attribLines * LINE + GAP + width / ACCOUNT_TEMPLATE_SKILLS;
    else if (s.type == ACCOUNT_TEMPLATE_TYPES)
        h += LINE;  // room for the error
    return h;
}

// Goes down from the top edge, with y growing upwards; row lowers top by the height and uses it as
// the row's lower edge.
void Layout(FrameId frame, const FrameMsgLayout& l) {
    const Summary& s = *Of(frame);
    const float w = l.clientWidth;
    float top = l.clientHeight;
    const auto row = [&](unsigned child, float height) {
        top -= height;
        if (const FrameId c = FrameGetChild(frame, child))
            FrameSetRect(c, {0, top}, {w, height});
    };
    row(TEMPLATES_SUMMARY_CHILD_NAME, LINE);
    if (s.type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        row(TEMPLATES_SUMMARY_CHILD_PROFESSIONS, LINE);
        top -= GAP;
        if (s.attribLines)
            row(TEMPLATES_SUMMARY_CHILD_ATTRIBS, s.attribLines * LINE);
        // Both gaps stay when there are no attributes, as in Height.
        top -= GAP;
        const float side = w / ACCOUNT_TEMPLATE_SKILLS;
        top -= side;
        for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
            if (const FrameId icon = FrameGetChild(frame, TEMPLATES_SUMMARY_CHILD_ICON0 + i))
                FrameSetRect(icon, {i * side, top}, {side, side});
    } else {
        // For equipment this row lies below the height asked for, but the error is then empty and
        // its child hidden.
        row(TEMPLATES_SUMMARY_CHILD_ERROR, LINE);
    }
}

}  // namespace

// Lets a parent size itself around the summary before laying it out. The answer reflects the last
// Refresh; a missing frame or one without data gives 0.
float GmTemplatesSummaryHeight(FrameId summary, float width) {
    const Summary* s = summary ? Of(summary) : nullptr;
    return s ? Height(*s, width) : 0;
}

int GmTemplatesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    Summary* s = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(frame); break;
    case FRAME_MSG_DESTROY:
        delete s;
        // Cleared so that a later message finds null and not the deleted Summary; the layout and
        // template-changed cases test for that.
        FrameSetUserData(frame, 0);
        break;
    case FRAME_MSG_LAYOUT:
        if (s)
            Layout(frame, *(const FrameMsgLayout*)p1);
        break;
    // Takes text that is already coded, while the name message below takes a plain string and
    // encodes it. Null clears either one.
    case TEMPLATES_SUMMARY_MSG_TITLE:
        s->title.Clear();
        if (p1)
            TextBufferAppendCoded(&s->title, (const wchar_t*)p1);
        Refresh(frame);
        return 0;
    case TEMPLATES_SUMMARY_MSG_NAME: {
        s->name.Clear();
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, p1 ? (const wchar_t*)p1 : L""}, {}};
        if (p1 && *(const wchar_t*)p1)
            TextBufferEncodeParams(&s->name, TEXT_PLAIN, params);
        Refresh(frame);
        return 0;
    }
    case TEMPLATES_SUMMARY_MSG_AGENT:
        s->target = (AgentId)(uintptr_t)p1;
        Refresh(frame);
        return 0;
    case TEMPLATES_SUMMARY_MSG_EQUIPMENT:
        // The id must go before Refresh, which would otherwise read the stored template over the
        // data just given.
        s->templateId = 0;
        s->equipment = *(const AccountTemplateEquipData*)p1;
        s->type = ACCOUNT_TEMPLATE_TYPE_EQUIP;
        Refresh(frame);
        return 0;
    case TEMPLATES_SUMMARY_MSG_TEMPLATE:
        // The same id again does nothing; a change to the content of that template arrives by the
        // broadcast below.
        if (s->templateId != (unsigned)(uintptr_t)p1) {
            s->templateId = (unsigned)(uintptr_t)p1;
            if (!s->templateId)
                s->type = ACCOUNT_TEMPLATE_TYPES;
            Refresh(frame);
        }
        return 0;
    case TEMPLATES_SUMMARY_MSG_SKILLS:
        s->templateId = 0;
        s->skills = *(const AccountTemplateDataSkill*)p1;
        s->type = ACCOUNT_TEMPLATE_TYPE_SKILL;
        Refresh(frame);
        return 0;
    case UI_MSG_ACCOUNT_TEMPLATE_CHANGED:
        // The broadcast goes to every summary, so one showing given data or another template
        // ignores it.
        if (s && s->templateId && (unsigned)(uintptr_t)p1 == s->templateId)
            Refresh(frame);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
