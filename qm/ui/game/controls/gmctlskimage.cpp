// The skill icon control: its record, the icon's drawing, the overlay
// children its messages make and remove, and the icon cache's holders.
#include "qm/ui/game/controls/gmctlskimage.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/ui.h"

namespace {

// The icon, then the frame cell over it in a layer of its own (a layer's
// models are batched by texture, not drawn in the order they were added).
const unsigned ICON_LAYER = 5, CELL_LAYER = 8;
// Both layers go stale together, since the skill decides the frame cell as well as the icon.
const unsigned ICON_LAYERS = 1u << ICON_LAYER | 1u << CELL_LAYER;
const unsigned FRAMES_ART = 265556, EMPTY_ART = 265559;
const Coord2u FRAMES_ART_DIMS = {256, 256};
const unsigned CELL = 56;
// Pixel offsets of the cells in the frames art, indexed by GmCtlSkillImageFrameCell. They stand in
// pairs, the plain frame at the even index and the elite one after it, so the order must match the
// numbers returned there.
const unsigned CELLS[12][2] = {{0, 56},  {56, 56}, {112, 56}, {168, 56},  {0, 112},   {56, 112},
                               {112, 0}, {168, 0}, {0, 0},    {56, 0},    {112, 112}, {168, 112}};
const uint32_t SKILL_TYPE_A = 4, SKILL_TYPE_B = 6, SKILL_TYPE_C = 8, PROFESSION_TEN = 10;
const unsigned OVERLAY_STYLE = FRAME_STYLE_FILL, KEY_STYLE = FRAME_STYLE_SIZE_NOTIFY;
const unsigned TRIM_TO = 100;
const uint32_t DESATURATED_VEIL = 0x80404040;

// Each overlay's depth layer among the control's children.
struct OverlayRow {
    // Serves as the child's id under the control and is also handed to the child's procedure at
    // creation.
    unsigned code;
    int depth;
};
// Every overlay code needs a row here, or DepthOf asserts when the child is made. The depths are
// all different, so no two overlays share a layer.
const OverlayRow OVERLAYS[] = {
    {GM_SKILL_OVERLAY_TOGGLED_OFF, 8}, {GM_SKILL_OVERLAY_ADRENALINE, 3}, {GM_SKILL_OVERLAY_FLASH, 14},
    {GM_SKILL_OVERLAY_DISALLOWED, 11}, {GM_SKILL_OVERLAY_MARK, 12},      {GM_SKILL_OVERLAY_KEY, 10},
    {GM_SKILL_OVERLAY_HOVER, 13},      {GM_SKILL_OVERLAY_PENDING, 6},    {GM_SKILL_OVERLAY_ACTIVE, 9},
    {GM_SKILL_OVERLAY_READY, 7},       {GM_SKILL_OVERLAY_RECHARGE, 4},   {GM_SKILL_OVERLAY_DROP, 5},
    {GM_SKILL_OVERLAY_BADGES, 1},
};
// What changes a requirement: the target's status and state, the selection,
// the agent's weapon.
const unsigned REQUIREMENT_NOTIFICATIONS[] = {AV_MSG_CHAR_STATUS, AV_MSG_CHAR_TAG, AV_MSG_SELECTION_CHANGED,
                                              UI_MSG_ITEM_EQUIPPED, UI_MSG_ITEM_UNEQUIPPED};

// One control's state, allocated on FRAME_MSG_CREATE, reached through the frame's param and freed
// on FRAME_MSG_DESTROY. Which overlays exist is not recorded here: the child frames themselves are
// that state.
struct SkillImage {
    FrameId frame;
    bool desaturated;
    SkillId skill;
    // Nonzero exactly while this control holds a reference on that file in s_cache; every change
    // must release the old one and add the new one.
    uint32_t iconFileId;
    bool readyEnabled;
    AgentId agent;
    // The styles at creation, used for the requirement check; Build takes the current ones from
    // the message header.
    unsigned styles;
};

// Exists while s_cacheReferences is above zero. The control's class holds one reference from its
// init to its exit, and other users add their own.
CGmCtlTextureCache* s_cache;
unsigned s_cacheReferences;
// Stays null when the class is initialized without a device, in which case Build leaves the veil
// out.
HGrTexture s_desaturatedVeil;

// Null before creation and after destruction, so message handlers must test the result.
SkillImage* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (SkillImage*)*hdr->param : nullptr;
}

int DepthOf(unsigned code) {
    for (const OverlayRow& row : OVERLAYS)
        if (row.code == code)
            return row.depth;
    ASSERT(!"an overlay's code");
    return 0;
}

FrameId Overlay(FrameId frame, unsigned code) {
    return FrameGetChild(frame, code);
}

// Returns the existing child if there is one, so repeated requests neither stack overlays nor
// restart them.
FrameId MakeOverlay(FrameId frame, unsigned code) {
    if (const FrameId child = Overlay(frame, code))
        return child;
    const FrameId child = FrameCreate(frame, code == GM_SKILL_OVERLAY_KEY ? KEY_STYLE : OVERLAY_STYLE, code,
                                      code == GM_SKILL_OVERLAY_FLASH    ? GmCtlSkillCaptureProc
                                      : code == GM_SKILL_OVERLAY_BADGES ? GmCtlSkillBadgeProc
                                                                        : GmCtlSkillImageEffectProc,
                                      code);
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    FrameSetDepthLayer(child, DepthOf(code));
    return child;
}

void DropOverlay(FrameId frame, unsigned code) {
    if (const FrameId child = Overlay(frame, code))
        FrameDestroy(child);
}

// Toggles an overlay; true when it exists afterwards.
bool Toggle(FrameId frame, unsigned code, bool on) {
    if (on)
        MakeOverlay(frame, code);
    else
        DropOverlay(frame, code);
    return on;
}

// Settles which of the competing overlays may be seen. Call it after anything that adds or removes
// the disallowed, recharge, pending, adrenaline or badge child, or changes readyEnabled. The first
// four are only shown or hidden here, while the ready overlay is made and destroyed.
void UpdateOverlays(const SkillImage* s) {
    const FrameId f = s->frame;
    GmCtlSkillOverlays present = {Overlay(f, GM_SKILL_OVERLAY_DISALLOWED) != 0,
                                  Overlay(f, GM_SKILL_OVERLAY_RECHARGE) != 0,
                                  Overlay(f, GM_SKILL_OVERLAY_PENDING) != 0,
                                  Overlay(f, GM_SKILL_OVERLAY_ADRENALINE) != 0,
                                  false,
                                  s->readyEnabled};
    // The badge child answers whether a requirement fails, so it must be asked before the decision
    // below. Without badges, failed stays false.
    if (const FrameId badges = Overlay(f, GM_SKILL_OVERLAY_BADGES))
        FrameSendMsg(badges, 70, nullptr, &present.failed);
    const GmCtlSkillOverlaysShown shown = GmCtlSkillImageOverlays(present);
    if (present.recharge)
        FrameShow(Overlay(f, GM_SKILL_OVERLAY_RECHARGE), shown.recharge);
    if (present.pending)
        FrameShow(Overlay(f, GM_SKILL_OVERLAY_PENDING), shown.pending);
    if (present.adrenaline)
        FrameShow(Overlay(f, GM_SKILL_OVERLAY_ADRENALINE), shown.adrenaline);
    Toggle(f, GM_SKILL_OVERLAY_READY, shown.ready);
}

// Gathers what the requirement check needs to know about the agent, its target and its weapon.
// Whatever cannot be learned keeps its zero, apart from the weapon type, which has its own
// default.
GmCtlSkillFacts Facts(const SkillImage* s) {
    GmCtlSkillFacts f = {};
    f.agent = s->agent != 0;
    f.controlled = f.agent && s->agent == CharCliAgentGetControlled();
    f.observing = MissionCliIsObserver();
    const AgentId target = AvSelectGetEffective();
    // The assignment is meant: target becomes true for any valid selection, while the three facts
    // below are read only when it is a character.
    if ((f.target = target && AvValidate(target)) && AvGetType(target) == AV_TYPE_CHAR) {
        // The relation stands for the target's visual state, which the views do not keep apart.
        f.targetVisual = AvCharGetAllegiance(target);
        f.targetSecondary = AvCharGetSecondaryState(target);
        f.targetFlags = AvCharGetFlags(target);
    }
    // The client keeps the player's equipment only.
    f.equipmentKnown = f.agent && s->agent == ItemCliGetPlayerAgentId();
    // One past the real item types stands for no known weapon. It remains when the agent is not
    // the player or when equipment slot 0 holds no valid item.
    f.weaponItemType = ITEM_TYPES;
    if (f.equipmentKnown)
        if (const ItemId item = ItemCliGetEquippedItem(0); item && ItemCliValidate(item))
            f.weaponItemType = ItemCliGetData(item).type;
    return f;
}

// Makes, feeds or removes the badge child. With no combo provided or needed and no weapon required
// there is nothing to badge, so the child goes; the other overlays are settled again only if it
// was there, because its failed answer may have been holding back the ready overlay.
void UpdateRequirements(const SkillImage* s) {
    const GmCtlSkillRequirements r =
        GmCtlSkillImageRequirements(s->skill ? &ConstSkillGetData(s->skill) : nullptr, Facts(s),
                                    (s->styles & GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS) != 0);
    if (r.provided == GM_SKILL_COMBO_NONE && r.comboLink == GM_SKILL_COMBO_NONE && r.weaponType == GM_SKILL_WEAPON_NONE) {
        if (Overlay(s->frame, GM_SKILL_OVERLAY_BADGES)) {
            DropOverlay(s->frame, GM_SKILL_OVERLAY_BADGES);
            UpdateOverlays(s);
        }
        return;
    }
    bool changed = false;
    // The child reports through the last argument whether its answer changed, which spares
    // UpdateOverlays on the many notifications that alter nothing.
    FrameSendMsg(MakeOverlay(s->frame, GM_SKILL_OVERLAY_BADGES), 71, const_cast<GmCtlSkillRequirements*>(&r), &changed);
    if (changed)
        UpdateOverlays(s);
}

// A notification that may change a requirement.
void Notified(const SkillImage* s, unsigned msg, const void* p1) {
    // The payload's size is checked before its words are read, so a shorter broadcast is ignored.
    const unsigned bytes = FrameGetBroadcastBytes();
    const uint32_t* w = (const uint32_t*)p1;
    switch (msg) {
    case AV_MSG_CHAR_STATUS:
        // Only the status of the currently selected target can change the outcome.
        if (w && bytes >= 4 && w[0] == AvSelectGetEffective())
            UpdateRequirements(s);
        return;
    case AV_MSG_CHAR_TAG:
    case AV_MSG_SELECTION_CHANGED: UpdateRequirements(s); return;
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_UNEQUIPPED:
        // Word 0 is the agent and word 2 the slot. Only slot 0 counts, the same slot Facts reads
        // the weapon from, and 12 bytes are needed to reach word 2.
        if (s->agent && w && bytes >= 12 && w[0] == s->agent && w[2] == 0)
            UpdateRequirements(s);
        return;
    default: return;
    }
}

// Setting the same skill again does nothing. Otherwise the icon's cache reference moves to the new
// file, and the requirements come last because they read the new s->skill. Skill 0 leaves no icon
// file, so Build draws the empty art.
void SetSkill(SkillImage* s, SkillId skill) {
    ASSERT_TEXT(skill < SKILLS, "skillId < SKILLS");
    if (skill == s->skill)
        return;
    s->skill = skill;
    FrameInvalidateLayers(s->frame, ICON_LAYERS);
    if (s->iconFileId)
        s_cache->Release(s->iconFileId);
    s->iconFileId = skill ? UiGetSkillIcon(skill) : 0;
    if (s->iconFileId)
        s_cache->AddRef(s->iconFileId, nullptr);
    UpdateRequirements(s);
}

// Refills only the layers the message marks as invalid; adding to a layer that is still valid
// would put its content there twice.
void Build(const SkillImage* s, unsigned styles, const FrameMsgBuildContent& build) {
    const FrameRect& r = build.frame;
    if (build.invalidLayers & 1u << CELL_LAYER) {
        const unsigned* cell = CELLS[GmCtlSkillImageFrameCell(s->skill, styles)];
        FrameAddArtFile(s->frame, r, UiArtPath(FRAMES_ART).path, FRAMES_ART_DIMS,
                        {{cell[0], cell[1]}, {CELL, CELL}, GR_TEXOP_BLEND_ALPHA, 0}, CELL_LAYER);
    }
    if (!(build.invalidLayers & 1u << ICON_LAYER))
        return;
    // The icon leaves out a 4-pixel border of its 64 pixels.
    const float inset = 1.0f / 16;
    // The cache may have no texture to give even for a known file; the empty art then stands in. A
    // texture it does give is closed after use.
    HGrTexture icon = s->iconFileId ? s_cache->Get(s->iconFileId) : nullptr;
    if (icon) {
        FrameAddTexture(s->frame, r, icon, {inset, inset}, {1 - 2 * inset, 1 - 2 * inset}, ICON_LAYER);
        HandleCloseSafe(HandleToRec(icon));
    } else {
        FrameAddArtFile(s->frame, r, UiArtPath(EMPTY_ART).path, {64, 64},
                        {{4, 4}, {CELL, CELL}, GR_TEXOP_BLEND_ALPHA, 0}, ICON_LAYER);
    }
    if (s->desaturated && s_desaturatedVeil)
        FrameAddTexture(s->frame, r, s_desaturatedVeil, {0, 0}, {1, 1}, ICON_LAYER);
}

void Layout(FrameId frame, const FrameMsgLayout& layout) {
    const FrameId key = Overlay(frame, GM_SKILL_OVERLAY_KEY);
    if (!key)
        return;
    // Only the key label is placed by hand, against the right edge: a label 14 wide in a client 56
    // wide stands at x = 42. The other overlays have the fill style.
    const FrameVec2 size = FrameMeasure(key, {layout.clientWidth, layout.clientHeight});
    FrameSetRect(key, {layout.clientWidth - size.x, 0}, size);
}

// A null time, or one with nothing remaining, removes the overlay. The test is written as a
// negated comparison so that a NaN also counts as nothing remaining.
void SetTime(SkillImage* s, unsigned code, const GmCtlSkillImageTime* time) {
    if (!time || !(time->remaining > 0)) {
        DropOverlay(s->frame, code);
        UpdateOverlays(s);
        return;
    }
    const bool made = !Overlay(s->frame, code);
    const FrameId child = MakeOverlay(s->frame, code);
    // Visibility depends on the overlay's presence and not on its time, so it is settled only when
    // the child is new.
    if (made)
        UpdateOverlays(s);
    FrameSendMsg(child, 70, const_cast<GmCtlSkillImageTime*>(time), nullptr);
}

// Shows the fill only while adrenaline is short: 30 of 100 sends 0.3. Null counts as 0 of 0, which
// already meets the requirement, so the fill is removed and the division is never reached with
// both at zero.
void SetAdrenaline(SkillImage* s, const GmCtlSkillImageAdrenaline* value) {
    const GmCtlSkillImageAdrenaline v = value ? *value : GmCtlSkillImageAdrenaline{0, 0};
    if (v.current >= v.required) {
        DropOverlay(s->frame, GM_SKILL_OVERLAY_ADRENALINE);
        UpdateOverlays(s);
        return;
    }
    const bool made = !Overlay(s->frame, GM_SKILL_OVERLAY_ADRENALINE);
    const FrameId fill = MakeOverlay(s->frame, GM_SKILL_OVERLAY_ADRENALINE);
    if (made)
        UpdateOverlays(s);
    float fraction = (float)v.current / (float)v.required;
    FrameSendMsg(fill, 70, &fraction, nullptr);
}

int Message(SkillImage* s, unsigned msg, void* p1, void* p2) {
    const FrameId f = s->frame;
    // Read by the on/off messages only; for others p1 is a pointer, an id or a key.
    const bool on = (uintptr_t)p1 != 0;
    switch (msg) {
    case GM_CTL_SKILL_IMAGE_MSG_FLASH: MakeOverlay(f, GM_SKILL_OVERLAY_FLASH); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_GET_ICON_MODEL: {
        ASSERT(p2);
        GmCtlSkillImageModel* out = (GmCtlSkillImageModel*)p2;
        *out = {nullptr, {0, 0, 1, 1}};
        return 0;
    }
    case GM_CTL_SKILL_IMAGE_MSG_SET_AGENT:
        if (s->agent != (AgentId)(uintptr_t)p1) {
            s->agent = (AgentId)(uintptr_t)p1;
            UpdateRequirements(s);
        }
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE: SetAdrenaline(s, (const GmCtlSkillImageAdrenaline*)p1); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER:
        ASSERT(p1);
        // The timer goes to a fill that already exists and never creates one.
        if (const FrameId fill = Overlay(f, GM_SKILL_OVERLAY_ADRENALINE))
            FrameSendMsg(fill, 71, p1, nullptr);
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_TOGGLED_OFF: Toggle(f, GM_SKILL_OVERLAY_TOGGLED_OFF, on); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED:
        if (s->desaturated != on) {
            s->desaturated = on;
            FrameInvalidateLayers(f, ICON_LAYERS);
        }
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVATION: return 0;  // the activation bar is the warm-up window's
    // Disallowed and pending take part in GmCtlSkillImageOverlays, so their toggles must be
    // followed by UpdateOverlays. Toggled-off, mark, hover, active and drop do not, and only come
    // and go.
    case GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED:
        Toggle(f, GM_SKILL_OVERLAY_DISALLOWED, on);
        UpdateOverlays(s);
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_MARK: Toggle(f, GM_SKILL_OVERLAY_MARK, on); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_KEY: {
        const unsigned key = (unsigned)(uintptr_t)p1;
        ASSERT(key <= GM_CTL_SKILL_IMAGE_KEY_NONE);
        if (key == GM_CTL_SKILL_IMAGE_KEY_NONE) {
            DropOverlay(f, GM_SKILL_OVERLAY_KEY);
            return 0;
        }
        FrameSendMsg(MakeOverlay(f, GM_SKILL_OVERLAY_KEY), 70, p1, nullptr);
        // A different key can change the label's measured size, and Layout has to put it against
        // the right edge again.
        FrameInvalidateLayout(f);
        return 0;
    }
    case GM_CTL_SKILL_IMAGE_MSG_SET_HOVER_HIGHLIGHT: Toggle(f, GM_SKILL_OVERLAY_HOVER, on); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_PENDING:
        Toggle(f, GM_SKILL_OVERLAY_PENDING, on);
        UpdateOverlays(s);
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVE: Toggle(f, GM_SKILL_OVERLAY_ACTIVE, on); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE: SetTime(s, GM_SKILL_OVERLAY_RECHARGE, (const GmCtlSkillImageTime*)p1); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT: Toggle(f, GM_SKILL_OVERLAY_DROP, on); return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED:
        if (s->readyEnabled != on) {
            s->readyEnabled = on;
            UpdateOverlays(s);
        }
        return 0;
    case GM_CTL_SKILL_IMAGE_MSG_SET_SKILL: SetSkill(s, (SkillId)(uintptr_t)p1); return 0;
    default: return 0;
    }
}

}  // namespace

// Returns an index into CELLS: an even base for the kind of frame, plus 1 for an elite skill. An
// elite SKILL_TYPE_A skill with the type-frame style gives 4 + 1 = 5, the cell at (56, 112).
// Without a skill it is the plain cell 8.
unsigned GmCtlSkillImageFrameCell(SkillId skill, unsigned styles) {
    if (!skill)
        return 8;
    const ConstSkill& record = ConstSkillGetData(skill);
    const unsigned elite = (record.flags & SKILLFLAG_ELITE) ? 1 : 0;
    if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
        return 8 + elite;
    switch (record.type) {
    case SKILL_TYPE_A: return 4 + elite;
    case SKILL_TYPE_B: return (record.profession == PROFESSION_TEN ? 10 : 2) + elite;
    case SKILL_TYPE_C: return 0 + elite;
    default: return 6 + elite;
    }
}

// Splits the types as GmCtlSkillImageFrameCell does, so frame and colour agree; a new type needs a
// case in both. Elite makes no difference here.
uint32_t GmCtlSkillImageTypeColour(SkillId skill, unsigned styles) {
    if (!skill)
        return 0xFFFFFFFF;
    if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
        return 0xFFC3C1BB;
    const ConstSkill& record = ConstSkillGetData(skill);
    switch (record.type) {
    case SKILL_TYPE_A: return 0xFFE93DB5;
    case SKILL_TYPE_B: return record.profession == PROFESSION_TEN ? 0xFFBE9F49 : 0xFFA8D438;
    case SKILL_TYPE_C: return 0xFFDFB13E;
    default: return 0xFF4E9C49;
    }
}

// Maps three runs of keys onto image indices: 49 to 57 and 96 to 104 both give 0 to 8, 48 and 95
// give 9, and 32 to 43 give 10 to 21. So 50 and 97 share image 1, and 35 gives 13.
unsigned GmCtlSkillImageKeyImage(unsigned key) {
    if (key >= 49 && key <= 57)
        return key - 49;
    if (key >= 96 && key <= 104)
        return key - 96;
    if (key == 48 || key == 95)
        return 9;
    if (key >= 32 && key <= 43)
        return key - 32 + 10;
    return GM_SKILL_KEY_IMAGE_NONE;
}

// The order of the tests is the precedence: disallowed, then recharge, then pending. With
// recharge, pending and adrenaline present, recharge shows and sets 8, pending is hidden,
// adrenaline still shows, and ready stays off because flags is 9.
GmCtlSkillOverlaysShown GmCtlSkillImageOverlays(const GmCtlSkillOverlays& present) {
    GmCtlSkillOverlaysShown shown = {};
    unsigned flags = 0;
    if (present.disallowed)
        flags = 2;
    // The assignment inside the condition records whether the overlay shows, and its bit is set
    // only if it does. Pending works the same way.
    if (present.recharge && (shown.recharge = flags == 0))
        flags = 8;
    if (present.pending && (shown.pending = flags == 0))
        flags = 4;
    if (present.adrenaline) {
        // Recharge's bit is masked out because adrenaline may show together with it, but not with
        // disallowed or pending.
        shown.adrenaline = (flags & ~8u) == 0;
        if (shown.adrenaline)
            flags |= 1;
    }
    // A failed requirement hides none of the overlays above; it only keeps ready from showing.
    if (present.failed)
        flags |= 0x10;
    shown.ready = present.readyEnabled && flags == 0;
    return shown;
}

int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        SkillImageCacheAddRef();
        if (FrameIsInitialized())
            s_desaturatedVeil = GrTextureCreateSolid(DESATURATED_VEIL);
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_desaturatedVeil));
        s_desaturatedVeil = nullptr;
        SkillImageCacheRelease();
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // ExeHeapFree runs no destructor, so SkillImage must keep to members that need none. The
        // empty braces zero it, which means no skill, no icon and no agent.
        SkillImage* s = new (ExeHeapAlloc(sizeof(SkillImage), 0, __FILE__, __LINE__)) SkillImage{};
        s->frame = hdr->frameId;
        s->styles = hdr->styles;
        *hdr->param = (uintptr_t)s;
        UpdateRequirements(s);
        // Without the warning style the control hears none of these broadcasts, and its badges are
        // refreshed only by its own skill and agent messages.
        if (s->styles & GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS)
            for (unsigned msg : REQUIREMENT_NOTIFICATIONS)
                FrameRegisterBroadcast(s->frame, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (SkillImage* s = Get(hdr)) {
            // The reference must go back before the record is freed, and the cache must still
            // exist at this point.
            if (s->iconFileId)
                s_cache->Release(s->iconFileId);
            ExeHeapFree(s);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_BUILD_CONTENT:
        if (const SkillImage* s = Get(hdr))
            Build(s, hdr->styles, *(const FrameMsgBuildContent*)p1);
        return 0;
    case FRAME_MSG_LAYOUT: Layout(hdr->frameId, *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // The recharge overlay reports its end this way. Removing it frees the place it held, so
        // the overlays are settled again and pending or ready may appear.
        if (notify->childId == GM_SKILL_OVERLAY_RECHARGE && notify->notifyId == FRAME_NOTIFY_EX) {
            FrameDestroy(notify->frameId);
            if (const SkillImage* s = Get(hdr))
                UpdateOverlays(s);
            return 0;
        }
        break;
    }
    default:
        // Relies on FLASH having the lowest and SET_SKILL the highest id of the control's
        // messages; one numbered outside them would not reach Message.
        if (hdr->msgId >= GM_CTL_SKILL_IMAGE_MSG_FLASH && hdr->msgId <= GM_CTL_SKILL_IMAGE_MSG_SET_SKILL)
            if (SkillImage* s = Get(hdr))
                return Message(s, hdr->msgId, p1, p2);
        if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST)
            if (const SkillImage* s = Get(hdr)) {
                Notified(s, hdr->msgId, p1);
                return 0;
            }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The first reference creates the cache and later ones only count. Each call needs one matching
// SkillImageCacheRelease, the last of which deletes the cache.
void SkillImageCacheAddRef() {
    if (!s_cacheReferences++) {
        ASSERT(!s_cache);
        s_cache = new CGmCtlTextureCache;
    }
}

void SkillImageCacheRelease() {
    ASSERT(s_cacheReferences);
    if (!--s_cacheReferences) {
        delete s_cache;
        s_cache = nullptr;
    }
}

void SkillImageCacheTrim() {
    if (s_cache)
        s_cache->Trim(TRIM_TO);
}

unsigned SkillImageCacheCount() {
    return s_cache ? s_cache->Count() : 0;
}

// Needs a live cache, so the caller must come after the first SkillImageCacheAddRef. A null list
// is accepted only with a count of 0.
void SkillImagePreloadIcons(unsigned count, const uint32_t fileIds[]) {
    ASSERT_TEXT(s_cache, "Controls::SkillImage::s_iconTextureCache");
    ASSERT(fileIds || !count);
    for (unsigned i = 0; i < count; ++i)
        s_cache->Preload(fileIds[i]);
}

// Null while nobody holds a reference; the pointer is good only as long as one is held.
CGmCtlTextureCache* SkillImageCache() {
    return s_cache;
}
