// The unlock blurb and the view's queue of them.
#include "qm/ui/game/gmunlockblurb.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/comm/commcli.h"
#include "qm/const/consthero.h"
#include "qm/const/constmission.h"
#include "qm/const/constskill.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmquestcomplete.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/uiframequeue.h"
#include "qm/ui/uireauth.h"

namespace {

// The tables sized by GM_UNLOCK_TYPES are indexed by the unlock's type, so their entries must keep
// the order of the type values. A type added without an entry would silently get 0.
const unsigned TITLE_TEXTS[GM_UNLOCK_TYPES] = {55785, 1154, 1155, 1156};
const unsigned CHAT_TEXTS[GM_UNLOCK_TYPES] = {55786, 1157, 1158, 1159};
const unsigned CHAT_NOTICES = 10, CHAT_NAME_PARAM = TEXT_PARAM_SEGMENT1;  // the nested text of kind 10
const unsigned TITLE_STYLE = 9, NAME_STYLE = 8, DESCRIPTION_STYLE = 0;
const uint32_t NAME_COLOUR = 0xFFFFEAB8;
const float PICTURE = 64, PICTURE_GAP = 8, NAME_GAP = 2, DESCRIPTION_MIN_WIDTH = 200;
const float FADE_SECONDS = 1;
const unsigned TIMER_SHOWN = 0;
const uint32_t QUEUE_PRIORITY = 0;
// Each type has its own picture child; Picture() finds it through this table, and layout skips it
// if it was not created.
const unsigned PICTURE_CHILDREN[GM_UNLOCK_TYPES] = {GM_UNLOCK_BLURB_CHILD_HERO, GM_UNLOCK_BLURB_CHILD_PICTURE,
                                                    GM_UNLOCK_BLURB_CHILD_MISSION, GM_UNLOCK_BLURB_CHILD_SKILL};
const float SERVICE_PICTURE[2] = {52, 64};
const unsigned HERO_DOLL_STYLE = DOLL_STYLE_STAGED | DOLL_STYLE_SCALED | DOLL_STYLE_BACKGROUND;
const uint32_t HERO_BACKGROUND[3] = {0xFFFFFFFF, 0xFFFFFFFF, 1}, HERO_MOUSE[3] = {0, 0, DOLL_VIEW_NONE},
               HERO_VIEW[2] = {DOLL_VIEW_COMPUTED, 1};
// The window procedure handles both messages under one case label, which works only while the two
// values are equal.
static_assert(GM_UNLOCK_BLURB_MSG_START == UI_QUEUED_MSG_SHOWN, "the queue starts a blurb as it shows it");

// A blurb is created invisible and waits until its display time is known from the description. It
// then asks whether it may show at once; if not, it waits for the start message. Start fades it in
// and sets the timer, and the timer or the finish message leads to Finish, which fades it out and
// destroys it. Message order may vary, so m_seconds serves as the mark that the blurb is ready.
class CUnlockBlurb : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const GmUnlockBlurbParam* unlock = *(const GmUnlockBlurbParam* const*)createParam;
        ASSERT_TEXT(unlock, "msg.createParam");
        ASSERT_TEXT(unlock->data, "unlock.data");
        ASSERT_TEXT(unlock->type < GM_UNLOCK_TYPES, "No valid case for switch variable 'unlock.type'");
        m_type = unlock->type;
        // The first 32 bits of the data are read as the id whatever the type; the casts to the
        // fuller structures are made only in the branch of their type.
        const uint32_t id = *(const uint32_t*)unlock->data;
        // Stays invisible until Start, as the description may be decoded some time after creation.
        FrameSetOpacity(m_frameId, 0);
        unsigned name = 0;
        const wchar_t* description = nullptr;
        // Declared outside the branches because the skill's description is built with it and is
        // still used by Texts at the end.
        TArray<wchar_t> buffer;
        // Id 0 is refused for skills and heroes but accepted for missions.
        if (m_type == GM_UNLOCK_SKILL && id && id < SKILLS) {
            name = ConstSkillGetData(id).nameTextId;
            description = GmSkillGetDescriptionText(id, &buffer);
            const FrameId picture = FrameCreate(m_frameId, 0, GM_UNLOCK_BLURB_CHILD_SKILL, GmCtlSkillImageProc, 0);
            FrameSendMsg(picture, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)id, nullptr);
            FrameSetMouseFlags(picture, 0, ~0u);
        } else if (m_type == GM_UNLOCK_MISSION && id < MISSIONS) {
            const ConstMissionClientData& data = ConstMissionGetClientData(id);
            name = data.words[CONST_MISSION_WORD_NAME];
            // Kept in the member, so the description stays valid through the further TextEncodeId
            // calls made before it is used.
            m_description = TextEncodeId(data.words[CONST_MISSION_WORD_DESCRIPTION]);
            description = m_description.c_str();
            const FrameId picture = FrameCreate(m_frameId, 0x100, GM_UNLOCK_BLURB_CHILD_MISSION, UiMissionImageProc, id);
            FrameSetMouseFlags(picture, 0, ~0u);
        } else if (m_type == GM_UNLOCK_HERO && id && id < HEROES) {
            const ConstHero& hero = ConstHeroGetClientData(id);
            name = hero.nameText;
            m_description = TextEncodeId(hero.descriptionText);
            description = m_description.c_str();
            ShowHero(((const CharCliHeroUnlocked*)unlock->data)->appearance);
        } else if (m_type == GM_UNLOCK_SERVICE && ((const CharCliUpgradeUnlocked*)unlock->data)->name) {
            const CharCliUpgradeUnlocked& upgrade = *(const CharCliUpgradeUnlocked*)unlock->data;
            m_name = upgrade.name;
            if (upgrade.description)
                m_description = upgrade.description;
            ShowPicture(upgrade.pictureFile);
        } else {
            LogPrintf(LOG_ERROR, "GmUnlockBlurb: unlock %u of type %u shows nothing", (unsigned)id, m_type);
            // No text is created and m_seconds stays 0, so a start message that still arrives does
            // nothing.
            FrameNotify(m_frameId, UI_QUEUED_NOTIFY_DONE, 0, nullptr);
            return;
        }
        // A service brings its name and description as strings, not text ids, so it must leave
        // before m_name is encoded from the id below.
        if (m_type == GM_UNLOCK_SERVICE) {
            Texts(m_description.empty() ? TextEncodeLiteral(L"") : m_description.c_str());
            // Without a description it shows its least time, not waiting for text.
            if (m_description.empty())
                SetSeconds(GmUnlockBlurbDisplaySeconds(0));
            else
                DescriptionReady(false);
            return;
        }
        m_name = TextEncodeId(name);
        Texts(description);
        // First attempt, in case the text is already decoded; otherwise the description's ready
        // notification tries again.
        DescriptionReady(false);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == GM_UNLOCK_BLURB_CHILD_DESCRIPTION && n->notifyId == CTL_TEXTML_NOTIFY_READY)
            DescriptionReady(true);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // Destroys the blurb at once, without the fade that Finish gives.
        if (mouse->button == 0 && mouse->doubleClick)
            FrameDestroy(m_frameId);
    }
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code != TIMER_SHOWN)
            return;
        FrameKillTimer(m_frameId, TIMER_SHOWN);
        Finish();
    }
    // The picture stands left of the text column, and the taller of the two sets the height. A
    // title of 100 x 18, a name of 140 x 16, a description of 200 x 48, font height 12 and a 64 x
    // 64 picture give a width of 200 + 64 + 8 = 272 and a height of 18 + 16 + 4 + 12 + 48 = 98.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float width = m.innerWidth > 0 ? m.innerWidth : 0;
        const FrameVec2 title = FrameMeasure(Child(GM_UNLOCK_BLURB_CHILD_TITLE), {width, 0});
        const FrameVec2 name = FrameMeasure(Child(GM_UNLOCK_BLURB_CHILD_NAME), {width, 0});
        // The description wraps at the wider of title and name but at no less than 200, so short
        // headings don't squeeze it into a narrow column.
        const FrameVec2 description =
            FrameMeasure(Child(GM_UNLOCK_BLURB_CHILD_DESCRIPTION), {std::max({title.x, name.x, DESCRIPTION_MIN_WIDTH}), 0});
        const FrameVec2 picture = PictureSize();
        *m.result = {std::max({title.x, name.x, description.x}) + picture.x + PICTURE_GAP,
                     std::max(title.y + name.y + 2 * NAME_GAP + FontHeight() + description.y, picture.y)};
    }
    // Must use the same gaps as OnMeasure. In a 272 x 98 client the title starts at y 80 and the
    // name at 62; two gaps and one font height then leave 48 for the description, just what was
    // measured.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const float w = m.clientWidth, h = m.clientHeight;
        const FrameVec2 size = PictureSize();
        if (const FrameId picture = Picture())
            FrameSetRect(picture, {0, h - size.y}, size);
        const float x = size.x + PICTURE_GAP, rest = std::max(0.0f, w - x);
        float top = h;
        // Runs from the top edge down, as y grows upwards, so the title has to come before the
        // name.
        for (unsigned code : {GM_UNLOCK_BLURB_CHILD_TITLE, GM_UNLOCK_BLURB_CHILD_NAME}) {
            const FrameVec2 s = FrameMeasure(Child(code), {rest, 0});
            FrameSetRect(Child(code), {x, top - s.y}, {rest, s.y});
            top -= s.y + NAME_GAP;
        }
        top -= FontHeight();
        FrameSetRect(Child(GM_UNLOCK_BLURB_CHILD_DESCRIPTION), {x, 0}, {rest, std::max(0.0f, top)});
    }

    void Start() {
        // The start message can arrive before the description is decoded. Nothing is shown then;
        // SetSeconds asks again once the time is known.
        if (m_seconds <= 0)
            return;
        FrameKillTimer(m_frameId, TIMER_SHOWN);
        FrameFadeOpacity(m_frameId, 0, 1, FADE_SECONDS, 0);
        // The fade-in is added to the time, so a blurb of 6 seconds gets a timer of 7 and is fully
        // visible for 6.
        FrameSetTimer(m_frameId, TIMER_SHOWN, m_seconds + FADE_SECONDS);
        const TextParam params[] = {{CHAT_NAME_PARAM, 0, m_name.c_str()}, {}};
        CommCliPostText(CHAT_NOTICES, TextEncodeParams(CHAT_TEXTS[m_type], params));
        FrameActivate(m_frameId);
        LogPrintf(LOG_INFO, "GmUnlockBlurb: shown for %.2f s", m_seconds);
    }
    void Finish() {
        // Finish can also come by message while the timer still runs; without this a second Finish
        // could follow during the fade-out.
        FrameKillTimer(m_frameId, TIMER_SHOWN);
        // The fade destroys the frame, so nothing else has to. The leave notice goes out as the
        // fade begins, not after it.
        FrameFadeOpacity(m_frameId, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_LEAVE, 0, nullptr);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId Picture() const { return Child(PICTURE_CHILDREN[m_type]); }
    // A fixed size for both measure and layout, so the text column doesn't depend on whether the
    // picture was loaded.
    FrameVec2 PictureSize() const {
        return m_type == GM_UNLOCK_SERVICE ? FrameVec2{SERVICE_PICTURE[0], SERVICE_PICTURE[1]} : FrameVec2{PICTURE, PICTURE};
    }
    // m_name must be set before this call, since the name label is created from it.
    void Texts(const wchar_t* description) {
        Text(GM_UNLOCK_BLURB_CHILD_TITLE, 0x80300, TITLE_STYLE, TextEncodeId(TITLE_TEXTS[m_type]));
        const FrameId label = Text(GM_UNLOCK_BLURB_CHILD_NAME, 0x80300, NAME_STYLE, m_name.c_str());
        CtlTextMlSetTextColor(label, &NAME_COLOUR);
        FrameSetUserData(label, m_type);
        Text(GM_UNLOCK_BLURB_CHILD_DESCRIPTION, 0x300, DESCRIPTION_STYLE, description);
    }
    // The hero's doll in its border, turned by no one, fading with the blurb.
    void ShowHero(uint32_t appearance) {
        const FrameId doll = FrameCreate(m_frameId, HERO_DOLL_STYLE, GM_UNLOCK_BLURB_CHILD_HERO, GmDollProc, 0, L"Hero");
        FramePushClass(doll, UiCtlBorderProc, 1);
        FrameSetMouseFlags(doll, 0, ~0u);
        FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)appearance, nullptr);
        // The doll doesn't follow its parent's opacity by itself. It gets the present value here,
        // 0 during creation, and later ones with each tick registered for below.
        const float opacity = FrameGetOpacity(m_frameId);
        FrameSendMsg(doll, DOLL_MSG_OPACITY, (void*)&opacity, nullptr);
        FrameSendMsg(doll, DOLL_MSG_BACKGROUND, (void*)HERO_BACKGROUND, nullptr);
        FrameSendMsg(doll, DOLL_MSG_MOUSE, (void*)HERO_MOUSE, nullptr);
        FrameSendMsg(doll, DOLL_MSG_VIEW, (void*)HERO_VIEW, nullptr);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
    }
    // The upgrade's picture, its file's whole texture at 52 x 64.
    void ShowPicture(uint32_t file) {
        const FrameId picture = FrameCreate(m_frameId, CTL_IMG_STYLE_CROP_CENTER, GM_UNLOCK_BLURB_CHILD_PICTURE, CtlImgProc, 0);
        FrameSetMouseFlags(picture, 0, ~0u);
        // Without a texture the picture child still exists and is given a null image; only a
        // texture that was really created is closed.
        HGrTexture texture = FrameIsInitialized() ? GrTextureCreateFromFile(UiArtPath(file).path, 0x30) : nullptr;
        CtlImgSetImage(picture, texture, {SERVICE_PICTURE[0], SERVICE_PICTURE[1]}, {0, 0}, {1, 1});
        if (texture)
            HandleClose(HandleToRec(texture));
    }
    float FontHeight() const { return FrameGetFontHeight(m_frameId); }
    FrameId Text(unsigned code, unsigned style, unsigned textStyle, const wchar_t* coded) {
        const FrameId text = FrameCreate(m_frameId, style, code, CtlTextMlProc, (uintptr_t)coded);
        FrameSetTextStyle(text, textStyle);
        FrameSetMouseFlags(text, 0, ~0u);
        return text;
    }
    // The display time from the decoded description, once it is there (ready:
    // the text control says so; an empty one shows for the least time); the
    // queue starts the blurb now, or later with message 70.
    void DescriptionReady(bool ready) {
        // The ready notice may come after the time was already set from OnCreate; a second pass
        // would start the blurb again.
        if (m_seconds > 0)
            return;
        TArray<wchar_t> decoded;
        CtlTextMlGetText(Child(GM_UNLOCK_BLURB_CHILD_DESCRIPTION), &decoded);
        // wcslen is called only if the array holds something, since an empty one has no terminator
        // to find.
        const unsigned chars = decoded.Count() ? (unsigned)wcslen(decoded.Ptr()) : 0;
        // No characters means "not decoded yet" before the ready notice and "really empty" after
        // it. Only the second goes on, with a count of 0.
        if (!chars && !ready)
            return;
        SetSeconds(GmUnlockBlurbDisplaySeconds(chars));
    }
    // The time is stored before asking, because Start returns at once while it is 0.
    void SetSeconds(float seconds) {
        m_seconds = seconds;
        // Preset to 1, so a blurb whose question nobody answers starts by itself; an answer of 0
        // leaves it waiting for the start message.
        uint32_t showNow = 1;
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_IS_ACTIVE, 0, &showNow);
        if (showNow)
            Start();
    }

    unsigned m_type = 0;
    std::wstring m_name, m_description;
    // Stays 0 until the display time is known; Start needs it above 0, and DescriptionReady sets
    // it only while it is 0.
    float m_seconds = 0;
};

}  // namespace

int GmUnlockBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlTipProc, 0x20);
    case GM_UNLOCK_BLURB_MSG_START:  // also the queue's "shown"
        UiCtlInstance::Ptr<CUnlockBlurb>(*hdr)->Start(); return 0;
    // Comes from the broadcast that only ShowHero registers for; the tick still goes on to the
    // usual handling afterwards.
    case FRAME_MSG_TICK:
        // The hero's doll draws itself: it takes the blurb's opacity as it fades.
        if (const FrameId doll = FrameGetChild(hdr->frameId, GM_UNLOCK_BLURB_CHILD_HERO)) {
            const float opacity = FrameGetOpacity(hdr->frameId);
            FrameSendMsg(doll, DOLL_MSG_OPACITY, (void*)&opacity, nullptr);
        }
        return UiCtlInstanceProc<CUnlockBlurb>(hdr, p1, p2);
    case GM_UNLOCK_BLURB_MSG_FINISH:
        // The sender may pass no place for an answer; if there is one, it gets 0 before the blurb
        // starts to leave.
        if (p2)
            *(uint32_t*)p2 = 0;
        UiCtlInstance::Ptr<CUnlockBlurb>(*hdr)->Finish();
        return 0;
    default: return UiCtlInstanceProc<CUnlockBlurb>(hdr, p1, p2);
    }
}

// The queue is created with the first unlock and found again by its child code afterwards, so a
// view has at most one from here.
void GmViewQueueUnlockBlurb(FrameId view, const GmUnlockBlurbParam& unlock) {
    FrameId queue = FrameGetChild(view, GM_VIEW_CHILD_UNLOCKS);
    if (!queue) {
        // Static because its address is passed on as the create parameter and so stays valid after
        // this function returns.
        static const uint32_t priority = QUEUE_PRIORITY;
        queue = FrameCreate(view, 0, GM_VIEW_CHILD_UNLOCKS, UiFrameQueueProc, (uintptr_t)&priority, L"Unlocks");
        // Over the view's upper middle, under the mission's status.
        FrameSetAnchoredRect(queue, {250, 380}, {300, 120}, FRAME_ANCHOR_TOP);
    }
    static unsigned s_next;
    LogPrintf(LOG_INFO, "GmUnlockBlurb: unlock of type %u queued", unlock.type);
    FrameId item = 0;
    // The running number turns into codes 1 to 1000: 0 gives 1, 999 gives 1000, and 1000 gives 1
    // again. Code 0 is never used, and a code comes back only after 1000 unlocks.
    const UiPlacementItem add = {0, s_next++ % 1000 + 1, GmUnlockBlurbProc, (uintptr_t)&unlock};
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ADD, (void*)&add, &item);
}
