// Player composites: the appearance and items of a character and the model
// that shows them.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/composite/composite.h"

namespace {

// A slot holds one of two kinds of id: a composite id (its type in the high
// bits) that CompositeSetItem placed, or an item of the item client that
// CompositeSetSlotItem put into its equipment slot. Each call keeps to its kind.
enum : uint8_t {
    // Zero, so that a zeroed CompositeItem is an empty slot; clearing and the initial state of
    // m_items depend on it.
    ITEM_NONE = 0,
    ITEM_PART = 1,
    ITEM_EQUIPPED = 2,
};
// Plain data, which lets CompositeCopyItems use memcpy. For equipment, color holds the dye and
// second is 0.
struct CompositeItem {
    uint32_t id, color, second;
    uint8_t kind;
};

class CCompositePlayer : public CHandleObject {
public:
    unsigned m_kind = 0;
    uint32_t m_flags = 0;
    uint32_t m_appearance = 0;
    CompositeItem m_items[COMPOSITE_SLOTS] = {};
    unsigned m_teamColor = 0;
    // Tells a cape that was set from none at all; m_cape is given out only while this is true.
    bool m_hasCape = false;
    GuildCliCape m_cape = {};
};

// A reference of its own, duplicated and closed by CompositeSetControlledPlayer. Find uses it in
// place of a null handle.
HCompositePlayer s_controlled;

// The key is the one the composite's handle was created with, which is what makes the downcast
// valid.
CCompositePlayer* Get(HCompositePlayer composite) {
    CHandleObject* object = HandleGetObject(HandleToRec(composite), HANDLE_KEY_COMPOSITE);
    ASSERT_TEXT(object, "composite");
    return static_cast<CCompositePlayer*>(object);
}

// The composite the call means: its own, or the controlled player's for null.
CCompositePlayer* Find(HCompositePlayer composite) {
    // Null can still come back when there is no controlled player, so callers test the result.
    if (!composite)
        composite = s_controlled;
    return composite ? Get(composite) : nullptr;
}

// The lowest free index wins. The pointer leads into the composite's own array, and the caller
// fills the entry in place.
CompositeItem* FreeSlot(CCompositePlayer* c) {
    for (CompositeItem& item : c->m_items)
        if (item.kind == ITEM_NONE)
            return &item;
    return nullptr;
}

// The slot is a four-bit two's complement number: 0 to 7 stand as they are, while 8 to 15 become
// -8 to -1, so 15 gives -1.
int SignedBodyScale(uint32_t appearance) {
    const int v = (int)CharCliAppearanceDecode(CHAR_APPEARANCE_BODY_SCALE, appearance);
    return v >= 8 ? v - 16 : v;
}

}  // namespace

HCompositePlayer CompositeCreatePlayer(unsigned kind, uint32_t flags, uint32_t appearance, Coord3f position,
                                       HModel* model, float* scale) {
    ASSERT(model);
    CCompositePlayer* c = new CCompositePlayer;
    c->m_kind = kind;
    c->m_flags = flags;
    c->m_appearance = appearance;
    const unsigned race = CharCliAppearanceDecode(CHAR_APPEARANCE_RACE, appearance);
    const unsigned sex = CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, appearance);
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    // Two files for each race, one per sex: race 2 with sex 1 gives 0x3e000 + 2 * 2 + 1 = 0x3e005.
    ArchiveFileIdToPath(COMPOSITE_BODY_FILE_FIRST + race * 2 + sex, path, FILE_PSEUDO_PATH_CHARS);
    *model = ModelCreate(path, position, 0, nullptr);
    // The scale is only reported, not applied to the model here; callers may pass null for it.
    if (scale)
        *scale = CompositeBodyScale(SignedBodyScale(appearance));
    // The composite holds no reference to the model, so the two handles are closed independently.
    return HandleFromRec<HCompositePlayer>(HandleCreate(c, "HCompositePlayer", HANDLE_KEY_COMPOSITE, nullptr, nullptr));
}

unsigned CompositeCompareAppearance(HCompositePlayer composite, uint32_t appearance, float* factor) {
    // Worked out from the offered appearance, so the caller gets a factor even when the composite
    // differs or does not exist.
    if (factor)
        *factor = CompositeBodyScale(SignedBodyScale(appearance));
    const CCompositePlayer* c = Find(composite);
    // The whole packed word must match; a difference in a single slot counts as another
    // appearance.
    return c && c->m_appearance == appearance ? 1 : 0;
}

uint32_t CompositeGetAppearance(HCompositePlayer composite) {
    const CCompositePlayer* c = Find(composite);
    return c ? c->m_appearance : 0;
}

void CompositeSetItem(HCompositePlayer composite, uint32_t id, uint32_t color, uint32_t second) {
    // An id of 0 would read back as an empty slot, since CompositeGetSlotItem judges by the id.
    ASSERT_TEXT(id, "id");
    CCompositePlayer* c = Find(composite);
    if (!c)
        return;
    // All slots are searched for the type before a free one is taken; otherwise a gap in front of
    // the worn part would leave two parts of one type. Equipment is passed over, because the high
    // bits of an item id are not a composite type.
    for (CompositeItem& item : c->m_items) {
        if (item.kind == ITEM_PART && CompositeDataGetType(item.id) == CompositeDataGetType(id)) {
            item = {id, color, second, ITEM_PART};
            return;
        }
    }
    CompositeItem* free = FreeSlot(c);
    if (!free) {
        LogPrintf(LOG_WARNING, "Composite: no free slot for item 0x%x", id);
        return;
    }
    *free = {id, color, second, ITEM_PART};
}

// Equipment belongs in its given slot, whereas a composite part may stand in any slot, so it is
// the part that moves when the two meet.
void CompositeSetSlotItem(HCompositePlayer composite, unsigned slot, uint32_t item, uint32_t dye) {
    ASSERT(slot < COMPOSITE_SLOTS);
    CCompositePlayer* c = Find(composite);
    if (!c)
        return;
    CompositeItem& entry = c->m_items[slot];
    if (entry.kind == ITEM_PART) {
        // Emptying the equipment slot leaves the part standing there; an item
        // moves it to a free slot.
        if (!item)
            return;
        // The part is copied out before the entry is overwritten below. Its own slot still counts
        // as occupied, so the search finds a different one: a part in slot 2 moves to slot 0 if
        // that is empty.
        if (CompositeItem* free = FreeSlot(c))
            *free = entry;
        else
            LogPrintf(LOG_WARNING, "Composite: no free slot for item 0x%x beside slot %u's equipment", entry.id, slot);
    }
    // Replaces earlier equipment outright; an item of 0 writes an empty entry.
    entry = item ? CompositeItem{item, dye, 0, ITEM_EQUIPPED} : CompositeItem{};
}

bool CompositeGetSlotEquipment(HCompositePlayer composite, unsigned slot, uint32_t* item, uint32_t* dye) {
    ASSERT(slot < COMPOSITE_SLOTS);
    const CCompositePlayer* c = Find(composite);
    // A composite part in the slot counts as no equipment, so its id is not mistaken for an
    // item's.
    const CompositeItem entry = c && c->m_items[slot].kind == ITEM_EQUIPPED ? c->m_items[slot] : CompositeItem{};
    *item = entry.id;
    *dye = entry.color;
    return entry.id != 0;
}

void CompositeCopyItems(HCompositePlayer to, HCompositePlayer from) {
    CCompositePlayer* target = Find(to);
    const CCompositePlayer* source = Find(from);
    // Null and a composite's own handle can mean the same object, and memcpy must not be given
    // overlapping memory. Only the slots are copied: appearance, team colour and cape stay as they
    // were.
    if (target && source && target != source)
        memcpy(target->m_items, source->m_items, sizeof(target->m_items));
}

void CompositeClearSlots(HCompositePlayer composite) {
    if (CCompositePlayer* c = Find(composite)) {
        // Empties the slots of both kinds, unlike CompositeSetSlotItem with item 0, which leaves a
        // part standing.
        for (CompositeItem& item : c->m_items)
            item = {};
    }
}

bool CompositeGetSlotItem(HCompositePlayer composite, unsigned slot, uint32_t* id, uint32_t* color,
                          uint32_t* second) {
    ASSERT(slot < COMPOSITE_SLOTS);
    // Reports either kind without saying which; CompositeGetSlotEquipment is the call that tells
    // equipment apart.
    const CCompositePlayer* c = Find(composite);
    const CompositeItem item = c ? c->m_items[slot] : CompositeItem{};
    *id = item.id;
    *color = item.color;
    *second = item.second;
    return item.id != 0;
}

HCompositePlayer CompositeCreateForAgent(AgentId agent, uint32_t classOrMode, Coord3f position, HModel* model,
                                         float* scale) {
    (void)agent;
    // Builds through the player path with kind and flags 0; the agent plays no part in the result.
    return CompositeCreatePlayer(0, 0, CharCliClassGetData(classOrMode).appearance, position, model, scale);
}

void CompositeApplyCharacterData(HCompositePlayer composite, AgentId agent) {
    CCompositePlayer* c = Find(composite);
    if (!c)
        return;
    // Without a summary for the agent the earlier appearance stays. Only the stored word changes,
    // and the model already created is not touched.
    if (const CharCliAppearanceSummary* summary = CharCliAgentGetAppearance(agent))
        c->m_appearance = summary->appearance;
}

// Resets the team colour and cape only; appearance and slots are kept.
void CompositeRebuild(HCompositePlayer composite) {
    if (CCompositePlayer* c = Find(composite)) {
        c->m_teamColor = 0;
        c->m_hasCape = false;
        c->m_cape = {};
    }
}

void CompositeSetTeamColor(HCompositePlayer composite, const GuildCliCape& cape, unsigned teamColor) {
    if (CCompositePlayer* c = Find(composite)) {
        c->m_hasCape = true;
        c->m_cape = cape;
        c->m_teamColor = teamColor;
    }
}

// Changes the colour alone: a cape set earlier stays until CompositeRebuild.
void CompositeSetTeamColorId(HCompositePlayer composite, unsigned teamColor) {
    if (CCompositePlayer* c = Find(composite))
        c->m_teamColor = teamColor;
}

unsigned CompositeGetTeamColor(HCompositePlayer composite, GuildCliCape* cape) {
    const CCompositePlayer* c = Find(composite);
    if (cape)
        *cape = c && c->m_hasCape ? c->m_cape : GuildCliCape{};
    return c ? c->m_teamColor : 0;
}

void CompositeSetControlledPlayer(HCompositePlayer composite) {
    const HCompositePlayer old = s_controlled;
    // The new reference is taken before the old one is closed. If the same composite is set again,
    // closing first could release its last reference and destroy it.
    s_controlled = composite ? HandleFromRec<HCompositePlayer>(HandleDuplicate(HandleToRec(composite))) : nullptr;
    HandleCloseSafe(HandleToRec(old));
}

// Hands out the stored handle without adding a reference, so a caller that keeps it past the next
// change must duplicate it.
HCompositePlayer CompositeGetControlledPlayer() {
    return s_controlled;
}

void CompositeUpdatePending(float /*seconds*/) {}

void CompositeShutdown() {
    // Gives up the reference held here; a composite that others still hold lives on.
    CompositeSetControlledPlayer(nullptr);
}
