// The creation context: choices, create states, creation slots and the one
// pending request, with the throttles that space the requests.
#include "qm/ui/game/charcreate/crcontext.h"

#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constchar.h"
#include "qm/const/constitem.h"
#include "qm/ui/game/charcreate/crcontexttest.h"

// Stores the choices and decides when a change may go to the service. A profession or colour is
// sent at once by SendProfession or SendSlot, or parked in deferredProfession or colorQueued while
// the context is held or a throttle runs. CrContextTick later sends what is parked, one request at
// a time. Answers arrive through CrContextSetProfession, CrContextItemAdded and
// CrContextItemRemoved, which end the pending request. The permission to create follows from this
// state, so a step that may change it goes through ChangingPermission, which announces the change.
const CrContextServices& ICrServices();

struct CCrContext {
    // One packed word for each combination, so switching sex, campaign or profession and back
    // finds the earlier choices again.
    uint32_t appearance[CR_RACES][CR_SEXES][CR_PROFESSIONS];
    bool nameValid;
    bool created;
    bool m_netRequestPending;
    uint32_t options;
    // Index into appearance, valid from the start. The field chapter is the campaign number, 0
    // until one is chosen and chapterIndex + 1 afterwards.
    unsigned chapterIndex;
    FrameId previewFrame;
    unsigned sex;
    unsigned state;
    // The item last reported for each creation slot, kept so that a removal can find its slot.
    // CrContextGetSlotItem asks the service instead.
    uint32_t slotItem[EQUIPMENT_SLOTS];
    unsigned slotColor[EQUIPMENT_SLOTS];
    // Bit per creation slot: its colour was sent by SendSlot and no item notification for the slot
    // has come back yet.
    uint32_t colorAwaited;
    // Bit per creation slot: its colour changed but is still to be sent. The colour itself stays
    // in slotColor, so the newest one goes out.
    uint32_t colorQueued;
    // Time of the last colour sent or queued, not only of the last one sent. The same holds for
    // lastProfessionTime.
    unsigned lastColorTime;
    unsigned chapter;
    unsigned profession;
    unsigned lastProfessionTime;
    // The profession waiting to be sent, or CR_PROFESSION_NONE. A later request overwrites it, so
    // only the last one goes out.
    unsigned deferredProfession;
};

namespace {

const unsigned MUSIC_STATE_PROFESSION = 4;
const unsigned CHAPTER_4 = 4;

// Indexed by creation slot: slot 2 is equipment slot 3, slot 5 is equipment slot 0. Since 0 is a
// real equipment slot, a missing one is CR_EQUIP_NONE.
const unsigned s_equipSlot[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, CR_EQUIP_NONE, CR_EQUIP_NONE};
const uint32_t s_music[CR_PROFESSIONS] = {0,          0xbd8403a2, 0xbfc032e8, 0x84342cb6, 0x4362d1c8, 0xc7b94686,
                                          0x57339eec, 0xa068cdb1, 0xd22a5138, 0xbd6a64dc, 0xbec4444d};

const CrContextServices& S() {
    return ICrServices();
}

void Broadcast(unsigned msg, uintptr_t param = 0) {
    S().broadcast(msg, param);
}

uint32_t& Current(CCrContext* c) {
    return c->appearance[c->chapterIndex][c->sex][c->profession];
}

void SetMusic(const CCrContext* c) {
    S().setMusic(MUSIC_STATE_PROFESSION, CrProfessionMusic(c->profession));
}

// Broadcasts when a change of the request state or the name changed the permission.
template <typename F>
void ChangingPermission(CCrContext* c, F change) {
    // The permission is compared as a whole, so a change hidden by another condition stays silent.
    // Ending a request while a colour is queued leaves it false on both sides and broadcasts
    // nothing.
    const bool before = CrContextCanCreate(c);
    change();
    if (CrContextCanCreate(c) != before)
        Broadcast(CR_MSG_CREATE_ENABLE_CHANGED);
}

void BeginRequest(CCrContext* c) {
    // One request at a time: callers check Held, or know that nothing is pending, before they get
    // here.
    ASSERT_TEXT(!c->m_netRequestPending, "!m_netRequestPending");
    ChangingPermission(c, [c] { c->m_netRequestPending = true; });
}

void EndRequest(CCrContext* c) {
    ChangingPermission(c, [c] { c->m_netRequestPending = false; });
}

bool Held(const CCrContext* c) {
    // Nothing resets created, so after it is set whatever gets deferred or queued stays there.
    return c->created || c->m_netRequestPending;
}

void SendProfession(CCrContext* c, unsigned profession) {
    // The request begins before the deferral ends, so that the permission never seems to return.
    BeginRequest(c);
    c->deferredProfession = CR_PROFESSION_NONE;
    c->lastProfessionTime = S().now();
    // The campaign goes along with the profession, and a PvP character sends 0 in its place. The
    // colours of slots 0 to 6 follow within the same request, as slots 7 and 8 have no equipment
    // slot.
    S().sendProfession(CrContextIsPvp(c) ? 0 : c->chapter, profession);
    for (unsigned slot = 0; slot <= 6; ++slot)
        S().sendSlotColor(s_equipSlot[slot], c->slotColor[slot]);
}

void DeferProfession(CCrContext* c, unsigned profession) {
    ChangingPermission(c, [c, profession] {
        c->deferredProfession = profession;
        // Restarting the clock makes CrContextTick wait a full gap after the latest wish, so quick
        // clicks collapse into one request.
        c->lastProfessionTime = S().now();
    });
}

void SendSlot(CCrContext* c, unsigned slot) {
    c->colorAwaited |= 1u << slot;
    c->lastColorTime = S().now();
    BeginRequest(c);
    S().sendSlotColor(s_equipSlot[slot], c->slotColor[slot]);
}

void QueueSlot(CCrContext* c, unsigned slot) {
    const uint32_t bit = 1u << slot;
    // A PvP character without an item in the slot has nothing to colour, so a queued request is
    // dropped. The colour stays in slotColor for SendProfession.
    if (CrContextIsPvp(c) && !CrContextGetSlotItem(c, slot)) {
        ChangingPermission(c, [c, bit] { c->colorQueued &= ~bit; });
        return;
    }
    if (Held(c) || S().now() - c->lastColorTime < CR_COLOR_GAP_MS) {
        // Each change restarts the gap. After a colour sent at 1000 ms, a change at 1200 goes out
        // at 1700 at the earliest, not at 1500. The unsigned difference stays right when the clock
        // wraps.
        c->lastColorTime = S().now();
        ChangingPermission(c, [c, bit] { c->colorQueued |= bit; });
        return;
    }
    SendSlot(c, slot);
}

void ChangeOptions(CCrContext* c, uint32_t options) {
    if (options == c->options)
        return;
    c->options = options;
    Broadcast(CR_MSG_OPTIONS_CHANGED);
}

// The first creation slot of an equipment slot.
unsigned SlotOfEquip(unsigned equipSlot) {
    // The inverse of s_equipSlot: equipment slot 6 gives 3. CR_EQUIP_NONE and unknown slots give
    // EQUIPMENT_SLOTS, which callers must test before indexing.
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        if (equipSlot != CR_EQUIP_NONE && s_equipSlot[slot] == equipSlot)
            return slot;
    return EQUIPMENT_SLOTS;
}

// The creation colour list counted up to its end (the colour 0 past it).
unsigned ColorCount() {
    unsigned count = 0;
    while (ConstDyeGetColor(count))
        ++count;
    return count;
}

}  // namespace

unsigned CrSlotToEquipSlot(unsigned slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    return s_equipSlot[slot];
}

unsigned CrColorAt(unsigned index) {
    ASSERT(index < CR_COLORS);
    return ConstDyeGetColor(index);
}

uint32_t CrProfessionMusic(unsigned profession) {
    ASSERT(profession < CR_PROFESSIONS);
    return s_music[profession];
}

CCrContext* CrContextCreate(FrameId previewFrame) {
    CCrContext* c = new CCrContext{};
    c->previewFrame = previewFrame;
    c->options = 0;
    // Lies past the last real state, so the first CrContextSetState always counts as a change and
    // is broadcast.
    c->state = CREATE_STATE_NONE;
    S().setCharFlag(CR_PREF_FLAG_A, true);
    S().setCharFlag(CR_PREF_FLAG_B, false);
    S().setCharFlag(CR_PREF_FLAG_C, false);
    c->profession = 1;
    c->lastProfessionTime = 0;
    c->chapter = 0;
    c->deferredProfession = CR_PROFESSION_NONE;
    c->chapterIndex = 0;
    // The lowest random bit gives 0 or 1. The text gender must follow every change of sex, here
    // and in CrContextSetSex.
    c->sex = S().random() & 1;
    S().setTextGender(c->sex);
    // Every combination gets its word now, so later lookups need no check for a missing one. The
    // random call takes the profession before the sex, unlike the array.
    for (unsigned race = 0; race < CR_RACES; ++race)
        for (unsigned sex = 0; sex < CR_SEXES; ++sex)
            for (unsigned profession = 0; profession < CR_PROFESSIONS; ++profession)
                c->appearance[race][sex][profession] = CrContextRandomAppearance(race, profession, sex);
    // All slots start with the same colour. The list must not be empty, as its count is the
    // divisor.
    const unsigned color = ConstDyeGetColor(S().random() % ColorCount());
    for (unsigned& slotColor : c->slotColor)
        slotColor = color;
    return c;
}

void CrContextDestroy(CCrContext* context) {
    delete context;
}

void CrContextSetPvp(CCrContext* c, bool pvp) {
    if (pvp)
        c->options |= CR_OPTION_PVP;
    else
        c->options &= ~CR_OPTION_PVP;
    // The option and the flag are set before the broadcast, so a listener that asks for the mode
    // gets the new one.
    S().setCharFlag(CR_PREF_FLAG_PVP, pvp);
    if (c->state != 0) {
        c->state = 0;
        Broadcast(CR_MSG_STATE_CHANGED);
    }
}

void CrContextSetState(CCrContext* c, unsigned state) {
    ASSERT_TEXT(state < CREATE_STATES, "state < CREATE_STATES");
    if (state == c->state)
        return;
    c->state = state;
    Broadcast(CR_MSG_STATE_CHANGED);
    if (state == 1)
        SetMusic(c);
}

void CrContextSetChapter(CCrContext* c, unsigned campaign) {
    ASSERT_TEXT(campaign != CHAPTER_4, "chapter != CHAPTER_4");
    ASSERT(campaign >= 1 && campaign <= CR_RACES);
    c->chapter = campaign;
    c->chapterIndex = campaign - 1;
    // Taken after chapterIndex changed, so the race is written into the new campaign's word.
    // Encoding -1 fills the whole field with ones, which makes the mask that clears it.
    uint32_t& word = Current(c);
    word = (word & ~CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, -1)) |
           CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, (int)c->chapterIndex);
    // The core professions (introduced by no campaign, or the first) serve every campaign.
    const unsigned introduced = ConstCharGetProfessionChapter(c->profession);
    // A profession introduced by campaign 2 falls back to 1 when campaign 3 is chosen. The field
    // profession itself keeps its value until the service confirms.
    const unsigned profession = (introduced <= 1 || introduced == campaign) ? c->profession : 1;
    if (Held(c))
        DeferProfession(c, profession);
    else
        SendProfession(c, profession);
    Broadcast(CR_MSG_CHAPTER_CHANGED, campaign);
}

void CrContextSetSex(CCrContext* c, unsigned sex) {
    ASSERT(sex < CR_SEXES);
    if (sex == c->sex)
        return;
    c->sex = sex;
    S().setTextGender(sex);
    Broadcast(CR_MSG_SEX_CHANGED);
}

void CrContextSetProperty(CCrContext* c, unsigned property, unsigned index) {
    ASSERT_TEXT(property < CHAR_APPEARANCES, "property < CHAR_APPEARANCES");
    ASSERT_TEXT(property != CHAR_APPEARANCE_PROFESSION, "property != CHAR_APPEARANCE_PROFESSION");
    ASSERT_TEXT(property != CHAR_APPEARANCE_SEX, "property != CHAR_APPEARANCE_SEX");
    ASSERT_TEXT(property != CHAR_APPEARANCE_RACE, "property != CHAR_APPEARANCE_RACE");
    uint32_t& word = Current(c);
    // Index and value differ by race, so the race is read from the very word being changed.
    const unsigned race = CharCliAppearanceDecode(CHAR_APPEARANCE_RACE, word);
    const uint32_t value = CrAppearanceIndexToValue(property, index, race, c->sex, c->profession);
    // The body scale's choice is its signed value -8..7.
    const int encoded = property == CHAR_APPEARANCE_BODY_SCALE ? (int)(int32_t)value : (int)value;
    const uint32_t changed =
        (word & ~CharCliAppearanceEncode(property, -1)) | CharCliAppearanceEncode(property, encoded);
    if (changed == word)
        return;
    word = changed;
    Broadcast(CR_MSG_APPEARANCE_CHANGED, property);
}

void CrContextRequestProfession(CCrContext* c, unsigned profession) {
    ASSERT(profession >= 1 && profession < CR_PROFESSIONS);
    if (Held(c) || S().now() - c->lastProfessionTime < CR_PROFESSION_GAP_MS)
        DeferProfession(c, profession);
    else
        SendProfession(c, profession);
}

void CrContextSetProfession(CCrContext* c, unsigned profession) {
    ASSERT(profession >= 1 && profession < CR_PROFESSIONS);
    // After creation this is the one place where the profession changes. The broadcasts run while
    // the request still counts as pending, so a profession asked for by a listener is deferred
    // rather than sent.
    c->profession = profession;
    Broadcast(CR_MSG_PROFESSION_CHANGED);
    Broadcast(CR_MSG_APPEARANCE_CHANGED, CHAR_APPEARANCE_PROFESSION);
    EndRequest(c);
    if (c->state == 1)
        SetMusic(c);
}

void CrContextSetSlotColor(CCrContext* c, unsigned slot, unsigned color) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    // An unchanged colour must not restart the gap or start a request.
    if (c->slotColor[slot] == color)
        return;
    c->slotColor[slot] = color;
    QueueSlot(c, slot);
}

void CrContextSetOptions(CCrContext* c, uint32_t bits) {
    ChangeOptions(c, c->options | bits);
}

void CrContextClearOptions(CCrContext* c, uint32_t bits) {
    ChangeOptions(c, c->options & ~bits);
}

void CrContextSetNameValid(CCrContext* c, bool valid) {
    ChangingPermission(c, [c, valid] { c->nameValid = valid; });
}

void CrContextSetCreated(CCrContext* c) {
    c->created = true;
}

uint32_t CrContextGetAppearance(const CCrContext* c) {
    return c->appearance[c->chapterIndex][c->sex][c->profession];
}

uint32_t CrContextGetAppearanceForSex(const CCrContext* c, unsigned sex) {
    ASSERT(sex < CR_SEXES);
    return c->appearance[c->chapterIndex][sex][c->profession];
}

uint32_t CrContextGetProperty(const CCrContext* c, unsigned property) {
    return CharCliAppearanceDecode(property, CrContextGetAppearance(c));
}

unsigned CrContextGetState(const CCrContext* c) {
    return c->state;
}

unsigned CrContextGetChapter(const CCrContext* c) {
    return c->chapter;
}

unsigned CrContextGetChapterIndex(const CCrContext* c) {
    return c->chapterIndex;
}

unsigned CrContextGetSex(const CCrContext* c) {
    return c->sex;
}

unsigned CrContextGetProfession(const CCrContext* c) {
    return c->profession;
}

bool CrContextIsPvp(const CCrContext* c) {
    return (c->options & CR_OPTION_PVP) != 0;
}

bool CrContextTestOptions(const CCrContext* c, uint32_t bits) {
    return (c->options & bits) != 0;
}

uint32_t CrContextGetSlotItem(const CCrContext*, unsigned slot) {
    const unsigned equipSlot = CrSlotToEquipSlot(slot);
    return equipSlot == CR_EQUIP_NONE ? 0 : S().equippedItem(equipSlot);
}

unsigned CrContextGetSlotColor(const CCrContext* c, unsigned slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    return c->slotColor[slot];
}

bool CrContextIsSlotBusy(const CCrContext* c, unsigned slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    // A slot is busy from the moment its colour is queued until the item notification clears its
    // awaited bit. Colours sent along with a profession do not mark it.
    return ((c->colorQueued | c->colorAwaited) >> slot) & 1;
}

FrameId CrContextGetPreviewFrame(const CCrContext* c) {
    return c->previewFrame;
}

bool CrContextIsProfessionAllowed(const CCrContext* c, unsigned profession) {
    const unsigned introduced = ConstCharGetProfessionChapter(profession);
    return introduced == 0 || introduced == c->chapter;
}

bool CrContextCanCreate(const CCrContext* c) {
    return c->nameValid && !c->m_netRequestPending && !c->colorQueued && c->deferredProfession == CR_PROFESSION_NONE;
}

void CrContextItemAdded(CCrContext* c, uint32_t item) {
    S().dropIcon(item);
    const unsigned slot = SlotOfEquip(S().itemEquipSlot(item));
    if (slot < EQUIPMENT_SLOTS) {
        c->slotItem[slot] = item;
        // The item and the bit are settled before the broadcast, so listeners find the slot
        // updated.
        c->colorAwaited &= ~(1u << slot);
        Broadcast(CR_MSG_SLOT_CHANGED, slot);
    }
    EndRequest(c);
}

void CrContextItemRemoved(CCrContext* c, uint32_t item) {
    S().dropIcon(item);
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        // Empty slots hold 0, so an item of 0 would match the first of them and announce a change
        // that never happened.
        if (!item || c->slotItem[slot] != item)
            continue;
        c->slotItem[slot] = 0;
        c->colorAwaited &= ~(1u << slot);
        Broadcast(CR_MSG_SLOT_CHANGED, slot);
        break;
    }
    // Runs even when no slot held the item, since the answer ends the request either way.
    EndRequest(c);
}

void CrContextTick(CCrContext* c) {
    if (Held(c))
        return;
    const unsigned now = S().now();
    // The profession goes before any colour, and at most one of the two branches runs, because
    // each starts a request.
    if (c->deferredProfession != CR_PROFESSION_NONE && now - c->lastProfessionTime >= CR_PROFESSION_GAP_MS) {
        SendProfession(c, c->deferredProfession);
    } else if (c->colorQueued && now - c->lastColorTime > CR_COLOR_GAP_MS - 1) {
        unsigned slot = 0;
        // The lowest slot goes first: with bits 2 and 4 queued, slot 2 is sent now and slot 4
        // needs a later tick.
        while (!((c->colorQueued >> slot) & 1))
            ++slot;
        SendSlot(c, slot);
        // Cleared only after SendSlot has begun the request. In the other order neither condition
        // would hold for a moment and the permission could seem to return.
        c->colorQueued &= ~(1u << slot);
    }
}
