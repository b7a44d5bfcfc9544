// The select screen's card selector: a card per slot in the card carousel,
// each a portrait of the slot's character rendered into a texture over a
// background chosen by the region of the character's last map.
#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/model/model.h"
#include "qm/const/constmission.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/char/uichselector.h"
#include "qm/ui/char/uichsummary.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uicardselect.h"

namespace {

const unsigned TARGETS = 8;
const Coord2u TARGET_SIZE = {128, 128};
const uint32_t CAPS_RENDER_TARGETS = 0x80000;
const unsigned DEFAULT_ART = 164398;
const uint32_t ART_FLAGS = 0x20;
const uint32_t PICTURE_LAYER_FLAGS = GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V;
const uint32_t BACKGROUND_MATERIAL_FLAGS = 0x1c0;
constexpr UiCardSelectParams CAROUSEL = {0.4f, 0.4f, 0, 1, 1.0f, 8};
// The portraits are rendered in turn into one target per visible card.
static_assert(TARGETS == CAROUSEL.visibleCards);
const unsigned CAROUSEL_STYLE = 0x80;
// The portrait's camera: above and in front of the head, a narrow view.
const uint32_t HEAD_ATTACH_KEY = 39456;
// Stands in for the head when the card has no model or the model gives no attach point.
const Coord3f HEAD_DEFAULT = {0, 0, -60};
const Coord3f EYE_OFFSET = {0, 77.07708f, 27.727728f};
// PORTRAIT_FOV is the full angle in radians, and RenderPortrait halves it. At distance 1000 the
// view reaches 1000 * tan(0.105275), about 105.7, to either side of its centre.
const float PORTRAIT_FOV = 0.21055f, PORTRAIT_DISTANCE = 1000;
// The strip behind the cards.
const unsigned STRIP_ART = 200570;
const Coord2u STRIP_ART_SIZE = {1024, 512};
const uint32_t STRIP_ART_FLAGS = 48;
const float STRIP_END = 502;
const unsigned STRIP_LAYER = 1;

const unsigned REGION_DEFAULT = 7;
// Indexed by region, 0 to 26. Some regions share a picture: 0, 25 and 26 use 164400.
const unsigned BACKGROUNDS[27] = {164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420,
                                  164408, 164416, 164412, 256676, 256674, 256670, 256672, 256678, 283980,
                                  283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400};

HGrMaterial PictureMaterial(HGrTexture texture, uint32_t materialFlags) {
    const int op = GR_TEXOP_LOAD;
    return GrMaterialCreate(1, &texture, &op, &PICTURE_LAYER_FLAGS, nullptr, nullptr, materialFlags, 0);
}

// The caller gets just the material to close. The texture handle is released here, so the material
// has to keep the texture alive by itself.
HGrMaterial ArtMaterial(unsigned fileId, uint32_t materialFlags) {
    const HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, ART_FLAGS);
    const HGrMaterial material = PictureMaterial(texture, materialFlags);
    HandleCloseSafe(HandleToRec(texture));
    return material;
}

// A slot's character as the selector holds it: a copy of the record, a counted reference to the
// model, and the quad and material of its background. The two arrays are working space that
// RenderPortrait empties and refills.
struct CharCard {
    HGrModel quad = nullptr;
    HGrMaterial background = nullptr;  // the region's picture, the card's own without targets
    UiCharModel* model = nullptr;
    NetCliCharacter record = {};
    TArray<HGrModel> renderModels{64};
    TArray<Coord3f> attachPoints{21};
};

// Takes null, because an empty slot is stored as a null pointer. Add builds a card with placement
// new in ExeHeapAlloc memory, so it ends with an explicit destructor call and ExeHeapFree; delete
// would not match.
void FreeCard(CharCard* card) {
    if (!card)
        return;
    if (card->model)
        UiCharModelRelease(card->model);
    if (card->quad)
        GrModelClose(card->quad);
    if (card->background)
        GrMaterialClose(card->background);
    card->~CharCard();
    ExeHeapFree(card);
}

// Keeps m_cards and the carousel in step, so that a card has the same index in both: adding
// appends to both, clearing empties both, and removing leaves a null entry. On a render broadcast
// OnRender draws the shown characters into the shared targets and hands the carousel their
// materials. When render targets cannot be had, m_hasTargets stays false and the cards show plain
// backgrounds.
class CUiCharSelector final : public CUiCtl {
public:
    CUiCharSelector() {
        m_defaultMaterial = ArtMaterial(DEFAULT_ART, 0);
        if (!(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGETS))
            return;
        // Each target is bound once as it is made. The result of the flush after the loop decides
        // for all eight together: on failure none of them is kept.
        for (unsigned i = 0; i < TARGETS; ++i) {
            m_targets[i] = GrTextureCreateRenderTarget(TARGET_SIZE, 0);
            m_targetMaterials[i] = PictureMaterial(m_targets[i], 0);
            GrDeviceFlush(nullptr);
            GrDeviceSetRenderTarget(nullptr, m_targets[i], false);
        }
        m_hasTargets = GrDeviceFlush(nullptr) != 0;
        GrDeviceSetRenderTarget(nullptr, nullptr, true);
        if (!m_hasTargets)
            CloseTargets();
    }
    ~CUiCharSelector() {
        for (CharCard* card : m_cards)
            FreeCard(card);
        GrMaterialClose(m_defaultMaterial);
        CloseTargets();
    }

    void OnCreate(void*) override {
        // Carousel() finds this frame again as child 0. CAROUSEL is passed by address and has
        // static storage, so the pointer stays valid after the call.
        FrameCreate(m_frameId, CAROUSEL_STYLE, 0, UiCardSelectProc, (uintptr_t)&CAROUSEL, L"Cards");
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_RENDER);
    }
    void OnBuildContent(void* p1) override;
    void OnShow(void* p1) override {
        if (p1)
            FrameSendMsg(Carousel(), UI_CARD_MSG_FADE_IN, nullptr, nullptr);
    }
    void OnRender(void*) override;
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != 0 || n->notifyId != UI_CARD_NOTIFY_CHOSEN || !n->notifyParam)
            return;
        const UiCardNotice& notice = *(const UiCardNotice*)n->notifyParam;
        ASSERT_TEXT(notice.index >= 0 && (unsigned)notice.index < m_cards.Count(), "index < m_cards.Count()");
        const CharCard* card = m_cards[(unsigned)notice.index];
        // The choice lives on the stack and its name points into the card's record, so a receiver
        // must copy what it wants to keep. An empty slot is reported too, with its index.
        const UiCharSelectorChoice choice = {card ? card->record.name : nullptr, notice.flag, notice.index};
        FrameNotify(m_frameId, UI_CHAR_SELECTOR_NOTIFY_CHOSEN, (uintptr_t)&choice, nullptr);
    }

    int Message(unsigned msgId, void* p1, void* p2) {
        switch (msgId) {
        case UI_CHAR_SELECTOR_MSG_ADD: Add((const UiCharSlotAdd*)p1); return 0;
        case UI_CHAR_SELECTOR_MSG_CLEAR:
            // The carousel drops its cards first, while the backgrounds it may be showing still
            // exist.
            FrameSendMsg(Carousel(), UI_CARD_MSG_CLEAR, nullptr, nullptr);
            for (CharCard* card : m_cards)
                FreeCard(card);
            m_cards.SetCount(0);
            return 0;
        case UI_CHAR_SELECTOR_MSG_SELECT: {
            const wchar_t* name = (const wchar_t*)p1;
            if (!name) {
                FrameSendMsg(Carousel(), UI_CARD_MSG_SELECT, (void*)(intptr_t)-1, nullptr);
            } else if (const int at = Find(name); at >= 0) {
                FrameSendMsg(Carousel(), UI_CARD_MSG_SELECT, (void*)(intptr_t)at, nullptr);
            }
            return 0;
        }
        case UI_CHAR_SELECTOR_MSG_GET_SELECTED:
            ASSERT_TEXT(p2, "index");
            FrameSendMsg(Carousel(), UI_CARD_MSG_GET_SELECTED, nullptr, p2);
            return 0;
        case UI_CHAR_SELECTOR_MSG_REMOVE: {
            const int at = Find((const wchar_t*)p1);
            if (at < 0)
                return 0;
            FreeCard(m_cards[(unsigned)at]);
            // The entry becomes null and is not taken out, so later cards keep their indices: with
            // five cards, removing index 2 leaves 3 and 4 where they were.
            m_cards[(unsigned)at] = nullptr;
            const UiCardSetMaterial set = {(uint32_t)at, m_defaultMaterial};
            FrameSendMsg(Carousel(), UI_CARD_MSG_SET_MATERIAL, (void*)&set, nullptr);
            return 0;
        }
        case UI_CHAR_SELECTOR_MSG_RENAME: {
            const UiCharRenamed* names = (const UiCharRenamed*)p1;
            ASSERT_TEXT(names, "names");
            const int at = Find(names->oldName);
            if (at >= 0)
                StrCopy(m_cards[(unsigned)at]->record.name, names->newName, NETCLI_NAME_CHARS);
            return 0;
        }
        default: return 0;
        }
    }

private:
    FrameId Carousel() const { return FrameGetChild(m_frameId, 0); }
    // Gives the first match, or -1 for a null name or none. Null entries are skipped, so an empty
    // slot cannot be found by name.
    int Find(const wchar_t name[]) const {
        if (!name)
            return -1;
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            if (m_cards[i] && !StrCmp(m_cards[i]->record.name, name))
                return (int)i;
        return -1;
    }
    // Runs a second time from the destructor when the constructor has already given up the
    // targets; nulling the handles keeps that pass from closing them again.
    void CloseTargets() {
        for (unsigned i = 0; i < TARGETS; ++i) {
            if (m_targetMaterials[i])
                GrMaterialClose(m_targetMaterials[i]);
            HandleCloseSafe(HandleToRec(m_targets[i]));
            m_targetMaterials[i] = nullptr;
            m_targets[i] = nullptr;
        }
        m_hasTargets = false;
    }
    // A null add or a null entry still appends a null pointer and a carousel card, which keeps the
    // two lists equally long.
    void Add(const UiCharSlotAdd* add) {
        CharCard* card = nullptr;
        if (add && add->entry) {
            card = new (ExeHeapAlloc(sizeof(CharCard), 0, __FILE__, __LINE__)) CharCard();
            card->record = *add->entry;
            // Forces an end to the name, so that the StrCmp in Find stops inside the array.
            card->record.name[NETCLI_NAME_CHARS - 1] = 0;
            card->model = add->model;
            if (card->model)
                UiCharModelAddRef(card->model);
            card->background = ArtMaterial(UiCharSelectorBackground(card->record.summaryBytes, card->record.summary),
                                           BACKGROUND_MATERIAL_FLAGS);
            const float rect[4] = {-1, -1, 1, 1};
            card->quad = GrBuildQuadModel(rect, 0, GR_BUILD_TEX_UNIT, card->background);
            if (card->quad) {
                // The quad gets a flat camera of its own, set once: the matrices are made current,
                // stored in the model, and the earlier view and projection are popped back.
                // RenderPortrait can then draw it under any transforms.
                GrTransformPush(GR_TRANSFORM_PROJECTION);
                GrTransformPush(GR_TRANSFORM_VIEW);
                GrTransformIdentity(GR_TRANSFORM_WORLD);
                GrTransformIdentity(GR_TRANSFORM_VIEW);
                GrTransformIdentity(GR_TRANSFORM_PROJECTION);
                GrTransformOrtho(GR_TRANSFORM_PROJECTION, {-1, -1, 1, 1}, 1);
                GrModelSetWorldTransform(card->quad, 0);
                GrModelSetCamera(card->quad);
                GrTransformPop(GR_TRANSFORM_VIEW, 1);
                GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
            }
        }
        m_cards.Add(card);
        const UiCardAdd carouselCard = {1, m_defaultMaterial, 0, 0, 1, 1};
        FrameSendMsg(Carousel(), UI_CARD_MSG_ADD, (void*)&carouselCard, nullptr);
        // Without targets no portrait is drawn: the card shows its background.
        if (card && card->background && !m_hasTargets) {
            const UiCardSetMaterial set = {m_cards.Count() - 1, card->background};
            FrameSendMsg(Carousel(), UI_CARD_MSG_SET_MATERIAL, (void*)&set, nullptr);
        }
    }
    void RenderPortrait(CharCard* card, unsigned target);

    TArray<CharCard*> m_cards{64};
    HGrMaterial m_defaultMaterial = nullptr;
    // The last target used. Starting at 7 makes the first portrait take (7 + 1) % 8 = 0.
    unsigned m_nextTarget = TARGETS - 1;
    HGrMaterial m_targetMaterials[TARGETS] = {};
    HGrTexture m_targets[TARGETS] = {};
    bool m_hasTargets = false;
};

void CUiCharSelector::OnBuildContent(void* p1) {
    const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
    if (!(build.invalidLayers & (1u << STRIP_LAYER)))
        return;
    const float w = build.clientWidth, h = build.clientHeight;
    // A frame narrower than 1004 is split between the two ends. At width 800 the left end shows
    // art columns 1 to 400, the right 604 to 1003, and there is no middle. At 1600 the ends are
    // 502 wide and the middle spans 502 to 1098.
    const float end = w < 2 * STRIP_END ? w / 2 : STRIP_END;
    // Each end shows the art's outer part, as far in as the end is wide; the
    // middle stretches the art's centre column.
    const unsigned endPixels = (unsigned)end;
    const Coord2u top = {1, 1};
    const unsigned rows = STRIP_ART_SIZE.y - 2;
    const FrameArtRegion left = {top, {endPixels, rows}, GR_TEXOP_BLEND_ALPHA, STRIP_ART_FLAGS};
    const FrameArtRegion right = {{(unsigned)(2 * STRIP_END) - endPixels, 1}, {endPixels, rows}, GR_TEXOP_BLEND_ALPHA,
                                  STRIP_ART_FLAGS};
    const FrameArtRegion middle = {{(unsigned)STRIP_END, 1}, {1, rows}, GR_TEXOP_BLEND_ALPHA, STRIP_ART_FLAGS};
    const UiArtPath art(STRIP_ART);
    FrameAddArtFile(m_frameId, {0, 0, end, h}, art.path, STRIP_ART_SIZE, left, STRIP_LAYER);
    if (w > 2 * end)
        FrameAddArtFile(m_frameId, {end, 0, w - end, h}, art.path, STRIP_ART_SIZE, middle, STRIP_LAYER);
    FrameAddArtFile(m_frameId, {w - end, 0, w, h}, art.path, STRIP_ART_SIZE, right, STRIP_LAYER);
}

// At most one portrait per card a frame, and only for the cards the
// carousel shows; the targets are taken in turn.
void CUiCharSelector::OnRender(void*) {
    if (!m_hasTargets || !FrameIsVisible(m_frameId))
        return;
    const FrameId carousel = Carousel();
    for (unsigned i = 0; i < m_cards.Count(); ++i) {
        CharCard* card = m_cards[i];
        uint32_t wanted = 0;
        if (card)
            FrameSendMsg(carousel, UI_CARD_MSG_IS_SHOWN, (void*)(uintptr_t)i, &wanted);
        if (!wanted)
            continue;
        // The turn carries on from frame to frame, so a card does not keep one target. With three
        // cards shown, one frame uses 0, 1, 2 and the next 3, 4, 5, which is why the material is
        // sent again after each portrait.
        m_nextTarget = (m_nextTarget + 1) % TARGETS;
        RenderPortrait(card, m_nextTarget);
        const UiCardSetMaterial set = {i, m_targetMaterials[m_nextTarget]};
        FrameSendMsg(carousel, UI_CARD_MSG_SET_MATERIAL, (void*)&set, nullptr);
    }
}

void CUiCharSelector::RenderPortrait(CharCard* card, unsigned target) {
    // Both lists still hold the entries of the card's last portrait; without this the models would
    // pile up and be drawn repeatedly.
    card->attachPoints.SetCount(0);
    card->renderModels.SetCount(0);
    if (card->model) {
        UiCharModelGetAttachPoints(card->model, HEAD_ATTACH_KEY, &card->attachPoints, nullptr);
        UiCharModelAppendModels(card->model, &card->renderModels);
    }
    const Coord3f head = card->attachPoints.Count() ? card->attachPoints[0] : HEAD_DEFAULT;
    const Coord3f eye = head + EYE_OFFSET;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, head, {0, 0, -1});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const float half = PORTRAIT_DISTANCE * std::tan(PORTRAIT_FOV / 2);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, {-half, -half, half, half}, PORTRAIT_DISTANCE);
    // Needs the portrait's view and projection to be current still. The point at the middle of the
    // view and the eye together give the viewing direction.
    const Coord3f centre = GrTransformUnproject(0, 0, false);
    // The scene's own view point stays for the scene.
    ModelViewPush();
    ModelSetViewPoint(centre, NormalizeFast(centre - eye));
    // The camera is stored in the models before the pops, because they are drawn after the earlier
    // transforms are back.
    if (card->renderModels.Count())
        GrModelSetCameraArray(card->renderModels.Count(), card->renderModels.Ptr());
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);

    const uint32_t black = 0;
    // Flushed before the switch, as in the constructor, so that work already queued does not land
    // in the portrait's target.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, m_targets[target], true);
    // The frame last drawn left its viewport: the portrait takes the whole target.
    GrDeviceSetViewport(nullptr, {0, 0, 1, 1});
    // Only depth is cleared, or the target's previous portrait could hide parts of this one. The
    // colour is covered by the background quad, which fills the target.
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    // The background first, under the character: it writes no depth.
    if (card->quad)
        GrDeviceRender(nullptr, 1, &card->quad, 0);
    if (card->renderModels.Count())
        GrDeviceRender(nullptr, card->renderModels.Count(), card->renderModels.Ptr(), 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceFlush(nullptr);
    // Pairs with the ModelViewPush above; a return added between them would leave the scene with
    // the portrait's view point.
    ModelViewPop();
}

}  // namespace

unsigned UiCharSelectorBackground(unsigned summaryBytes, const uint8_t summary[]) {
    UiCharSummary parsed;
    unsigned error = 0;
    unsigned region = REGION_DEFAULT;
    const unsigned bytes = summaryBytes < NETCLI_SUMMARY_BYTES ? summaryBytes : NETCLI_SUMMARY_BYTES;
    // The map is checked before the client data lookup, and the region word before it indexes the
    // table. Word 26 picks 164400; 27 is outside, so region 7 stays and gives 164404.
    if (UiCharSummaryParse(&parsed, bytes, summary, &error) && !error && parsed.m_mapId < MISSIONS) {
        const uint32_t word = ConstMissionGetClientData(parsed.m_mapId).words[CONST_MISSION_WORD_LOADING_REGION];
        if (word < sizeof(BACKGROUNDS) / sizeof(BACKGROUNDS[0]))
            region = word;
    }
    return BACKGROUNDS[region];
}

int UiCharSelectorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Messages 70 to 75 go to the instance that hdr->param leads to, if there is one. The test is
    // a range, so a new message must lie between ADD and RENAME or the bound has to move.
    if (hdr->msgId >= UI_CHAR_SELECTOR_MSG_ADD && hdr->msgId <= UI_CHAR_SELECTOR_MSG_RENAME && hdr->param &&
        *hdr->param)
        return UiCtlInstance::Ptr<CUiCharSelector>(*hdr)->Message(hdr->msgId, p1, p2);
    return UiCtlInstanceProc<CUiCharSelector>(hdr, p1, p2);
}
