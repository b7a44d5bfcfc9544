// The effects monitor: its icons by effect code, their order of sort groups,
// the grid they lie in and the placement flags its place on the screen gives.
#include "qm/ui/game/gmeffect.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/ui/game/gmhelpguide.h"

namespace {

const unsigned RELATION_FIRST_CHILD = 1, RELATION_NEXT_CHILD = 5;
// With sibling 0 the child goes behind all the others, which is how Activate places an icon that
// has no later group after it.
const unsigned REORDER_BEFORE = 1;
const unsigned ICON_STYLE = 0x300, ICON_STYLE_COMPACT = 0x1300;
const uint32_t SKILL_TYPE_NO_REPORT = 8;

// One per monitor frame, kept in the frame's parameter from create to destroy. Agent 0 means
// nobody is watched. The depth grows with each icon made or brought forward and is not reset, and
// the placement holds the bits of GmEffectGetPlacement.
struct Monitor {
    FrameId frame;
    AgentId agent;
    float iconSize;
    int depth;
    unsigned placement;
    unsigned styles;
};

// Null before the create message has stored the monitor and after destroy has cleared it, so
// message handlers test the result.
Monitor* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Monitor*)*hdr->param : nullptr;
}

// Child code 0 and codes from GM_EFFECT_UPKEEP_TERM on are no effect icons; the loops over the
// children skip them.
bool IsEffect(unsigned code) {
    return code && code < GM_EFFECT_UPKEEP_TERM;
}

FrameId First(FrameId frame) {
    return FrameGetRelated(frame, RELATION_FIRST_CHILD, 0);
}
FrameId Next(FrameId frame, FrameId child) {
    return FrameGetRelated(frame, RELATION_NEXT_CHILD, child);
}

// Puts an icon at the end of its sort group and brings it to the front. It runs for a new icon and
// again when an icon sends GM_EFFECT_NOTIFY_ACTIVATE.
void Activate(Monitor* m, FrameId child, unsigned code) {
    ASSERT_TEXT(IsEffect(code), "effectCode && effectCode < CTL_EFFECT_UPKEEP_TERM");
    // The group is kept in the icon's user data, where GM_EFFECT_GROUP_NONE marks an icon not yet
    // activated. A skill without a group keeps that mark, so each activation counts as its first
    // and logs the error again.
    unsigned group = (unsigned)FrameGetUserData(child);
    const bool first = group == GM_EFFECT_GROUP_NONE;
    if (first) {
        group = GmEffectGetSortGroup(code);
        if (group == GM_EFFECT_GROUP_NONE) {
            const SkillId skill = code - GM_EFFECT_SKILL_FIRST;
            LogPrintf(LOG_ERROR,
                      "GmEffect::ActivateEffect() ERROR: Skill type %u could not be assigned to a sort group. "
                      "(Skill: %u) \n PLEASE REPORT THIS ERROR IN THE FORUMS!",
                      ConstSkillGetData(skill).type, skill);
        }
        FrameSetUserData(child, group);
    }
    // Finds the first other icon of a higher group. With groups 0, 4, 4, 13, an icon of group 4
    // goes before the 13, behind its equals; 0 means that it belongs at the end.
    FrameId before = 0;
    for (FrameId c = First(m->frame); c; c = Next(m->frame, c))
        if (c != child && IsEffect(FrameGetChildCode(c)) && (unsigned)FrameGetUserData(c) > group) {
            before = c;
            break;
        }
    // An icon already in its place is not moved. If it was activated before, it is left entirely
    // alone, without float message or new depth; a new icon gets both even when it need not move.
    if (Next(m->frame, child) != before) {
        FrameReorder(child, REORDER_BEFORE, before);
        FrameInvalidateLayout(m->frame);
    } else if (!first) {
        return;
    }
    FrameSendMsg(child, GM_EFFECT_ICON_MSG_FLOAT, nullptr, nullptr);
    FrameSetDepthLayer(child, m->depth++);
}

// Makes the icon and hands it to Activate, which sorts it. Callers check first that the code is
// free, as a second icon with the same code would trip the assertion.
FrameId CreateIcon(Monitor* m, unsigned code, FrameProc proc, uintptr_t create) {
    ASSERT_TEXT(!FrameGetChild(m->frame, code), "!FrameGetChild(ThisFrame(), effectCode)");
    const unsigned style = m->styles & GM_EFFECT_STYLE_COMPACT ? ICON_STYLE_COMPACT : ICON_STYLE;
    const FrameId child = FrameCreate(m->frame, style, code, proc, create);
    if (!child)
        return 0;
    FrameSetDepthLayer(child, m->depth++);
    FrameSendMsg(child, GM_EFFECT_ICON_MSG_PLACEMENT, (void*)(uintptr_t)m->placement, nullptr);
    // This mark must be set before Activate runs, which otherwise would take the user data for a
    // group already found.
    FrameSetUserData(child, GM_EFFECT_GROUP_NONE);
    FrameReorder(child, REORDER_BEFORE, 0);
    FrameInvalidateLayout(m->frame);
    Activate(m, child, code);
    return child;
}

// The mission effect has one fixed code, other skills a code of their own, so a skill has at most
// one icon. The buff is sent only to an icon made here; one that exists gets nothing from this
// function.
void AddTargetBuff(Monitor* m, const CharCliTargetBuff& buff) {
    if (buff.skill == GM_EFFECT_SKILL_MISSION) {
        if (!FrameGetChild(m->frame, GM_EFFECT_CODE_MISSION))
            CreateIcon(m, GM_EFFECT_CODE_MISSION, GmEffectMissionProc, m->agent);
    } else if (buff.skill < CHAR_BUFF_ID_LIMIT && !FrameGetChild(m->frame, GM_EFFECT_SKILL_FIRST + buff.skill)) {
        const GmEffectSkillCreate create = {m->agent, buff.skill};
        if (const FrameId icon = CreateIcon(m, GM_EFFECT_SKILL_FIRST + buff.skill, GmEffectSkillProc, (uintptr_t)&create))
            FrameSendMsg(icon, GM_EFFECT_ICON_MSG_ADD_BUFF, (void*)&buff, nullptr);
    }
    // Done whether or not a new icon was made, so a repeated buff is noted as well.
    if (ConstSkillGetData(buff.skill).type != SKILL_TYPE_NO_REPORT)
        HelpGuideNoteSkill(buff.skill);
}

// Keyed by buff id, where AddTargetBuff goes by skill.
void AddUpkeep(Monitor* m, const CharCliSourceBuff& buff) {
    if (buff.buffId >= CHAR_BUFF_ID_LIMIT || FrameGetChild(m->frame, GM_EFFECT_UPKEEP_FIRST + buff.buffId))
        return;
    // The icon gets a pointer to the caller's buff. In Fill that is a local which the next
    // enumeration step overwrites, so the pointer is good only while the icon is being created.
    const CharCliUpkeepAddedNote create = {m->agent, &buff};
    CreateIcon(m, GM_EFFECT_UPKEEP_FIRST + buff.buffId, GmEffectUpkeepProc, (uintptr_t)&create);
}

// The counter and morale icons, made when the agent has a counter or a
// morale that is not neutral; they remove themselves when those go.
void EnsureSpecial(Monitor* m) {
    // The child checks make this fit to call on every counter or morale message: an icon that
    // exists is not made twice.
    if (CharCliAgentGetCounter(m->agent) && !FrameGetChild(m->frame, GM_EFFECT_CODE_COUNTER))
        CreateIcon(m, GM_EFFECT_CODE_COUNTER, GmEffectCounterProc, m->agent);
    if (CharCliAgentGetMorale(m->agent) != CHAR_MORALE_NEUTRAL && !FrameGetChild(m->frame, GM_EFFECT_CODE_MORALE))
        CreateIcon(m, GM_EFFECT_CODE_MORALE, GmEffectMoraleProc, m->agent);
}

void Fill(Monitor* m) {
    // The old icons must go first, since their codes may come up again for the new agent and would
    // then block the new icons.
    FrameDestroyChildren(m->frame);
    FrameInvalidateLayout(m->frame);
    if (!m->agent)
        return;
    unsigned cursor = 0;
    // A monitor shows either the upkeep its agent maintains or the effects on it, never both;
    // OnBroadcast makes the same choice.
    if (m->styles & GM_EFFECT_STYLE_UPKEEP) {
        CharCliSourceBuff buff;
        while (CharCliBuffEnumSource(m->agent, &cursor, &buff))
            AddUpkeep(m, buff);
        return;
    }
    EnsureSpecial(m);
    CharCliTargetBuff buff;
    while (CharCliBuffEnumTarget(m->agent, &cursor, &buff))
        AddTargetBuff(m, buff);
}

// Fills the grid from the corner that the placement gives. A monitor 100 by 40 with icons of 32
// has one row of three; with placement 1 they lie at x 68, 36 and 4, all at y 8.
void Layout(const Monitor* m, float w, float h) {
    const GmEffectGrid g = GmEffectGetGrid(w, h, m->iconSize);
    const float firstX = m->placement & 1 ? w - g.size : 0, stepX = m->placement & 1 ? -g.size : g.size;
    const float firstY = m->placement & 2 ? 0 : h - g.size, stepY = m->placement & 2 ? g.size : -g.size;
    // Main runs along a line and cross from line to line, so rows and columns share one loop; the
    // coordinates are swapped back when the rectangle is set.
    float main = g.horizontal ? firstX : firstY, cross = g.horizontal ? firstY : firstX;
    const float mainStart = main, mainStep = g.horizontal ? stepX : stepY, crossStep = g.horizontal ? stepY : stepX;
    unsigned onLine = 0;
    for (FrameId c = First(m->frame); c; c = Next(m->frame, c)) {
        if (!IsEffect(FrameGetChildCode(c)))
            continue;
        FrameSetRect(c, g.horizontal ? FrameVec2{main, cross} : FrameVec2{cross, main}, {g.size, g.size});
        // Lines wrap only where the grid has more than one. A single line runs on past the edge
        // when it holds more icons than fit.
        if (g.lines > 1 && ++onLine >= g.perLine) {
            onLine = 0;
            main = mainStart;
            cross += crossStep;
        } else {
            main += mainStep;
        }
    }
}

unsigned CountIcons(FrameId frame) {
    unsigned n = 0;
    for (FrameId c = First(frame); c; c = Next(frame, c))
        n += IsEffect(FrameGetChildCode(c));
    return n;
}

void Moved(Monitor* m, const FrameMsgMoved& moved) {
    // The position is relative to the parent, so the centre is mapped to the root before it is
    // compared with the root's size.
    const FrameVec2 centre = FrameMapPoint(FrameGetParent(m->frame),
                                           {moved.position.x + moved.size.x / 2, moved.position.y + moved.size.y / 2}, 0);
    const unsigned placement = GmEffectGetPlacement(centre, FrameGetRootSize(), moved.size);
    if (placement == m->placement)
        return;
    // Stored before the layout is invalidated, because Layout takes its starting corner from it.
    // The icons get the new flags too.
    m->placement = placement;
    for (FrameId c = First(m->frame); c; c = Next(m->frame, c))
        if (IsEffect(FrameGetChildCode(c)))
            FrameSendMsg(c, GM_EFFECT_ICON_MSG_PLACEMENT, (void*)(uintptr_t)placement, nullptr);
    FrameInvalidateLayout(m->frame);
}

void OnBroadcast(Monitor* m, unsigned msg, const void* p1) {
    // Every payload the monitor hears starts with its agent.
    if (!p1 || *(const AgentId*)p1 != m->agent || !m->agent)
        return;
    // The frame is registered for all four messages whatever its style, so the style decides here
    // which of them count.
    const bool upkeep = (m->styles & GM_EFFECT_STYLE_UPKEEP) != 0;
    switch (msg) {
    case UI_MSG_BUFF_ADDED:
        if (!upkeep)
            AddTargetBuff(m, *((const CharCliBuffAddedNote*)p1)->buff);
        break;
    case UI_MSG_AGENT_COUNTER:
    case UI_MSG_AGENT_MORALE:
        if (!upkeep)
            EnsureSpecial(m);
        break;
    case UI_MSG_UPKEEP_ADDED:
        if (upkeep)
            AddUpkeep(m, *((const CharCliUpkeepAddedNote*)p1)->buff);
        break;
    default: break;
    }
}

}  // namespace

// The place in the table is the order on the screen: type 8 gives group 4, type 4 group 5 and type
// 6 group 12. Other types from 1 to 29 share group 13. Groups 0 to 3 belong to
// GmEffectGetSortGroup, so a longer table would run into 13.
unsigned GmEffectGetSkillTypeGroup(uint32_t type) {
    static const uint32_t TYPES[] = {8, 4, 22, 5, 10, 3, 19, 12, 6};
    for (unsigned i = 0; i < sizeof(TYPES) / sizeof(TYPES[0]); ++i)
        if (TYPES[i] == type)
            return 4 + i;
    return type >= 1 && type <= 29 ? 13 : GM_EFFECT_GROUP_NONE;
}

unsigned GmEffectGetSortGroup(unsigned code) {
    ASSERT_TEXT(IsEffect(code), "effectCode && effectCode < CTL_EFFECT_UPKEEP_TERM");
    switch (code) {
    case GM_EFFECT_CODE_MISSION: return 0;
    case GM_EFFECT_CODE_MORALE: return 1;
    case GM_EFFECT_CODE_COUNTER: return 2;
    default: break;
    }
    // Upkeep codes are sorted out before the subtraction below, which holds for skill codes only.
    if (code >= GM_EFFECT_UPKEEP_FIRST)
        return 3;
    const SkillId skill = code - GM_EFFECT_SKILL_FIRST;
    // The skill is checked against the table's size before its data is read.
    return skill < SKILLS ? GmEffectGetSkillTypeGroup(ConstSkillGetData(skill).type) : GM_EFFECT_GROUP_NONE;
}

GmEffectGrid GmEffectGetGrid(float width, float height, float iconSize) {
    float s = std::fmin(std::fmin(width, height), iconSize);
    // Keeps the divisions below away from 0 when the area is empty; written as a negation, it
    // catches NaN as well.
    if (!(s >= 1))
        s = 1;
    const bool horizontal = width >= height;
    // An empty or negative side gives 0, as converting a negative float to unsigned is undefined.
    const unsigned columns = width > 0 ? (unsigned)std::floor(width / s) : 0;
    const unsigned rows = height > 0 ? (unsigned)std::floor(height / s) : 0;
    return {s, horizontal, horizontal ? columns : rows, horizontal ? rows : columns};
}

// The size the icons really need within the given area. For 100 by 70 with icons of 32 the grid is
// 3 by 2; five icons take ceil(5 / 2) = 3 along and 2 across, so 96 by 64. No icons need no space.
FrameVec2 GmEffectMeasure(float width, float height, float iconSize, unsigned icons) {
    const GmEffectGrid g = GmEffectGetGrid(width, height, iconSize);
    float across = 0, along = 0;
    if (icons) {
        // The grid has no line when a side is empty; at least 1 avoids a division by 0.
        const unsigned lines = g.lines ? g.lines : 1;
        across = (float)(lines < icons ? lines : icons) * g.size;
        along = g.perLine <= 1 ? g.size : std::ceil((float)icons / (float)lines) * g.size;
    }
    return g.horizontal ? FrameVec2{along, across} : FrameVec2{across, along};
}

// Bit 1 is the right half, bit 2 the low half and bit 4 a monitor taller than wide. A centre of
// 900, 100 on a root of 1024 by 768 with size 200 by 40 gives 3.
unsigned GmEffectGetPlacement(FrameVec2 centre, FrameVec2 rootSize, FrameVec2 size) {
    return (centre.x >= rootSize.x / 2 ? 1u : 0u) | (centre.y < rootSize.y / 2 ? 2u : 0u) |
           (size.y > size.x ? 4u : 0u);
}

void GmEffectGetTipAnchors(unsigned placement, unsigned* owner, unsigned* tip) {
    // Beside a column, toward the screen's middle; over or under a row, its
    // edge on the icon's outer edge so that it stays on the screen.
    const bool right = placement & 1, low = placement & 2, vertical = placement & 4;
    // For placement 3, a low row on the right, the owner's point is right and top and the tip's
    // right and bottom, so the tip stands on the icon. For placement 5, a column on the right, the
    // tip's right edge meets the icon's left.
    const unsigned outer = right ? FRAME_TIP_RIGHT : FRAME_TIP_LEFT, inner = right ? FRAME_TIP_LEFT : FRAME_TIP_RIGHT;
    *owner = (vertical ? inner : outer) | (low ? FRAME_TIP_TOP : FRAME_TIP_BOTTOM);
    *tip = outer | (vertical ? (low ? FRAME_TIP_TOP : FRAME_TIP_BOTTOM) : (low ? FRAME_TIP_BOTTOM : FRAME_TIP_TOP));
}

int GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Monitor* m = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // Built in place on memory from the heap and given back by ExeHeapFree without a
        // destructor call, so Monitor must keep to plain members.
        m = new (ExeHeapAlloc(sizeof(Monitor), 0, __FILE__, __LINE__))
            Monitor{hdr->frameId, 0, GM_EFFECT_ICON_SIZE, 0, 0, hdr->styles};
        *hdr->param = (uintptr_t)m;
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        for (unsigned msg : {UI_MSG_AGENT_COUNTER, UI_MSG_AGENT_MORALE, UI_MSG_BUFF_ADDED, UI_MSG_UPKEEP_ADDED})
            FrameRegisterBroadcast(hdr->frameId, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (m) {
            ExeHeapFree(m);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Notifications of children that are no effect icons go on to the base procedure.
        if (!m || !n || !IsEffect(n->childId))
            break;
        if (n->notifyId == GM_EFFECT_NOTIFY_ACTIVATE)
            Activate(m, n->frameId, n->childId);
        else if (n->notifyId == GM_EFFECT_NOTIFY_REMOVE) {
            // The remaining icons close up at the next layout, which the following call asks for.
            FrameDestroy(n->frameId);
            FrameInvalidateLayout(m->frame);
        }
        return 0;
    }
    case FRAME_MSG_MOVED:
        if (m)
            Moved(m, *(const FrameMsgMoved*)p1);
        break;
    case FRAME_MSG_LAYOUT:
        if (m)
            Layout(m, ((const FrameMsgLayout*)p1)->clientWidth, ((const FrameMsgLayout*)p1)->clientHeight);
        return 0;
    case FRAME_MSG_MEASURE: {
        // With GM_EFFECT_STYLE_FILL the monitor takes all the space offered; otherwise its size
        // follows the number of icons.
        const FrameMsgMeasure& limit = *(const FrameMsgMeasure*)p1;
        if (!m)
            break;
        *limit.result = hdr->styles & GM_EFFECT_STYLE_FILL
                            ? FrameVec2{limit.innerWidth, limit.innerHeight}
                            : GmEffectMeasure(limit.innerWidth, limit.innerHeight, m->iconSize, CountIcons(m->frame));
        return 0;
    }
    case GM_EFFECT_MSG_SET_AGENT:
        // Setting the same agent again does nothing, which saves the icons from being destroyed
        // and remade.
        if (m && m->agent != (AgentId)(uintptr_t)p1) {
            m->agent = (AgentId)(uintptr_t)p1;
            Fill(m);
        }
        return 0;
    case GM_EFFECT_MSG_SET_ICON_SIZE:
        ASSERT(p1);
        if (m && m->iconSize != *(const float*)p1) {
            m->iconSize = *(const float*)p1;
            // The icon size enters both Layout and GmEffectMeasure, so the layout and the wanted
            // size are both renewed.
            FrameInvalidateLayout(m->frame);
            FrameContentSizeChanged(m->frame);
        }
        return 0;
    default:
        // Messages in this range end here even when OnBroadcast ignores them; lower ones go to the
        // base procedure.
        if (m && hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            OnBroadcast(m, hdr->msgId, p1);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
