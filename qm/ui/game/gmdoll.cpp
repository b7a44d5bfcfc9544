// The equipment doll's object: its composite (its own or one from a handle),
// the equipment of its slots and the messages that drive it.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/gmdollint.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/uicharmodel.h"

namespace {

// Each message is recorded in the GmDoll and then applied to whatever composite is there, so
// equipment, colours and flags outlive a composite that is released. The own composite is built
// late, by the first message that needs one, and BuildComposite replays the recorded team colour
// and slots onto it. While a handle's composite is shown, handleShown keeps the own one from being
// built and leaves most messages as recorded state. ReleaseComposites has to run before a new
// composite is built or taken.
const unsigned OWN_KIND = 6, OWN_KIND_7 = 7;
// The bound is exclusive: item 3802 reaches CompositeSetItem, while 3803 and 0 are dropped with
// the message still reported as handled.
const unsigned LAST_DIRECT_ITEM = 3803;  // ids below it go straight into the composite

// A null handle is skipped and a closed one is nulled, so releasing twice in a row closes nothing
// twice.
void CloseModel(HModel* model) {
    if (*model)
        HandleClose(HandleToRec(*model));
    *model = nullptr;
}

void CloseComposite(HCompositePlayer* composite) {
    if (*composite)
        HandleClose(HandleToRec(*composite));
    *composite = nullptr;
}

// The render list goes with the model because its entries belong to it, and modelReady is cleared
// so that GmDollRender looks for a pending view again once the next model is ready. The zone and
// the lights stay for the doll's whole life.
void ReleaseComposites(GmDoll* d) {
    CloseComposite(&d->compositeBasic);
    CloseComposite(&d->compositePlayer);
    CloseModel(&d->model);
    d->modelReady = false;
    d->renderList.SetCount(0);
}

// The first case that holds wins: the plain flag hides a team colour that is still recorded, a
// cape takes the id along with it, and an id alone comes last. With none of them the composite is
// rebuilt.
void ApplyTeamColor(GmDoll* d) {
    if (!d->compositeBasic)
        return;
    if (d->flags & DOLL_FLAG_PLAIN)
        CompositeRebuild(d->compositeBasic);
    else if (d->hasTeamColor)
        CompositeSetTeamColor(d->compositeBasic, d->teamColor, d->teamColorId);
    else if (d->teamColorId)
        CompositeSetTeamColorId(d->compositeBasic, d->teamColorId);
    else
        CompositeRebuild(d->compositeBasic);
}

void SetSlot(GmDoll* d, unsigned slot, uint32_t item, uint32_t color, bool animate) {
    ASSERT(slot < DOLL_SLOTS);
    // Recorded before the check below, so an item set while there is no composite is put on later
    // by ApplySlots.
    d->items[slot] = item;
    d->colors[slot] = color;
    if (!d->compositeBasic || !d->model)
        return;
    ItemId items[DOLL_SLOTS];
    uint32_t colors[DOLL_SLOTS];
    for (unsigned s = 0; s < DOLL_SLOTS; ++s) {
        // A handle's composite keeps its own armour: only the hands are the doll's.
        const bool keep = !d->handleShown || GmItemEquipMaskHasHands(1u << s);
        // Masked in the local copy alone: the doll still holds the other slots, and they come back
        // when its own composite is built again.
        items[s] = keep ? d->items[s] : 0;
        colors[s] = keep ? d->colors[s] : 0;
    }
    uint32_t flags = animate ? UI_CHAR_MODEL_NO_BLEND : 0;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_4)
        flags |= UI_CHAR_MODEL_HIDE_SLOT_4;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_7)
        flags |= UI_CHAR_MODEL_HIDE_SLOT_7;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_8)
        flags |= UI_CHAR_MODEL_HIDE_SLOT_8;
    // The call takes all nine slots with the changed one named, which is why even a single change
    // fills both arrays.
    UiCharModelSetItemSlot(d->compositeBasic, d->model, items, colors, slot, flags);
}

// Puts the recorded equipment on a composite that has just been built or taken. An item that fails
// validation is erased from the record with its colour, not merely skipped.
void ApplySlots(GmDoll* d) {
    for (unsigned s = 0; s < DOLL_SLOTS; ++s) {
        if (d->items[s] && !ItemCliValidate(d->items[s]))
            d->items[s] = d->colors[s] = 0;
        SetSlot(d, s, d->items[s], d->colors[s], false);
    }
    // Measured after the slots were set. A bounds difference of 80 gives a scale of 72 / 80 = 0.9,
    // and a difference of zero leaves the scale alone rather than dividing by it.
    if (d->model && (d->style & DOLL_STYLE_SCALED)) {
        float a = 0, b = 0, c = 0;
        ModelGetBoundsVector(d->model, d->narrow ? 1 : 0, &a, &b, &c);
        if (b - c != 0)
            ModelSetScale(d->model, 72 / (b - c));
    }
    SetSlot(d, 0, d->items[0], d->colors[0], true);
}

// Callers release first, since the handles are overwritten here. An appearance of 0, none given
// yet, falls back to profession 1.
void BuildComposite(GmDoll* d) {
    ASSERT_TEXT(!d->compositePlayer && !d->compositeBasic, "no composite yet");
    const uint32_t appearance = d->appearance ? d->appearance : CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 1);
    const unsigned kind = d->style & DOLL_STYLE_KIND_7 ? OWN_KIND_7 : OWN_KIND;
    d->compositePlayer = CompositeCreatePlayer(kind, d->style & DOLL_STYLE_PLAYER_FLAG ? 1 : 0, appearance,
                                               {0, 0, 0}, &d->model, nullptr);
    // A second reference to the same composite, closed on its own in ReleaseComposites. The other
    // functions work through compositeBasic, which is also the one a handle fills.
    d->compositeBasic = HandleFromRec<HCompositePlayer>(HandleDuplicate(HandleToRec(d->compositePlayer)));
    ApplyTeamColor(d);
    ApplySlots(d);
}

// The own composite for the messages that need one, unless a handle's is shown.
bool EnsureOwn(GmDoll* d) {
    // False tells the caller to leave the composite alone. The value it has just stored takes
    // effect when ShowHandle goes back to the own composite.
    if (d->handleShown)
        return false;
    if (!d->compositeBasic)
        BuildComposite(d);
    return true;
}

void SetAppearance(GmDoll* d, uint32_t appearance) {
    const uint32_t old = d->appearance;
    d->appearance = appearance;
    if (d->handleShown)
        return;
    if (!d->compositeBasic) {
        BuildComposite(d);
        return;
    }
    // A zero result means the present composite can't carry the new appearance here, so it is
    // replaced, model and all.
    if (!CompositeCompareAppearance(d->compositeBasic, appearance, nullptr)) {
        ReleaseComposites(d);
        BuildComposite(d);
        return;
    }
    // Encoding -1 yields the field's bits, used as a mask: the XOR of the old and new words then
    // tells whether that field changed.
    const uint32_t profession = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, -1);
    const uint32_t size = CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -1);
    if (!((old ^ appearance) & profession) && ((old ^ appearance) & size) && d->model && ModelIsLoaded(d->model)) {
        // Same profession but another body size: the loaded model gets a pass of zero seconds and
        // the current view is framed again at once. The list is emptied on both sides so that
        // nothing of this pass stays in it. With no view framed yet, GmDollSetView returns without
        // doing anything.
        d->renderList.SetCount(0);
        ModelAnimate(d->model, 0, &d->renderList, 4);
        d->renderList.SetCount(0);
        GmDollSetView(d, d->framedPreset, true);
    }
}

// Whatever was shown is released first, the own composite included. A holder lacking either handle
// counts as none: the own composite is then rebuilt if a handle's was shown before, otherwise the
// doll stays empty until a message builds one.
void ShowHandle(GmDoll* d, const GmDollHolder* holder, bool narrow) {
    const bool wasHandle = d->handleShown;
    ReleaseComposites(d);
    if (narrow)
        d->narrow = true;
    const bool given = holder && holder->composite && holder->model;
    // Set before ApplySlots, because SetSlot reads it to decide which slots to pass on.
    d->handleShown = given;
    if (given) {
        d->compositeBasic = HandleFromRec<HCompositePlayer>(HandleDuplicate(HandleToRec(holder->composite)));
        d->model = HandleFromRec<HModel>(HandleDuplicate(HandleToRec(holder->model)));
        ApplySlots(d);
    } else if (wasHandle) {
        BuildComposite(d);
    }
}

void SetFlags(GmDoll* d, uint32_t mask, uint32_t values) {
    // With flags 0x3, mask 0x2 and values 0 the result is 0x1 and the change 0x2, so slot 4 alone
    // is refreshed. Bits of values outside the mask are set too.
    const uint32_t now = (d->flags & ~mask) | values;
    const uint32_t changed = now ^ d->flags;
    if (!changed)
        return;
    // Stored before the refreshes below, which read the flags from the doll.
    d->flags = now;
    if (changed & DOLL_FLAG_PLAIN)
        ApplyTeamColor(d);
    if (changed & DOLL_FLAG_HIDE_SLOT_4)
        SetSlot(d, 4, d->items[4], d->colors[4], false);
    if (changed & DOLL_FLAG_HIDE_SLOT_7)
        SetSlot(d, 7, d->items[7], d->colors[7], false);
    if (changed & DOLL_FLAG_HIDE_SLOT_8)
        SetSlot(d, 8, d->items[8], d->colors[8], false);
}

}  // namespace

GmDoll* GmDollCreate(unsigned style) {
    GmDoll* d = new GmDoll;
    d->style = style;
    d->zone = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    // The lights start black at zero intensity; PlaceLights gives them colour and direction on
    // each drawn frame.
    const uint32_t black = 0;
    for (HGrLight& light : d->lights)
        light = GrLightCreate(d->zone, GR_LIGHT_DIRECTIONAL, &black, 0);
    return d;
}

void GmDollDestroy(GmDoll* doll) {
    if (!doll)
        return;
    // The lights were created in the zone, so they are closed before it.
    for (HGrLight light : doll->lights)
        GrLightClose(light);
    GrLightZoneClose(doll->zone);
    ReleaseComposites(doll);
    delete doll;
}

bool GmDollMessage(GmDoll* d, unsigned msg, const void* param) {
    ASSERT(d);
    // The parameter is a plain value for some messages and a pointer for others, so words may be
    // read only in the cases that take a pointer.
    const uint32_t value = (uint32_t)(uintptr_t)param;
    const uint32_t* words = (const uint32_t*)param;
    switch (msg) {
    case DOLL_MSG_HOLD: d->hold = *(const float*)param; return true;
    case DOLL_MSG_APPEARANCE: SetAppearance(d, value); return true;
    case DOLL_MSG_BACKGROUND:
        ASSERT_TEXT(d->style & DOLL_STYLE_BACKGROUND, "FrameTestStyles(m_frame, DOLL_STYLE_BACKGROUND)");
        return true;
    case DOLL_MSG_PART_MASK:
        // A repeated mask does nothing. A new one also makes sure there is a figure, and a mask of
        // all ones makes GmDollRender draw none.
        if (value != d->partMask) {
            d->partMask = value;
            EnsureOwn(d);
        }
        return true;
    case DOLL_MSG_COMPOSITE:
    case DOLL_MSG_COMPOSITE_NARROW:
        ShowHandle(d, (const GmDollHolder*)param, msg == DOLL_MSG_COMPOSITE_NARROW);
        return true;
    case DOLL_MSG_SLOT:
        if (d->style & DOLL_STYLE_FIXED)
            return true;
        // The range is tested here because SetSlot merely asserts it: slot 9 is logged and the
        // message still counts as handled.
        if (words[1] >= DOLL_SLOTS) {
            LogPrintf(LOG_WARNING, "Doll slot %u out of range", words[1]);
            return true;
        }
        SetSlot(d, words[1], words[0], words[2], true);
        return true;
    case DOLL_MSG_MOUSE:
        d->rotation = words[0] != 0;
        d->zoomPreset = words[2] < DOLL_VIEWS ? words[2] : DOLL_VIEW_NONE;
        return true;
    case DOLL_MSG_OPACITY: {
        float o = *(const float*)param;
        // Clamped before the conversion to a byte: 1.5 becomes 1 and gives 255, 0.5 gives 127.
        o = o < 0 ? 0 : o > 1 ? 1 : o;
        d->opacity = o;
        if (d->model)
            ModelSetOpacity(d->model, (unsigned)(255 * o));
        return true;
    }
    case DOLL_MSG_TEAM_COLOR:
        d->hasTeamColor = param != nullptr;
        // The cape is copied, so the sender's need not outlive the message. Null leaves the old
        // copy in place but hasTeamColor stops its use.
        if (param)
            d->teamColor = *(const GuildCliCape*)param;
        if (EnsureOwn(d))
            ApplyTeamColor(d);
        return true;
    case DOLL_MSG_TEAM_COLOR_ID:
        if (value == d->teamColorId)
            return true;
        d->teamColorId = value;
        if (EnsureOwn(d))
            ApplyTeamColor(d);
        return true;
    case DOLL_MSG_FLAGS: SetFlags(d, words[0], words[1]); return true;
    case DOLL_MSG_VIEW: GmDollSetView(d, words[0] < DOLL_VIEWS ? words[0] : DOLL_VIEW_NONE, words[1] != 0); return true;
    case DOLL_MSG_ITEM:
        // EnsureOwn comes first, so even a refused id gets the composite built. The data word goes
        // before the flag in the call, the reverse of their order in the message.
        if (EnsureOwn(d) && words[0] < LAST_DIRECT_ITEM && words[0])
            CompositeSetItem(d->compositeBasic, words[0], words[2], words[1]);
        return true;
    default: return false;
    }
}

// No reference is added for the caller: the handle holds until the doll releases its model, which
// a change of appearance or a composite message can do.
HModel GmDollGetModel(const GmDoll* doll) {
    return doll->model;
}

HCompositePlayer GmDollGetComposite(const GmDoll* doll) {
    return doll->compositeBasic;
}

HGrLightZone GmDollGetLightZone(const GmDoll* doll) {
    return doll->zone;
}

const TArray<HGrModel>& GmDollGetRenderList(const GmDoll* doll) {
    return doll->renderList;
}

uint32_t GmDollGetSlotItem(const GmDoll* doll, unsigned slot) {
    ASSERT(slot < DOLL_SLOTS);
    return doll->items[slot];
}
