// Dressing a character composite, its weapon stance and the characters' light.
#include "qm/ui/uicharmodel.h"

#include "base/os/win32/core/ederror.h"

namespace {

// The stances each weapon type tries, left to right.
struct StanceRow {
    unsigned itemTypes[4];  // 0 ends the list
    // The seven letters and their terminating zero both have to fit. UiCharModelPlayStance walks
    // the whole array, so the zero is tried too; it matches no letter and yields PLAIN_STANCE_SEQ
    // as the last resort.
    char order[UI_CHAR_MODEL_STANCES];
};
const StanceRow STANCES[] = {
    {{1, 2, 12, 27}, "wstuhcr"}, {{5}, "bswuhcr"},  {{6}, "phbuscr"},  {{15}, "hbwsucr"},
    {{22}, "rswcubh"},           {{24}, "stuhbcr"}, {{26}, "crswuhb"}, {{28}, "tsrcubh"},
    {{32}, "dswtuhc"},           {{35}, "yhcwsur"}, {{36}, "atrswch"},
};
const char NO_WEAPON_ORDER[UI_CHAR_MODEL_STANCES] = "usthbcr";

struct StanceSeq {
    char letter;
    uint32_t seqId;
};
const StanceSeq STANCE_SEQS[] = {
    {'a', 0x8985FC25}, {'b', 0x8985FC26}, {'c', 0x8985FC27}, {'d', 0x8985FC28}, {'h', 0x8985FC2C}, {'p', 0x8985FC33},
    {'r', 0x8985FC35}, {'s', 0x8985FC36}, {'t', 0x8985FC37}, {'u', 0x8985FC38}, {'w', 0x8985FC39}, {'y', 0x8985FC3B},
};
const uint32_t PLAIN_STANCE_SEQ = 0x33E46F23;
const uint32_t SEQ_KEEP = 0x10, SEQ_NOW = 0x2;

// The lights of the characters.
struct CharLight {
    uint8_t color[3];  // red, green, blue
    float intensity;
    Coord3f direction;
    uint8_t second[3];
};
const CharLight CHAR_LIGHTS[] = {
    {{134, 164, 209}, 0.347f, {0.219465f, -0.845841f, 0.484308f}, {112, 98, 98}},
    {{255, 205, 125}, 0.323232f, {0, -1, 0}, {0, 0, 0}},
};
const unsigned CHAR_LIGHT_COUNT = sizeof(CHAR_LIGHTS) / sizeof(CHAR_LIGHTS[0]);

unsigned s_charLightRefCount;
unsigned s_texQuality;
HGrLightZone s_charLightZone;
HGrLight s_charLights[CHAR_LIGHT_COUNT];

uint32_t Argb(const uint8_t rgb[3]) {
    return 0xFF000000 | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
}

bool HiddenSlot(unsigned slot, uint32_t flags) {
    return (slot == 4 && (flags & UI_CHAR_MODEL_HIDE_SLOT_4)) || (slot == 7 && (flags & UI_CHAR_MODEL_HIDE_SLOT_7)) ||
           (slot == 8 && (flags & UI_CHAR_MODEL_HIDE_SLOT_8));
}

// An unknown item becomes 0, which leaves its slot empty.
ItemId Known(ItemId item) {
    return ItemCliValidate(item) ? item : 0;
}

}  // namespace

// Returns the order of the first row that lists the type. The test for a nonzero type keeps an
// item type of 0 from matching the zeros that fill up the short lists.
const char* UiCharModelGetStanceOrder(unsigned itemType) {
    for (const StanceRow& row : STANCES) {
        for (unsigned type : row.itemTypes) {
            if (type && type == itemType)
                return row.order;
        }
    }
    return NO_WEAPON_ORDER;
}

uint32_t UiCharModelGetStanceSeqId(char letter) {
    for (const StanceSeq& s : STANCE_SEQS) {
        if (s.letter == letter)
            return s.seqId;
    }
    return PLAIN_STANCE_SEQ;
}

void UiCharModelPlayStance(HModel model, ItemId item, bool noBlend) {
    ASSERT_TEXT(model, "model");
    // Ids come with characters from the services: one the item client does not know holds no weapon.
    const unsigned type = ItemCliValidate(item) ? ItemCliGetData(item).type : ITEM_TYPES;
    const char* order = UiCharModelGetStanceOrder(type);
    unsigned seqIndex = 0;
    // The first stance the model has wins: for type 5 the order starts with b, and s is tried only
    // if the model has no b. If nothing is found, sequence 0 plays.
    for (unsigned i = 0; i < UI_CHAR_MODEL_STANCES; ++i) {
        unsigned count = 0, first = 0;
        ModelSeqFind(model, UiCharModelGetStanceSeqId(order[i]), &count, &first);
        if (count) {
            seqIndex = first;
            break;
        }
    }
    ModelSeqPlayIndex(model, seqIndex, noBlend ? SEQ_KEEP | SEQ_NOW : SEQ_KEEP);
}

// Slots above 1 are set on their own. Slots 0 and 1 depend on each other, so a call for either one
// sets both again and then picks the stance. A hidden slot is emptied and leaves the stance alone.
void UiCharModelSetItemSlot(HCompositePlayer composite, HModel model, const ItemId items[UI_CHAR_MODEL_SLOTS],
                            const uint32_t dyes[], unsigned slot, uint32_t flags) {
    ASSERT(items);
    ASSERT(slot < UI_CHAR_MODEL_SLOTS);
    if (HiddenSlot(slot, flags)) {
        CompositeSetSlotItem(composite, slot, 0, 0);
        return;
    }
    // The dye array may be null, which means dye 0 for every slot.
    auto dye = [dyes](unsigned s) { return dyes ? dyes[s] : 0; };
    if (slot > 1) {
        CompositeSetSlotItem(composite, slot, Known(items[slot]), dye(slot));
        return;
    }
    const bool noBlend = flags & UI_CHAR_MODEL_NO_BLEND;
    const ItemId a = Known(items[0]), b = Known(items[1]);
    // A two-handed item in slot 0 empties slot 1, even when the call was for slot 1.
    if (a && (ItemCliGetData(a).flags & ITEM_FLAG_TWO_HANDED)) {
        CompositeSetSlotItem(composite, 1, 0, 0);
        CompositeSetSlotItem(composite, 0, a, dye(0));
        UiCharModelPlayStance(model, a, noBlend);
        return;
    }
    // Setting slot 1 while slot 0 is empty plays the stance of b. Setting slot 0 to nothing plays
    // the stance without a weapon, even if slot 1 holds an item.
    CompositeSetSlotItem(composite, 1, b, dye(1));
    CompositeSetSlotItem(composite, 0, a, dye(0));
    // The weapon in slot 0 decides while there is one. Started once: a stance
    // that already plays keeps its time.
    UiCharModelPlayStance(model, slot && !a ? b : a, noBlend);
}

// Only the first reference builds the zone and its lights, with the texture quality read at that
// moment; later calls just count. Each call needs one UiCharModelLightRelease.
void UiCharModelLightAddRef() {
    s_texQuality = ModelGetTexQuality();
    if (s_charLightRefCount++)
        return;
    // Any nonzero quality value halves both the intensity and the second colour's factor: 0.347
    // becomes 0.1735.
    const float factor = s_texQuality ? 0.5f : 1.0f;
    s_charLightZone = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    for (unsigned i = 0; i < CHAR_LIGHT_COUNT; ++i) {
        const CharLight& l = CHAR_LIGHTS[i];
        const uint32_t color = Argb(l.color), second = Argb(l.second);
        s_charLights[i] = GrLightCreate(s_charLightZone, GR_LIGHT_DIRECTIONAL, &color, l.intensity * factor);
        GrLightSetSecondColor(s_charLights[i], &second, factor);
        GrLightSetDirection(s_charLights[i], l.direction, false);
    }
}

void UiCharModelLightRelease() {
    ASSERT_TEXT(s_charLightRefCount, "s_charLightRefCount");
    if (--s_charLightRefCount)
        return;
    // The lights were created in the zone, so they are closed before it.
    for (HGrLight& light : s_charLights) {
        GrLightClose(light);
        light = nullptr;
    }
    GrLightZoneClose(s_charLightZone);
    s_charLightZone = nullptr;
}

// Callers must hold a light reference, since the zone exists only between the first AddRef and the
// last Release.
void UiCharModelApplyLight(unsigned count, const HGrModel models[]) {
    ASSERT_TEXT(s_charLightRefCount, "s_charLightRefCount");
    ASSERT_TEXT(count && models, "count && models");
    GrModelSetLightZone(count, models, s_charLightZone);
}

// Null while nobody holds a reference. The caller gets the shared handle without adding to the
// count.
HGrLightZone UiCharModelLightGetZone() {
    return s_charLightZone;
}
