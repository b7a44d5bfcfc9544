// The character slots of the scene: their models, their dressing from the
// summaries of the character list, and dressing deferred until the files an
// outfit needs are present.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/composite/composite.h"
#include "qm/const/constchar.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uimodelsys.h"
#include "qm/ui/pregame/pgint.h"

namespace {

// Fills and empties the character slots and dresses their models. PregameAddSlot stores a counted
// model, parses the character's summary and passes it to PregameLoadSlotAppearance, which dresses
// the model at once if the files are present. Otherwise a copy of the summary joins the deferred
// list, the model gets a starter outfit, and a timer on the scene's frame calls PregameRunDeferred
// until the list is empty. A waiting load refers to its slot by index, so emptying a slot must
// also cancel its load.
const uint32_t MARKER_KEY = 39456;
const Coord3f MARKER_DEFAULT{0, 0, -60};
const unsigned TYPE_LINKED = 17, TYPE_SHOWN_BY_FLAG = 19;
// Must equal the TIMER_DEFERRED in pgscene.cpp, whose message procedure turns this code into a
// call of PregameRunDeferred.
const unsigned TIMER_DEFERRED = 1;
const unsigned REQUEST_FLAGS = 0x10;
const uint32_t STARTER_RANDOM_DYE = 14;  // no dye value: the dye is drawn at random
const unsigned RACES = 3;

// The composite id of a summary item.
uint32_t ItemId(const UiCharSummaryItem& item) {
    return CompositeIdFromShort(item.compositeId);
}

// Whether the files every extra item of the summary needs are present;
// missing ones are requested when asked.
bool SummaryFilesReady(const UiCharSummary& summary, bool request) {
    TArray<uint32_t> ids, files;
    for (const UiCharSummaryItem& item : summary.m_items) {
        if (CompositeDataIsExtraType(ItemId(item)))
            ids.Add(ItemId(item));
    }
    CompositeCollectFiles(ids.Count(), ids.Ptr(), &files);
    const PregameServices& services = PregameGetServices();
    // The whole list is requested, including files already present; the loop below then decides
    // readiness, and an empty list counts as ready.
    if (request && files.Count())
        services.requestFiles(files.Count(), files.Ptr(), REQUEST_FLAGS);
    for (uint32_t file : files) {
        if (!services.fileExists(file))
            return false;
    }
    return true;
}

void PutExtraItems(UiCharModel* model, const UiCharSummary& summary) {
    for (const UiCharSummaryItem& item : summary.m_items) {
        if (CompositeDataIsExtraType(ItemId(item)))
            UiCharModelSetItem(model, ItemId(item), item.color, item.third);
    }
}

void CopyName(wchar_t dst[PREGAME_NAME_CHARS], const wchar_t src[]) {
    wcsncpy(dst, src, PREGAME_NAME_CHARS - 1);
    dst[PREGAME_NAME_CHARS - 1] = 0;
}

}  // namespace

unsigned PregameFocusedSlot(const PregameScene* s) {
    // A selected slot wins over the one under creation; with neither, the result is PREGAME_NONE.
    return s->m_selectedSlot != PREGAME_NONE ? s->m_selectedSlot : s->m_charCreation;
}

UiCharModel* PregameSlotModel(const PregameScene* s, unsigned slot) {
    // PREGAME_NONE is the largest unsigned value, so the range test turns it into null too.
    return slot < s->m_charSlots.Count() ? s->m_charSlots[slot].model : nullptr;
}

unsigned PregameFindSlot(const PregameScene* s, const wchar_t name[]) {
    if (!name)
        return PREGAME_NONE;  // the select screen's selection of none
    // The first match wins. Emptied slots have an empty name, so a character's name does not match
    // them.
    for (unsigned i = 0; i < s->m_charSlots.Count(); ++i) {
        if (!wcsncmp(s->m_charSlots[i].name, name, PREGAME_NAME_CHARS))
            return i;
    }
    return PREGAME_NONE;
}

void PregamePlaceMarker(PregameScene* s, UiCharModel* model) {
    ASSERT_TEXT(model, "model");
    TArray<Coord3f> positions, directions;
    UiCharModelGetAttachPoints(model, MARKER_KEY, &positions, &directions);
    // A model without the attach point puts the marker at the fixed default, facing along positive
    // y.
    const Coord3f position = positions.Count() ? positions[0] : MARKER_DEFAULT;
    const Coord3f forward = directions.Count() ? PregameFlatUnit(directions[0]) : Coord3f{0, 1, 0};
    if (s->m_models[PREGAME_MODEL_MARKER])
        UiModelSysGet().setPositionForward(s->m_models[PREGAME_MODEL_MARKER], position, forward);
}

void PregameSelectSlot(PregameScene* s, unsigned index) {
    ASSERT_TEXT(index == PREGAME_NONE || index < s->m_charSlots.Count(),
                "index == (unsigned)-1 || index < m_charSlots.Count()");
    // Selecting the same slot again neither moves the marker nor reframes the camera.
    if (index == s->m_selectedSlot)
        return;
    s->m_selectedSlot = index;
    if (UiCharModel* model = PregameSlotModel(s, index))
        PregamePlaceMarker(s, model);
    PregameCamUpdateFraming(s, false);
}

void PregameLoadSlotAppearance(PregameScene* s, unsigned slot, const UiCharSummary& summary) {
    UiCharModel* model = PregameSlotModel(s, slot);
    ASSERT_TEXT(model, "charModel");
    if (SummaryFilesReady(summary, true)) {
        const unsigned profession = UiCharSummaryGetProfession(summary);
        for (const UiCharSummaryItem& item : summary.m_items) {
            const uint32_t id = ItemId(item);
            const unsigned type = CompositeDataGetType(id);
            // Items of these two types are left off unless the summary's flag is set, which also
            // keeps the linking step below from running for them.
            if ((type == TYPE_LINKED || type == TYPE_SHOWN_BY_FLAG) && !summary.m_visibilityFlag)
                continue;
            if (CompositeDataIsExtraType(id))
                UiCharModelSetItem(model, id, item.color, item.third);
            // Only the first matching item creates a link; once the model has one, later matches
            // are skipped.
            if (CompositeDataMatches(id, profession, TYPE_LINKED) && !UiCharModelGetLinked(model)) {
                TArray<uint32_t> files;
                CompositeCollectFiles(1, &id, &files);
                UiCharModelLink(model, files[0]);
            }
        }
        return;
    }
    // Only the first waiting load starts the timer; for later ones it is already running, as
    // PregameRunDeferred rearms it while loads remain.
    if (!s->m_listDeferred.Head())
        FrameSetTimer(s->m_frameId, TIMER_DEFERRED, 1);
    PregameDeferredLoad* load = new PregameDeferredLoad;
    load->slot = slot;
    load->summary = summary;
    s->m_listDeferred.Link(load);
    // The chapter falls back in steps: the summary's own, then the profession's, then 1. The range
    // test keeps an unknown profession out of the lookup, so chapter 0 with such a profession ends
    // as 1.
    unsigned chapter = summary.m_chapter;
    if (!chapter) {
        const unsigned profession = UiCharSummaryGetProfession(summary);
        chapter = profession < CHAR_PROFESSIONS ? ConstCharGetProfessionChapter(profession) : 0;
        if (!chapter)
            chapter = 1;
    }
    UiCharModelSetStarter(model, chapter, STARTER_RANDOM_DYE);
}

void PregameRunDeferred(PregameScene* s) {
    ASSERT_TEXT(s->m_listDeferred.Head(), "m_listDeferred.Head()");
    for (PregameDeferredLoad* load = s->m_listDeferred.Head(); load;) {
        // Taken before the load may be deleted, as its link cannot be followed afterwards.
        PregameDeferredLoad* next = s->m_listDeferred.Next(load);
        if (SummaryFilesReady(load->summary, false)) {
            UiCharModel* model = PregameSlotModel(s, load->slot);
            ASSERT_TEXT(model, "charModel");
            // Removes the starter outfit first, so none of its pieces stay under the real items.
            UiCharModelClearItems(model);
            PutExtraItems(model, load->summary);
            delete load;
        }
        load = next;
    }
    if (s->m_listDeferred.Head())
        FrameSetTimer(s->m_frameId, TIMER_DEFERRED, 1);
}

void PregameCancelDeferred(PregameScene* s, unsigned slot) {
    for (PregameDeferredLoad* load = s->m_listDeferred.Head(); load; load = s->m_listDeferred.Next(load)) {
        if (load->slot == slot) {
            delete load;
            // The loop must stop here, because the step to the next entry would read the deleted
            // load.
            break;
        }
    }
    // An empty list must not leave the timer running, since PregameRunDeferred asserts that there
    // is a load.
    if (!s->m_listDeferred.Head())
        FrameKillTimer(s->m_frameId, TIMER_DEFERRED);
}

void PregameFreeDeferred(PregameScene* s) {
    // Deleting a load also unlinks it, which is what ends this loop. The timer is left alone, so a
    // caller that keeps the frame kills it, as ReturnToLogin does.
    while (PregameDeferredLoad* load = s->m_listDeferred.Head())
        delete load;
}

void PregameAddSlot(PregameScene* s, const UiCharSlotAdd* add) {
    // An entry is added even when there is no character, so empty slots take up an index too.
    PregameCharSlot* slot = s->m_charSlots.Add();
    *slot = {};
    if (!add || !add->entry || !add->model)
        return;
    const NetCliCharacter& entry = *add->entry;
    UiCharModel* model = add->model;
    UiCharModelAddRef(model);
    slot->model = model;
    CopyName(slot->name, entry.name);
    UiCharModelSetPosition(model, s->m_anchor, s->m_anchorForward);
    const uint32_t idle = UI_CHAR_MODEL_IDLE_SEQ;
    UiCharModelSetSequences(model, 1, 1, &idle);
    UiCharModelRestartPhase(model);

    UiCharSummary summary;
    // The stated length is capped at the size of the stored summary, so parsing cannot run past
    // it.
    const unsigned bytes = entry.summaryBytes < NETCLI_SUMMARY_BYTES ? entry.summaryBytes : NETCLI_SUMMARY_BYTES;
    if (!UiCharSummaryParse(&summary, bytes, entry.summary, nullptr)) {
        LogPrintf(LOG_ERROR,
                  L"Character summary invalid for '%.20s'.  Please log in with this character to correct the problem.",
                  entry.name);
        // Discards whatever a failed parse has filled in; the character still gets its slot, with
        // a default summary.
        summary = UiCharSummary();
    }
    // Races 0 to 2 are accepted; a decoded 3 or more makes the model use appearance 0.
    const bool raceKnown = CharCliAppearanceDecode(CHAR_APPEARANCE_RACE, summary.m_appearance) < RACES;
    UiCharModelSetAppearance(model, raceKnown ? summary.m_appearance : 0);
    PregameLoadSlotAppearance(s, s->m_charSlots.Count() - 1, summary);
}

void PregameEmptySlot(PregameScene* s, unsigned index) {
    ASSERT_TEXT(index < s->m_charSlots.Count(), "index < m_count");
    PregameCharSlot& slot = s->m_charSlots[index];
    if (slot.model)
        UiCharModelRelease(slot.model);
    slot.model = nullptr;
    slot.name[0] = 0;
    PregameCancelDeferred(s, index);
}

void PregameRemoveAllSlots(PregameScene* s) {
    for (unsigned i = 0; i < s->m_charSlots.Count(); ++i)
        PregameEmptySlot(s, i);
    // Dropping the entries releases nothing by itself, so this has to follow the loop.
    s->m_charSlots.SetCountExact(0);
}
