// The card carousel: cards on a Catmull-Rom arc through control points laid
// out for the frame's shape, placed, scaled and flipped up every render, and
// drawn with their own perspective camera in the frame's viewport.
#include "qm/ui/uicardselect.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/smoothdamp.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlring.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/ui.h"
#include "qm/ui/uicardint.h"

namespace {

const float PI = 3.14159265f;
const Coord3f EYE = {0, 0, -1.3032253f};
const float DEFAULT_FOV = 1.308997f;         // 75 degrees, the view 2 across at z = 0
// Equals 0.5 / 1.3032253, half a unit of width over the eye's distance from z = 0. EYE,
// DEFAULT_FOV and this value therefore have to change together.
const float FOV_SLOPE = 0.3836635f;          // tan(fov / 2) / the view's width at z = 0
const float VIEW_DISTANCE = 100;
const float INNER_SHARE = 0.875f;            // of the card: the picture
const float PICTURE_Z = -0.005f;
// Nearer the eye than the picture, so the light runs in front of it, yet still behind the body's
// front face.
const float EDGE_Z = -0.015f, EDGE_BORDER = 0.0234375f;
const float RAY_SPREAD = 0.01f;
const float FADE_SMOOTH = 0.2f, FADE_STAGGER = 0.5f;
const float SCALE_SMOOTH = 0.1f, SCALE_CHOSEN = 1.2f, SCALE_HOVERED = 1.1f;
const float SCROLL_SMOOTH = 0.5f, SCROLL_SETTLED = 0.001f;
const float EDGE_LIGHT_SPEED = 0.5f;
const float EDGE_ZONE = 0.75f, EDGE_GAIN = 4, EDGE_SPEED = 8;
const float TANGENT_MIN = 1e-8f;
const unsigned SOUND_CARD = 175326, SOUND_HOVER = 175324, SOUND_CHOICE = 175330;
// OnKeyDown tests these as one range from KEY_DOWN to KEY_UP, so they must stay consecutive.
const unsigned KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31, KEY_FLAGS = 4;
const unsigned CLASS_STYLES = 0x40;  // normalised mouse positions
// UiCardSelectProc hands ids up to this one to Message. A new message with a higher id has to
// raise it.
const unsigned MSG_LAST = UI_CARD_MSG_SET_MATERIAL;

const uint32_t CARD_FADE_STARTED = 0x1;
const uint32_t CARD_SELECTABLE = 0x2;
const uint32_t CARD_HOVERED = 0x4;  // or selected
const uint32_t CARD_CHOSEN = 0x8;
// Set by Place for a card on the arc whose fade has begun, cleared by Update when the card leaves
// the arc, and read by Draw.
const uint32_t CARD_DRAWN = 0x20;

// One body serves every card of every carousel; each card draws a clone.
HGrModel s_body;
int s_cardCount;

// The count covers the cards of all carousels. The first card builds the shared body, and the
// matching ReleaseBody of the last one closes it, so a later card builds it afresh.
HGrModel AcquireBody() {
    if (!s_cardCount++)
        s_body = UiCardBodyModelCreate();
    return GrModelClone(s_body);
}

void ReleaseBody(HGrModel clone) {
    GrModelClose(clone);
    ASSERT_TEXT(s_cardCount > 0, "s_cardCount");
    if (!--s_cardCount) {
        GrModelClose(s_body);
        s_body = nullptr;
    }
}

void PlaySound(unsigned fileId) {
    UiPlaySound(UiArtPath(fileId).path, false);
}

// The picture: a quad over the card's inner rectangle with a part of the material's texture.
HGrModel PictureModel(const FrameRect& r, const UiCardAdd& add) {
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Bottom row first. The texture's v runs downward, so the bottom corners take v1 and the top
    // corners v0.
    const Vertex vertices[4] = {
        {r.x0, r.y0, PICTURE_Z, 0, 0, -1, add.u0, add.v1}, {r.x1, r.y0, PICTURE_Z, 0, 0, -1, add.u1, add.v1},
        {r.x0, r.y1, PICTURE_Z, 0, 0, -1, add.u0, add.v0}, {r.x1, r.y1, PICTURE_Z, 0, 0, -1, add.u1, add.v0}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    const HGrGeometry geometry = GrGeometry(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1),
                                                           vertices, 6, indices, 0));
    const HGrModel model = GrModelCreate(1, &geometry, &add.material, nullptr, nullptr);
    HandleClose(HandleToRec(geometry));
    return model;
}

// Holds three models but has no destructor: CUiCardSelect::Free has to release them before the
// delete, or the shared body's count would never return to zero.
struct Card {
    HGrModel body = nullptr;
    uint32_t flags = 0;
    HGrModel picture = nullptr;
    SmoothDampFloat scale{SCALE_SMOOTH, 1, 1, 0};
    float edgePhase = 0;
    HGrModel edge = nullptr;
};

// Every render runs Update, which advances the fades and the scroll and then has Place set the
// transforms and flags of the cards on the arc. Draw only collects the models Place has marked.
// Mouse handlers store the position, which both the hover test and the click test turn into a ray.
// Owner notifications can end this object, so code after one must first check that the frame is
// still valid.
class CUiCardSelect final : public CUiCtl {
public:
    ~CUiCardSelect() { Clear(); }

    void OnCreate(void* createParam) override {
        // The create parameter is a pointer to the caller's pointer, hence the double dereference.
        const UiCardSelectParams* params = *(const UiCardSelectParams* const*)createParam;
        ASSERT_TEXT(params, "params");
        m_params = *params;
        ASSERT_TEXT(m_params.visibleCards >= 2, "m_params.visibleCards >= 2");
        const float w = m_params.cardWidth / 2, h = m_params.cardHeight / 2;
        // For a card 0.4 wide, w is 0.2 and the picture spans -0.175 to 0.175. Add builds the
        // picture and the edge light from this rectangle, so it has to be set before any card
        // arrives.
        m_inner = {-INNER_SHARE * w, -INNER_SHARE * h, INNER_SHARE * w, INNER_SHARE * h};
        // A render may come before the first layout, and the curve needs at least one control
        // point.
        UiCardSelectLayoutCurve(m_params, 1, 1, &m_view);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_RENDER);
        FrameSetStateFlag1000(m_frameId, true);
        for (unsigned key : {KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_UP})
            FrameRegisterKey(m_frameId, key, KEY_FLAGS);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        m_size = {layout.clientWidth, layout.clientHeight};
        UiCardSelectLayoutCurve(m_params, m_size.x, m_size.y, &m_view);
    }
    void OnMouse(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        m_mouse = {m.x, m.y};
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        // HitCard reads m_mouse, so the click's own position is stored first.
        m_mouse = {m.x, m.y};
        const int hit = HitCard();
        if (hit < 0)
            return;
        if (m_cards[(unsigned)hit]->flags & CARD_SELECTABLE)
            Select((unsigned)hit, m.doubleClick & 1);
        else
            FrameNotify(m_frameId, UI_CARD_NOTIFY_REFUSED, (uintptr_t)hit, nullptr);
    }
    void OnKeyDown(void* p1) override {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        if (!m_cards.Count() || key < KEY_DOWN || key > KEY_UP)
            return;
        const bool forward = key == KEY_RIGHT || key == KEY_UP;
        const unsigned n = m_cards.Count();
        // With nothing selected the search starts one place outside the row: forward from n - 1
        // steps first to card 0, backward from 0 steps first to n - 1. Adding n before subtracting
        // keeps the unsigned index from wrapping below zero. After n steps the search is back at
        // its start, so a selected card that is the only selectable one is chosen again.
        unsigned at = m_selected >= 0 ? (unsigned)m_selected : forward ? n - 1 : 0;
        for (unsigned step = 0; step < n; ++step) {
            at = forward ? (at + 1) % n : (at + n - 1) % n;
            if (m_cards[at]->flags & CARD_SELECTABLE) {
                Select(at, false);
                return;
            }
        }
    }
    void OnRender(void* p1) override { Update(*(const float*)p1); }
    void OnViewport(void* p1) override { Draw(*(const FrameMsgViewport*)p1); }

    // Messages that take an index carry it in the value of p1 itself, not behind a pointer.
    int Message(unsigned msgId, void* p1, void* p2) {
        switch (msgId) {
        case UI_CARD_MSG_ADD: Add(*(const UiCardAdd*)p1); return 0;
        case UI_CARD_MSG_CLEAR: Clear(); return 0;
        case UI_CARD_MSG_DISABLE: SetSelectable((unsigned)(uintptr_t)p1, false); return 0;
        case UI_CARD_MSG_ENABLE: SetSelectable((unsigned)(uintptr_t)p1, true); return 0;
        case UI_CARD_MSG_GET_SELECTED:
            ASSERT_TEXT(p2, "index");
            *(int32_t*)p2 = m_selected;
            return 0;
        case UI_CARD_MSG_IS_SHOWN: {
            ASSERT_TEXT(p2, "flag");
            const unsigned index = (unsigned)(uintptr_t)p1;
            // An index past the end becomes -1, which is off the arc, so the answer is 0 rather
            // than an assertion.
            const float t = index < m_cards.Count() ? CardPos(index) : -1;
            *(uint32_t*)p2 = t >= 0 && t <= 1;
            return 0;
        }
        case UI_CARD_MSG_FADE_IN:
            ASSERT_TEXT(m_fadeIn.Count() == m_cards.Count(), "m_fadeIn.Count() == m_cards.Count()");
            for (unsigned i = 0; i < m_cards.Count(); ++i) {
                m_fadeIn[i].m_current = 0;
                m_fadeIn[i].m_target = 1;
                // Clearing the flag lets Update play each card's sound again when its turn comes.
                m_cards[i]->flags &= ~CARD_FADE_STARTED;
            }
            m_fadeStage = 0;
            m_fadeTime = 0;
            return 0;
        case UI_CARD_MSG_SELECT: {
            const int index = (int)(intptr_t)p1;
            // The signed comparison lets -1 through even when there are no cards.
            ASSERT_TEXT(index < (int)m_cards.Count(), "index < m_cards.Count()");
            m_selected = index < 0 ? -1 : index;
            // No CHOSEN notice goes out here. Place still sends a HOVER notice when the newly
            // selected card's state changes on the arc.
            ScrollTo();
            return 0;
        }
        case UI_CARD_MSG_SET_MATERIAL: {
            const UiCardSetMaterial& set = *(const UiCardSetMaterial*)p1;
            ASSERT_TEXT(set.index < m_cards.Count(), "msg.index < m_cards.Count()");
            GrModelSetMaterial(m_cards[set.index]->picture, set.material);
            return 0;
        }
        default: return 0;
        }
    }

private:
    float CardPos(unsigned i) const {
        return UiCardSelectCardPos(m_cards.Count(), m_params.visibleCards, i, m_scroll.m_current);
    }

    // m_cards and m_fadeIn run in parallel: entry i of one belongs to entry i of the other, so
    // they grow here and shrink in Clear together.
    void Add(const UiCardAdd& add) {
        Card* card = new Card;
        card->flags = add.selectable ? CARD_SELECTABLE : 0;
        card->body = AcquireBody();
        card->picture = PictureModel(m_inner, add);
        card->edge = UiRingModelCreate(m_inner, EDGE_BORDER, EDGE_Z);
        m_cards.Add(card);
        m_fadeIn.Add(SmoothDampFloat{FADE_SMOOTH, 0, 1, 0});
    }
    void Free(Card* card) {
        // The body goes through ReleaseBody so that the shared count falls with it.
        ReleaseBody(card->body);
        GrModelClose(card->picture);
        GrModelClose(card->edge);
        delete card;
    }
    // The fade clock keeps running. Once it has passed FADE_STAGGER, cards added later start to
    // flip up without waiting for their turn, unless UI_CARD_MSG_FADE_IN resets it.
    void Clear() {
        for (Card* card : m_cards)
            Free(card);
        m_cards.SetCount(0);
        m_fadeIn.SetCount(0);
        m_selected = -1;
    }
    void SetSelectable(unsigned index, bool selectable) {
        ASSERT_TEXT(index < m_cards.Count(), "index < m_cards.Count()");
        Card* card = m_cards[index];
        if (selectable) {
            card->flags |= CARD_SELECTABLE;
            return;
        }
        card->flags &= ~CARD_SELECTABLE;
        if (m_selected != (int)index)
            return;
        // The next selectable card after it, wrapping round.
        const unsigned n = m_cards.Count();
        // Starts at 1 and stops short of n, so the card just disabled is not tried again. If no
        // other card is selectable, the selection stays where it is.
        for (unsigned step = 1; step < n; ++step) {
            const unsigned at = (index + step) % n;
            if (m_cards[at]->flags & CARD_SELECTABLE) {
                Select(at, false);
                return;
            }
        }
    }

    void Select(unsigned index, bool activate) {
        PlaySound(SOUND_CHOICE);
        // Set before the notification, so an owner that asks for the selection from its handler
        // gets the new index.
        m_selected = (int)index;
        const UiCardNotice notice = {activate ? 1u : 0u, (int32_t)index};
        const FrameId self = m_frameId;  // the owner may let go of this control in the notification
        FrameNotify(self, UI_CARD_NOTIFY_CHOSEN, (uintptr_t)&notice, nullptr);
        // An activation ends here, without marking the card or scrolling. The validity test uses
        // the copied id because members may no longer exist.
        if (activate || !FrameIsValid(self))
            return;
        for (unsigned i = 0; i < m_cards.Count(); ++i)
            m_cards[i]->flags = (m_cards[i]->flags & ~CARD_CHOSEN) | (i == index ? CARD_CHOSEN : 0);
        ScrollTo();
    }

    // Brings the selected card to where card a stands when it nears an end.
    void ScrollTo() {
        if (m_selected < 0)
            return;
        const unsigned v = m_params.visibleCards;
        int first = -1;
        // Finds the leftmost card on the arc; it stays -1 when none stands there.
        for (unsigned i = 0; i < m_cards.Count() && first < 0; ++i) {
            const float t = CardPos(i);
            if (t >= 0 && t <= 1)
                first = (int)i;
        }
        const float c = CardPos((unsigned)m_selected);
        int a;
        // With 9 cards, 5 visible and scroll 0, cards 2 to 6 stand at 0, 0.25, 0.5, 0.75 and 1.
        // Selecting card 6 gives c = 1 and a = 2 + 5 - 3 = 4, whose place is 0.5, so the target
        // becomes -0.5. Selecting card 2 gives a = 3 and a target of 0.25. Cards between 0.1 and
        // 0.9 cause no scrolling.
        if (c > 0.9f)
            a = first + (int)v - 3;
        else if (c < 0.1f)
            a = first + 1;
        else
            return;
        // Counted in gaps from card 0, so a need not be the index of an existing card.
        const float at = UiCardSelectCardPos(m_cards.Count(), v, 0, m_scroll.m_current) + (float)a / (float)(v - 1);
        m_scroll.m_target = m_scroll.m_current - (c - at);
    }

    // Overwrites the current view and projection, so callers push both before and pop them
    // afterwards.
    void SetCamera() const {
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, EYE, {0, 0, 0}, {0, 1, 0});
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        // Falls back to a square until a layout has given a size, which avoids dividing by zero.
        const float aspect = m_size.x > 0 && m_size.y > 0 ? m_size.x / m_size.y : 1;
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, m_view.fov, VIEW_DISTANCE, aspect, GR_PERSPECTIVE_HORIZONTAL);
    }
    // Whether the mouse ray meets the card's picture.
    bool Hits(const Card& card, Coord3f direction) const {
        float distance = 1e30f;
        return GrModelIntersectRay(card.picture, EYE, direction, RAY_SPREAD, &distance, 0);
    }
    // Uses the same camera as Draw, so the ray meets the pictures where they appear on screen.
    Coord3f MouseRay() const {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        SetCamera();
        const Coord3f direction = GrTransformScreenToRay(m_mouse.x, m_mouse.y);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        return direction;
    }
    // The first card on the arc under the mouse, in index order; -1 none.
    int HitCard() const {
        const Coord3f direction = MouseRay();
        for (unsigned i = 0; i < m_cards.Count(); ++i) {
            const float t = CardPos(i);
            // The test uses the transform from the card's last Place. Cards off the arc are not
            // placed and would be tested at an old position.
            if (t >= 0 && t <= 1 && Hits(*m_cards[i], direction))
                return (int)i;
        }
        return -1;
    }

    void Update(float dt);
    void UpdateScroll(float dt);
    void Place(unsigned i, float t, float dt, Coord3f mouseRay);
    void Draw(const FrameMsgViewport& viewport);

    UiCardSelectParams m_params = {};
    FrameRect m_inner = {};
    TArray<Card*> m_cards{64};
    FrameVec2 m_size = {0, 0};
    TArray<SmoothDampFloat> m_fadeIn{16};
    FrameVec2 m_mouse = {0, 0};
    TArray<HGrModel> m_drawList{64};
    int m_selected = -1;
    // Measured in arc lengths: adding 1 moves a card from the left end to the right end.
    SmoothDampFloat m_scroll{SCROLL_SMOOTH, 0, 0, 0};
    UiCardView m_view;
    // 0 after creation or a fade restart, then 1 and 2 on the next two renders; the fade clock
    // runs only after that.
    unsigned m_fadeStage = 0;
    float m_fadeTime = 0;
};

void CUiCardSelect::Update(float dt) {
    // The dt of the first two renders is left out, so a long first frame does not use up the
    // stagger.
    if (m_fadeStage < 2)
        ++m_fadeStage;
    else
        m_fadeTime += dt;
    const unsigned n = m_cards.Count();
    for (unsigned i = 0; i < n; ++i) {
        // Spreads the starts evenly over FADE_STAGGER: five cards begin at 0, 0.125, 0.25, 0.375
        // and 0.5. A single card starts at 0, without a division by zero.
        const float start = n > 1 ? FADE_STAGGER * (float)i / (float)(n - 1) : 0;
        if (m_fadeTime - start <= 0)
            continue;
        m_fadeIn[i].Update(dt);
        if (!(m_cards[i]->flags & CARD_FADE_STARTED)) {
            m_cards[i]->flags |= CARD_FADE_STARTED;
            PlaySound(SOUND_CARD);
        }
    }
    // Scrolling comes before placing, so this render's positions already include it.
    UpdateScroll(dt);
    const Coord3f ray = MouseRay();
    const FrameId self = m_frameId;
    // The count is read again each time round because the owner may clear the cards in a hover
    // notification.
    for (unsigned i = 0; i < m_cards.Count(); ++i) {
        const float t = CardPos(i);
        if (t < 0 || t > 1) {
            m_cards[i]->flags &= ~CARD_DRAWN;
            continue;
        }
        Place(i, t, dt, ray);
        if (!FrameIsValid(self))
            return;  // the owner let go of it in a notification
    }
}

void CUiCardSelect::UpdateScroll(float dt) {
    m_scroll.Update(dt);
    const unsigned n = m_cards.Count(), v = m_params.visibleCards;
    float& scroll = m_scroll.m_current;
    // Edge scrolling waits until an earlier movement has settled, so it does not fight the motion
    // ScrollTo started.
    if (FrameIsMouseOver(m_frameId) && std::fabs(scroll - m_scroll.m_target) < SCROLL_SETTLED) {
        // Speed grows with the square of the depth into the zone. With 5 visible cards it is 1.6
        // arc lengths per unit of dt at x = -1, where g is 1, and 0.4 at x = -0.875, where g is
        // 0.5. Current and target move together, which keeps the scroll settled for the next
        // render.
        const float speed = EDGE_SPEED / (float)v * dt;
        if (m_mouse.x < -EDGE_ZONE) {
            const float g = (-EDGE_ZONE - m_mouse.x) * EDGE_GAIN;
            scroll = m_scroll.m_target = scroll + speed * g * g;
        } else if (m_mouse.x > EDGE_ZONE) {
            const float g = (m_mouse.x - EDGE_ZONE) * EDGE_GAIN;
            scroll = m_scroll.m_target = scroll - speed * g * g;
        }
    }
    // Current and target are both pinned at the limit; a target left beyond it would keep pulling
    // and hold edge scrolling off.
    const float limit = UiCardSelectScrollLimit(n, v);
    if (limit == 0)
        scroll = m_scroll.m_target = 0;
    else if (scroll > limit)
        scroll = m_scroll.m_target = limit;
    else if (scroll < -limit)
        scroll = m_scroll.m_target = -limit;
}

void CUiCardSelect::Place(unsigned i, float t, float dt, Coord3f mouseRay) {
    Card& card = *m_cards[i];
    const float fade = m_fadeIn[i].m_current;
    card.flags = fade > 0 ? card.flags | CARD_DRAWN : card.flags & ~CARD_DRAWN;
    // Being chosen outranks being hovered, so a card with both flags grows to 1.2.
    card.scale.m_target = (card.flags & CARD_CHOSEN) ? SCALE_CHOSEN : (card.flags & CARD_HOVERED) ? SCALE_HOVERED : 1;
    card.scale.Update(dt);
    // The remainder keeps the phase below 1: 0.9 plus 0.2 becomes 0.1.
    card.edgePhase = std::fmod(card.edgePhase + dt * EDGE_LIGHT_SPEED, 1.0f);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {-card.edgePhase, 0, 0});
    GrModelSetTextureTransform(card.edge, 0);

    Coord3f position, tangent;
    UiCardSelectCurve(m_view.points, t, &position, &tangent);
    // This is the squared length, so TANGENT_MIN stands for a length of 0.0001. The tangent
    // vanishes at t = 0, where the curve's first three points coincide; the card then faces
    // straight ahead.
    const float length = Dot(tangent, tangent);
    const Coord3f T = length < TANGENT_MIN ? Coord3f{1, 0, 0} : tangent * (1 / std::sqrt(length));
    // For T along x this gives N along z and B along y, the unturned card. The arc lies in the
    // plane y = 0, so T is never parallel to the up vector.
    const Coord3f N = NormalizeFast(Cross(T, {0, 1, 0}));
    const Coord3f B = Cross(N, T);
    // The columns are the card's axes followed by its position.
    const float rows[3][4] = {{T.x, B.x, N.x, position.x}, {T.y, B.y, N.y, position.y}, {T.z, B.z, N.z, position.z}};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    // The card flips up from lying flat as it fades in.
    GrTransformRotate(GR_TRANSFORM_WORLD, fade * PI / 2 - PI / 2, {1, 0, 0});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, card.scale.m_current);
    GrModelSetWorldTransform(card.picture, 0);
    GrModelSetWorldTransform(card.edge, 0);
    const float inset = UI_CARD_BODY_INSET;
    const FrameRect& r = m_inner;
    // Same order as the body's groups. For group 0 the offset x0 + inset carries a vertex at
    // -inset exactly to x0, so the border meets the picture at any card size.
    const Coord3f corners[UI_CARD_BODY_GROUPS] = {
        {r.x0 + inset, r.y1 - inset, 0}, {r.x1 - inset, r.y1 - inset, 0},
        {r.x0 + inset, r.y0 + inset, 0}, {r.x1 - inset, r.y0 + inset, 0}};
    for (unsigned g = 0; g < UI_CARD_BODY_GROUPS; ++g) {
        // Each offset starts from the card's own transform; without the push and pop they would
        // add up from group to group.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, corners[g]);
        GrModelSetWorldTransform(card.body, g);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }

    // Has to follow the transforms above, since the ray is tested against the picture as just
    // placed.
    const bool hit = Hits(card, mouseRay);
    // A selected card counts as hovered without the mouse, so moving the mouse on or off it sends
    // nothing.
    const bool hovered = (hit && FrameIsMouseOver(m_frameId)) || (int)i == m_selected;
    if (hovered == ((card.flags & CARD_HOVERED) != 0))
        return;
    // Flipped before the notification, which comes last because the owner may destroy the card or
    // the control in it. On the first render after a fade restart the sound is left out.
    card.flags ^= CARD_HOVERED;
    const UiCardNotice notice = {hit ? 1u : 0u, (int32_t)i};
    if (m_fadeStage != 1)
        PlaySound(SOUND_HOVER);
    FrameNotify(m_frameId, UI_CARD_NOTIFY_HOVER, (uintptr_t)&notice, nullptr);
}

void CUiCardSelect::Draw(const FrameMsgViewport&) {
    m_drawList.SetCount(0);
    for (unsigned i = 0; i < m_cards.Count(); ++i) {
        const Card& card = *m_cards[i];
        if (!(card.flags & CARD_DRAWN))
            continue;
        // Only the selected card adds its edge light.
        m_drawList.Add(card.picture);
        if ((int)i == m_selected)
            m_drawList.Add(card.edge);
        m_drawList.Add(card.body);
    }
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetCamera();
    GrModelSetCameraArray(m_drawList.Count(), m_drawList.Ptr());
    const uint32_t black = 0;
    // Clearing depth alone keeps the picture behind the carousel while letting the cards cover it.
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrDeviceRender(nullptr, m_drawList.Count(), m_drawList.Ptr(), 0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

}  // namespace

void UiCardSelectLayoutCurve(const UiCardSelectParams& params, float width, float height, UiCardView* view) {
    ASSERT(view);
    ASSERT_TEXT(params.visibleCards >= 2, "m_params.visibleCards >= 2");
    const float a = height > 0 ? width / height : 1, b = params.cardHeight * 1.2f;
    // 2 / a is the view's height at the default width. A card of height 1 needs 1.2: a 4:3 frame
    // offers 1.5 and keeps the default, while 16:9 offers 1.125, so the view widens to about 2.13
    // and the angle to about 79 degrees.
    if (2 / a > b) {
        view->viewWidth = 2;
        view->fov = DEFAULT_FOV;
    } else {
        view->viewWidth = a * b;
        view->fov = 2 * std::atan(view->viewWidth * FOV_SLOPE);
    }
    const unsigned count = params.visibleCards - 1;
    // Half a card beyond the view's edge, so at z = 0 a card at either end is just out of sight.
    const float e = view->viewWidth / 2 + params.cardWidth / 2;
    view->points.SetCount(0);
    for (unsigned k = 0; k < count; ++k) {
        // With 5 visible cards there are 4 points, at 0, 60, 120 and 180 degrees, giving x = -e,
        // -e/2, e/2 and e.
        const float angle = count > 1 ? (float)k / (float)(count - 1) * PI : 0;
        view->points.Add({-e * std::cos(angle), 0,
                          params.depthEnds + std::sin(angle) * e * (params.depthMiddle - params.depthEnds)});
    }
}

void UiCardSelectCurve(const TArray<Coord3f>& points, float t, Coord3f* position, Coord3f* tangent) {
    ASSERT(position && tangent);
    ASSERT_TEXT(t >= 0.0f && t <= 1.0f, "t >= 0.0f && t <= 1.0f");
    const unsigned count = points.Count();
    ASSERT(count);
    const float b = t * (float)(count - 1);
    const unsigned i0 = (unsigned)std::floor(b), i1 = (unsigned)std::ceil(b);
    ASSERT_TEXT(i0 < count, "i0 < count");
    ASSERT_TEXT(i1 < count, "i1 < count");
    // A missing neighbour at either end is replaced by the end point itself. With 4 points and t =
    // 0.5, b is 1.5: the curve runs between points 1 and 2 at u = 0.5, with 0 and 3 as neighbours.
    // At t = 1 both indices are the last point and u is 0, so the result is that point.
    const Coord3f P0 = points[i0 ? i0 - 1 : i0], P1 = points[i0], P2 = points[i1];
    const Coord3f P3 = points[i1 + 1 < count ? i1 + 1 : i1];
    const Coord3f ca = (P1 * 3 - P0 - P2 * 3 + P3) * 0.5f;
    const Coord3f cb = P0 - P1 * 2.5f + P2 * 2 - P3 * 0.5f;
    const Coord3f cc = (P2 - P0) * 0.5f;
    const float u = b - (float)i0;
    *position = ((ca * u + cb) * u + cc) * u + P1;
    *tangent = (ca * (3 * u) + cb * 2) * u + cc;
}

// The row is centred on 0.5 at scroll 0: 3 cards with 5 visible stand at 0.25, 0.5 and 0.75. The
// count is made signed first, so no cards gives -1 rather than a huge number.
float UiCardSelectCardPos(unsigned n, unsigned visibleCards, unsigned i, float scroll) {
    ASSERT_TEXT(visibleCards >= 2, "m_params.visibleCards >= 2");
    const float gap = 1 / (float)(visibleCards - 1);
    return 0.5f - 0.5f * (float)((int)n - 1) * gap + (float)i * gap + scroll;
}

// 9 cards with 5 visible may scroll 0.875 either way. 3 cards would give 0.125 but are held at 0,
// because two or more places stay free.
float UiCardSelectScrollLimit(unsigned n, unsigned visibleCards) {
    ASSERT_TEXT(visibleCards >= 2, "m_params.visibleCards >= 2");
    const float m = (0.5f * (float)((int)n - 1) - 0.5f * (float)visibleCards + 2) / (float)(visibleCards - 1);
    return m < 0 || n + 2 <= visibleCards ? 0 : m;
}

int UiCardSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, CLASS_STYLES);
    // Messages reach the object only once the frame has an instance; until then they go to
    // UiCtlInstanceProc like the rest.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId <= MSG_LAST && hdr->param && *hdr->param)
        return UiCtlInstance::Ptr<CUiCardSelect>(*hdr)->Message(hdr->msgId, p1, p2);
    return UiCtlInstanceProc<CUiCardSelect>(hdr, p1, p2);
}
