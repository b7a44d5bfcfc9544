// The select screen's character models.
#include "qm/ui/char/uichmodel.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/random.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constitem.h"
#include "qm/ui/char/uimodelsys.h"
#include "qm/ui/uicharmodel.h"

namespace {

// Keeps one character's composite, model and idle animation behind free functions that work on a
// counted object. UiCharModelSetAppearance builds the composite and model and starts a sequence,
// so dressing, linking and item values come after it. UiCharModelAnimate then takes the elapsed
// seconds, moves the fade and the clock and refills the list of render models, which
// UiCharModelAppendModels and UiCharModelGetSize read. Position, facing and clock are kept in the
// object as well as in the model, so they outlast a model's replacement.
const unsigned ARRAY_STEP = 64;
const unsigned IDLE_LIST = 1;
const unsigned COMPOSITE_KIND_SELECT = 3;
const uint32_t SEQ_FLAG_NO_BLEND = 2;
const float FADE_PER_SECOND = 4;
const unsigned PHASE_STEPS = 50;
const float PHASE_STEP = 0.01f;
const int BODY_SCALE_SMALLEST = -8, BODY_SCALE_LARGEST = 7;

}  // namespace

class UiCharModel {
public:
    ~UiCharModel();

    // Starts at 0: a new object belongs to nobody until the first UiCharModelAddRef.
    int m_refCount = 0;
    uint32_t m_appearance = 0;
    HCompositePlayer m_composite = nullptr;
    // Bit 0 asks the next visible UiCharModelAnimate to jump to a random phase.
    uint32_t m_restartPhase = 0;
    Coord3f m_forward{0, 1, 0};
    TArray<HGrModel> m_renderModels{ARRAY_STEP};  // the models' own, kept from the last animation
    uint32_t m_itemValues[UI_CHAR_MODEL_ITEM_VALUES] = {};
    HModel m_linked = nullptr;
    HModel m_model = nullptr;
    float m_opacityTarget = 1;
    float m_opacity = 1;
    Coord3f m_position{0, 0, 0};
    TArray<uint32_t> m_sequence[UI_CHAR_MODEL_SEQ_LISTS] = {
        TArray<uint32_t>(ARRAY_STEP), TArray<uint32_t>(ARRAY_STEP), TArray<uint32_t>(ARRAY_STEP),
        TArray<uint32_t>(ARRAY_STEP), TArray<uint32_t>(ARRAY_STEP), TArray<uint32_t>(ARRAY_STEP),
        TArray<uint32_t>(ARRAY_STEP)};
    // Seconds since the sequence began; it runs on past m_duration without wrapping.
    float m_time = 0;
    float m_duration = 0;
    unsigned m_sequenceIndex = 0;
};

namespace {

// Holds no reference; the destructor clears it, so it does not outlive its model.
UiCharModel* s_controlled;

void CloseRenderModels(UiCharModel* m) {
    m->m_renderModels.SetCount(0);
}

// An empty list falls back to the idle list, and an empty idle list to the fixed idle id. Resets
// m_time, so a caller that wants to keep the clock saves it first.
void PlaySequence(UiCharModel* m, unsigned list, uint32_t flags) {
    ASSERT_TEXT(m->m_model, "m_model");
    const TArray<uint32_t>& ids = m->m_sequence[list].Count() ? m->m_sequence[list] : m->m_sequence[IDLE_LIST];
    const uint32_t seqId = ids.Count() ? ids[RandomGetUnsigned() % ids.Count()] : UI_CHAR_MODEL_IDLE_SEQ;
    const UiModelSys& sys = UiModelSysGet();
    unsigned first = 0, count = 0;
    sys.seqFind(m->m_model, seqId, &first, &count);
    // One id can cover several sequences in a row, of which one is drawn: with first 12, count 3
    // and a roll of 7, 7 % 3 = 1 gives index 13. An id the model lacks plays index 0.
    m->m_sequenceIndex = count ? first + RandomGetUnsigned() % count : 0;
    m->m_duration = sys.seqGetDuration(m->m_model, m->m_sequenceIndex);
    m->m_time = 0;
    sys.seqPlay(m->m_model, m->m_sequenceIndex, flags);
}

bool IsDye(uint32_t color) {
    for (unsigned i = 0; i < CONST_DYES; ++i) {
        if (ConstDyeGetColor(i) == color)
            return true;
    }
    return false;
}

}  // namespace

UiCharModel::~UiCharModel() {
    ASSERT_TEXT(!m_refCount, "!m_refCount");
    // The controlled player is let go before its composite is closed below.
    if (s_controlled == this) {
        CompositeSetControlledPlayer(nullptr);
        s_controlled = nullptr;
    }
    CloseRenderModels(this);
    // Unlinking needs both models, and the key comes from the linked one, so it precedes the
    // closing of either handle.
    if (m_linked && m_model)
        ModelUnlink(m_model, ModelGetLinkKey(m_linked), m_linked);
    HandleCloseSafe(HandleToRec(m_composite));
    HandleCloseSafe(HandleToRec(m_model));
    HandleCloseSafe(HandleToRec(m_linked));
}

UiCharModel* UiCharModelCreate() {
    UiCharModel* m = new UiCharModel;
    m->m_sequence[IDLE_LIST].Add(UI_CHAR_MODEL_IDLE_SEQ);
    return m;
}

void UiCharModelAddRef(UiCharModel* model) {
    ++model->m_refCount;
}

void UiCharModelRelease(UiCharModel* model) {
    ASSERT(model->m_refCount > 0);
    if (--model->m_refCount == 0)
        delete model;
}

int UiCharModelGetRefCount(const UiCharModel* model) {
    return model->m_refCount;
}

// A non-zero comparison result keeps composite, model and running sequence as they are. Otherwise
// both are rebuilt at the stored position.
unsigned UiCharModelSetAppearance(UiCharModel* m, uint32_t appearance) {
    m->m_appearance = appearance;
    if (m->m_composite) {
        if (const unsigned result = CompositeCompareAppearance(m->m_composite, appearance, nullptr))
            return result;
    }
    HandleCloseSafe(HandleToRec(m->m_composite));
    HModel model = nullptr;
    m->m_composite = CompositeCreatePlayer(COMPOSITE_KIND_SELECT, 0, appearance, m->m_position, &model, nullptr);
    ASSERT_TEXT(m->m_composite, "m_composite");
    ASSERT_TEXT(model, "model");
    // The controlled player still refers to the composite just closed, so it is pointed at the new
    // one.
    if (s_controlled == m)
        CompositeSetControlledPlayer(m->m_composite);
    if (m->m_model) {
        // The new body takes over the running clock, so a dressing change does not restart the idle.
        const float time = m->m_time;
        HandleClose(HandleToRec(m->m_model));
        m->m_model = model;
        PlaySequence(m, IDLE_LIST, SEQ_FLAG_NO_BLEND);
        m->m_time = time;
        // Brings the new body to the saved time at once, as PlaySequence started it from 0.
        UiModelSysGet().animate(m->m_model, time, &m->m_renderModels);
    } else {
        m->m_model = model;
        PlaySequence(m, IDLE_LIST, 0);
    }
    UiModelSysGet().setPositionForward(m->m_model, m->m_position, m->m_forward);
    // The list is left empty until the next UiCharModelAnimate, so UiCharModelGetSize answers 0
    // until then.
    CloseRenderModels(m);
    return 0;
}

uint32_t UiCharModelGetAppearance(const UiCharModel* model) {
    return model->m_appearance;
}

// Also works before the first appearance: the model is remembered, and UiCharModelSetAppearance
// hands over the composite once it exists.
void UiCharModelSetControlled(UiCharModel* m) {
    CompositeSetControlledPlayer(m->m_composite);
    s_controlled = m;
}

void UiCharModelSetPosition(UiCharModel* m, Coord3f position, Coord3f forward) {
    m->m_position = position;
    m->m_forward = forward;
    if (m->m_model)
        UiModelSysGet().setPositionForward(m->m_model, position, forward);
}

// Replaces the list without touching the sequence now playing; a count of 0 empties it, which
// brings in PlaySequence's fallback.
void UiCharModelSetSequences(UiCharModel* m, unsigned list, unsigned count, const uint32_t seqIds[]) {
    ASSERT_TEXT(list < UI_CHAR_MODEL_SEQ_LISTS, "sequence < arrsize(m_sequence)");
    m->m_sequence[list].SetCount(0);
    for (unsigned i = 0; i < count; ++i)
        m->m_sequence[list].Add(seqIds[i]);
}

void UiCharModelRestartPhase(UiCharModel* m) {
    m->m_restartPhase |= 1;
}

void UiCharModelSetOpacityTarget(UiCharModel* m, float target) {
    m->m_opacityTarget = target;
}

void UiCharModelSetItem(UiCharModel* m, uint32_t compositeId, uint32_t color, uint32_t third) {
    ASSERT_TEXT(m->m_composite, "m_composite");
    CompositeSetItem(m->m_composite, compositeId, color, third);
}

void UiCharModelClearItems(UiCharModel* m) {
    ASSERT_TEXT(m->m_composite, "m_composite");
    CompositeClearSlots(m->m_composite);
}

// Needs the appearance set first, for the composite and for the profession decoded from it. One
// dye is settled before the loop, so all pieces share a colour; a type without a starter item is
// skipped.
void UiCharModelSetStarter(UiCharModel* m, unsigned chapter, uint32_t color) {
    UiCharModelClearItems(m);
    const uint32_t dye = IsDye(color) ? color : ConstDyeGetColor(RandomGetUnsigned() % CONST_DYES);
    const unsigned profession = CharCliAppearanceDecode(CHAR_APPEARANCE_PROFESSION, m->m_appearance);
    for (unsigned type = 0; type < CONST_STARTER_TYPES; ++type) {
        uint32_t second = 0;
        if (const uint32_t item = ConstItemGetStarter(chapter, profession, type, &second))
            CompositeSetItem(m->m_composite, item, dye, second);
    }
}

void UiCharModelLink(UiCharModel* m, unsigned fileId) {
    ASSERT_TEXT(!m->m_linked, "!m_linked");
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    HModel linked = ModelCreate(path, m->m_position, 0, nullptr);
    // On failure m_linked stays null, so a later call may try again.
    if (!ModelIsLoaded(linked) || !m->m_model) {
        HandleClose(HandleToRec(linked));
        return;
    }
    m->m_linked = linked;
    ModelLink(m->m_model, ModelGetLinkKey(linked), linked, 0);
}

void UiCharModelSetItemValue(UiCharModel* m, uint32_t value, unsigned index) {
    ASSERT(index < UI_CHAR_MODEL_ITEM_VALUES);
    ASSERT_TEXT(m->m_composite, "m_composite");
    ASSERT_TEXT(m->m_model, "m_model");
    m->m_itemValues[index] = value;
    static_assert(UI_CHAR_MODEL_ITEM_VALUES == UI_CHAR_MODEL_SLOTS);
    UiCharModelSetItemSlot(m->m_composite, m->m_model, m->m_itemValues, nullptr, index, 0);
}

void UiCharModelUpdateVisibility(UiCharModel* m) {
    if (m->m_model)
        UiModelSysGet().removeVisibility(m->m_model, UI_CHAR_MODEL_VIS_HIDDEN);
}

// The render list is dropped first, so every early return leaves it empty and appends nothing.
void UiCharModelAnimate(UiCharModel* m, float seconds, TArray<HGrModel>* models) {
    CloseRenderModels(m);
    if (!m->m_model)
        return;
    if (m->m_opacity != m->m_opacityTarget) {
        const float step = FADE_PER_SECOND * seconds;
        const float diff = m->m_opacityTarget - m->m_opacity;
        // The last step lands exactly on the target instead of swinging around it. Fading from 1
        // to 0 with 0.1 s frames, a step is 0.4: opacity goes 0.6, 0.2, 0, sent to the model as
        // 153, 51, 0.
        m->m_opacity = std::fabs(diff) <= step ? m->m_opacityTarget : m->m_opacity + (diff > 0 ? step : -step);
        ModelSetOpacity(m->m_model, (unsigned)std::lround(m->m_opacity * 255));
    }
    m->m_time += seconds;
    // A fully faded character keeps its clock running but is not animated; a requested phase
    // restart waits until it is visible.
    if (m->m_opacity == 0)
        return;
    float step = seconds;
    if (m->m_restartPhase & 1) {
        m->m_restartPhase &= ~1u;
        // The phase lies between 0 and 0.49 of the duration: a roll of 25 in a 4 s sequence starts
        // at 1 s. It replaces the elapsed time for this frame, so characters restarted together do
        // not move in step.
        step = (float)(RandomGetUnsigned() % PHASE_STEPS) * PHASE_STEP * m->m_duration;
        m->m_time = step;
    }
    UiModelSysGet().animate(m->m_model, step, &m->m_renderModels);
    if (models)
        UiCharModelAppendModels(m, models);
}

// Adds to what the list already holds. The handles still belong to the model and are not closed by
// the receiver.
void UiCharModelAppendModels(UiCharModel* m, TArray<HGrModel>* models) {
    ASSERT_TEXT(models, "models");
    for (HGrModel h : m->m_renderModels)
        models->Add(h);
}

// Without a loaded model both lists stay as the caller passed them.
void UiCharModelGetAttachPoints(UiCharModel* m, uint32_t key, TArray<Coord3f>* positions,
                                TArray<Coord3f>* directions) {
    if (m->m_model && ModelIsLoaded(m->m_model))
        ModelGetAttachPoints(m->m_model, key, positions, directions);
}

void UiCharModelGetSize(UiCharModel* m, float out[2], float* height) {
    out[0] = out[1] = 0;
    if (height)
        *height = 0;
    if (!m->m_composite || !m->m_model || !ModelIsLoaded(m->m_model) || !m->m_renderModels.Count())
        return;
    // The body-scale slot alone decides the factors; the composite need not be asked.
    const float smallest = CompositeBodyScale(BODY_SCALE_SMALLEST), largest = CompositeBodyScale(BODY_SCALE_LARGEST);
    const float h = UiModelSysGet().measureHeight(m->m_renderModels);
    if (height)
        *height = h;
    // Dividing by the current scale gives the height at scale 1, which the two factors then
    // stretch. A height of 80 at scale 0.8 is 100 unscaled; factors of 0.9 and 1.1 would give 90
    // and 110.
    const float scale = UiCharModelGetScale(m);
    out[0] = smallest * h / scale;
    out[1] = largest * h / scale;
}

float UiCharModelGetScale(UiCharModel* m) {
    return m->m_model ? ModelGetScaleFactor(m->m_model) : 1;
}

HCompositePlayer UiCharModelGetComposite(const UiCharModel* m) {
    return m->m_composite;
}
HModel UiCharModelGetModel(const UiCharModel* m) {
    return m->m_model;
}
HModel UiCharModelGetLinked(const UiCharModel* m) {
    return m->m_linked;
}
float UiCharModelGetOpacity(const UiCharModel* m) {
    return m->m_opacity;
}
float UiCharModelGetTime(const UiCharModel* m) {
    return m->m_time;
}
float UiCharModelGetDuration(const UiCharModel* m) {
    return m->m_duration;
}
unsigned UiCharModelGetSequenceIndex(const UiCharModel* m) {
    return m->m_sequenceIndex;
}
unsigned UiCharModelGetRenderCount(const UiCharModel* m) {
    return m->m_renderModels.Count();
}
UiCharModel* UiCharModelGetControlled() {
    return s_controlled;
}
