// The creation frame: the page table, the create states' pages and forms,
// the create request, and the play request of the created character.
#include "qm/ui/game/charcreate/charcreate.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/composite/composite.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/game/charcreate/crappearancepick.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/game/charcreate/crstate.h"
#include "qm/ui/pregame/uipregame.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uiicon.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs character creation as a row of states, from the chapter to the name, and then asks to play
// the new character. Buttons and choices only change the state in the shared CCrContext; the
// state-changed message makes BuildPages show that state's pages. Submit sends the create request,
// OnCreated keeps the reply and selects the character, and OnPlayResult reports the outcome to the
// owner. The name in the created record is shared by the request, a retry and the play request,
// and the pages are disabled while a request runs.
const uint32_t FLAG_CANCELLED = 0x1;
const uint32_t FLAG_PLAY_PENDING = 0x2;
const unsigned ERROR_KIND_PLAY = NETCLI_RESULT_SELECT_CHARACTER;
const unsigned UI_MSG_ITEM_REPLACED = CHAR_MSG_ITEM_REPLACED;
const unsigned UI_MSG_ITEM_ADDED = CHAR_MSG_ITEM_ADDED;
const unsigned UI_MSG_ITEM_REMOVED = CHAR_MSG_ITEM_REMOVED;
const unsigned UI_MSG_CHAR_PROFESSION = 0x1000004e;  // {agent, profession}
const unsigned UI_MSG_CREATION_PLAYING = 0x10000050;  // two words
const unsigned NOTIFY_CANCELLED = 7;
const unsigned NOTIFY_PLAYING = 8;
const unsigned NOTIFY_PLAY_ENDED = 6;

// Lives in the frame's parameter slot from create to destroy. The created name is first the one
// typed in, for the request and its retry, and later the one the service reports.
struct CCharCreate {
    CCrContext* m_context;
    FrameId frameId;
    uint32_t flags;
    struct {
        uint32_t values[4];
        wchar_t name[CHAR_CREATE_NAME_CHARS + 1];
        uint32_t value5;
        uint32_t summaryBytes;
        uint8_t summary[NET_CHARACTER_SUMMARY_MAX];
    } created;
};

struct Page {
    const wchar_t* name;
    FrameProc proc;
    uint32_t states;  // bit n: shown in create state n
    int depth;        // 0: none given
    bool focus;
};
const uint32_t ALL = 0x3f;
// The row number is the child code, so the rows must keep the order of the CHAR_CREATE codes. The
// mask 0x1f covers states 0 to 4 and 0x3e states 1 to 5, which gives the first state no way back
// and the last no way on.
const Page s_createPages[CHAR_CREATE_PAGES] = {
    {L"Appearance", CrAppearanceGroupProc, 1u << 3, 0, false},
    {L"BodyScale", CrBodyScaleProc, 1u << 4, 0, false},
    {L"CameraHelp", CrCameraHelpProc, 1u << 5, 0, false},
    {L"Chapter", CrChapterProc, 1u << 0, 0, false},
    {L"Doll", CrAppearanceDollProc, 1u << 3 | 1u << 4 | 1u << 5, 0, false},
    {L"ItemColor", CrItemColorGroupProc, 1u << 4, 0, false},
    {L"Name", CrNameProc, 1u << 5, 0, true},
    {L"Profession", CrProfessionProc, 1u << 1, 0, false},
    {L"Sex", CrSexProc, 1u << 2, 0, true},
    {L"State", CrStateProc, ALL, 0, false},
    {L"StateCancel", StoreBtnPrevProc, 1u << 0, 2, false},
    {L"StateCreate", CrStateCreateBtnProc, 1u << 5, 2, false},
    {L"StateNext", StoreBtnNextProc, 0x1f, 2, false},
    {L"StatePrev", StoreBtnPrevProc, 0x3e, 2, false},
    {L"StateTitle", CrStateTitleProc, ALL, 1, false},
};

struct StateLook {
    const wchar_t* form;
    unsigned titleText;
};
// Indexed by the create state, so the order must follow the states.
const StateLook s_states[CREATE_STATES] = {
    {L"CharCreate-StateChapterSelection", 362}, {L"CharCreate-StateProfession", 364},
    {L"CharCreate-StateSex", 366},              {L"CharCreate-StateAppearance", 360},
    {L"CharCreate-StateBody", 361},             {L"CharCreate-StateName", 365},
};

// FRAME_MSG_EVENT is not in this list, because it is registered only while a play request is
// pending.
const unsigned s_broadcasts[] = {
    CR_MSG_STATE_CHANGED, CR_MSG_CREATE_ENABLE_CHANGED, UI_MSG_CHAR_CREATED,     UI_MSG_CHAR_CREATE_FAILED,
    UI_MSG_ITEM_ADDED,    UI_MSG_ITEM_REMOVED,          UI_MSG_ITEM_REPLACED,    UI_MSG_CHAR_PROFESSION,
    UI_MSG_CREATE_IS_CANCELLED, UI_MSG_CREATE_IS_PENDING, FRAME_MSG_PRE_RENDER,
};

CCharCreate* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCharCreate*)*hdr->param;
}

FrameId Child(const CCharCreate* c, unsigned code) {
    return FrameGetChild(c->frameId, code);
}

// Pages are created when their state is first shown and afterwards only hidden, so the same frames
// come back on return. State 3, for example, shows Appearance, Doll, State, StateNext, StatePrev
// and StateTitle.
void BuildPages(CCharCreate* c) {
    const unsigned state = CrContextGetState(c->m_context);
    for (unsigned code = 0; code < CHAR_CREATE_PAGES; ++code) {
        const Page& page = s_createPages[code];
        FrameId frame = Child(c, code);
        // A state out of range hides every page, and being tested first it also keeps the shift
        // within the mask.
        if (state >= CREATE_STATES || !((page.states >> state) & 1)) {
            if (frame)
                FrameShow(frame, false);
            continue;
        }
        if (frame) {
            FrameShow(frame, true);
        } else {
            frame = FrameCreate(c->frameId, 0, code, page.proc, (uintptr_t)c->m_context, page.name);
            // Sets the button's state at creation only; later changes arrive through
            // CR_MSG_CREATE_ENABLE_CHANGED and EnablePages.
            if (code == CHAR_CREATE_STATE_CREATE)
                FrameEnable(frame, CrContextCanCreate(c->m_context));
            if (page.focus)
                FramePushClass(frame, CtlDefDlgProc, 0);
            if (page.depth)
                FrameSetDepthLayer(frame, page.depth);
        }
        // Focus is set every time the page is shown, not only when it is created.
        if (page.focus)
            FrameSetFocus(frame);
        if (code == CHAR_CREATE_STATE_TITLE)
            FrameSendMsg(frame, CR_TITLE_MSG_SET_TEXT, (void*)TextEncodeId(s_states[state].titleText), nullptr);
    }
    if (state < CREATE_STATES)
        FrameApplyForm(c->frameId, s_states[state].form);
    LogPrintf(LOG_INFO, "CharCreate: state %u", state);
}

void EnablePages(CCharCreate* c, bool enable) {
    for (unsigned code = 0; code < CHAR_CREATE_PAGES; ++code)
        if (const FrameId page = Child(c, code))
            FrameEnable(page, enable);
    // A second pass for the create button: enabling the pages must not enable it while the context
    // still forbids creating.
    if (const FrameId create = Child(c, CHAR_CREATE_STATE_CREATE))
        FrameEnable(create, enable && CrContextCanCreate(c->m_context));
}

// Stops at the last state, 5, which is left through the create button instead. The pages are not
// touched here; they follow when CR_MSG_STATE_CHANGED arrives.
void NextState(CCharCreate* c) {
    CrPlaySound(CR_SOUND_CLICK);
    const unsigned state = CrContextGetState(c->m_context);
    if (state < CREATE_STATES - 1)
        CrContextSetState(c->m_context, state + 1);
}

// Fails when the name page was never built, and the stored name then stays as it was.
bool ReadName(CCharCreate* c) {
    const FrameId name = Child(c, CHAR_CREATE_NAME);
    if (!name)
        return false;
    memset(c->created.name, 0, sizeof(c->created.name));
    FrameSendMsg(name, CR_NAME_MSG_GET_NAME, (void*)(uintptr_t)CHAR_CREATE_NAME_CHARS, c->created.name);
    // Ends the text whatever the page wrote, so a name has at most CHAR_CREATE_NAME_CHARS - 1
    // characters.
    c->created.name[CHAR_CREATE_NAME_CHARS - 1] = 0;
    return true;
}

// The account's characters that may play, by name.
std::vector<NetCliCharacter> PlayableByName() {
    std::vector<NetCliCharacter> characters;
    NetCliCharacter record;
    // The index runs until the first one without a record; deleted characters are passed over but
    // don't end the loop.
    for (unsigned i = 0; NetCliGetCharacterByIndex(i, &record); ++i)
        if (!record.deleted)
            characters.push_back(record);
    std::sort(characters.begin(), characters.end(),
              [](const NetCliCharacter& a, const NetCliCharacter& b) { return wcscmp(a.name, b.name) < 0; });
    return characters;
}

// Uses the name already in the created record, so ReadName must have succeeded before; a retry
// from the error box sends the same name again.
void Submit(CCharCreate* c) {
    CrPlaySound(CR_SOUND_CLICK);
    const uint32_t appearance = CrContextGetAppearance(c->m_context);
    EnablePages(c, false);
    uint8_t order[CHAR_CREATE_SLOT_ORDER_BYTES] = {};
    // The preference holds one slot byte per wide character and ends at the first zero. Without a
    // stored string the order stays all zero.
    if (const wchar_t* stored = PrefGetString(PREF_STRING_SLOT_ORDER))
        for (unsigned i = 0; i < CHAR_CREATE_SLOT_ORDER_BYTES - 1 && stored[i]; ++i)
            order[i] = (uint8_t)stored[i];
    const std::vector<NetCliCharacter> characters = PlayableByName();
    std::vector<const wchar_t*> names;
    // These are pointers into the records above, so that vector must stay alive and unchanged
    // until CharCreateSlotOrder is done.
    for (const NetCliCharacter& character : characters)
        names.push_back(character.name);
    // Stays 0 when the preview frame gives no answer. The call below caps it, so 255 and above
    // become 254.
    uint32_t slot = 0;
    FrameSendMsg(CrContextGetPreviewFrame(c->m_context), PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    uint8_t next[CHAR_CREATE_SLOT_ORDER_BYTES];
    CharCreateSlotOrder(order, names.data(), (unsigned)names.size(), c->created.name, slot < 255 ? slot : 254,
                        next);
    wchar_t text[CHAR_CREATE_SLOT_ORDER_BYTES] = {};
    // The last element is left at its initial zero and ends the string.
    for (unsigned i = 0; i < CHAR_CREATE_SLOT_ORDER_BYTES - 1; ++i)
        text[i] = next[i];
    PrefSetString(PREF_STRING_SLOT_ORDER, text);
    const uint32_t value[2] = {appearance, 0};
    MissionCliRequestCreateCharacter(c->created.name, value);
}

// Puts up the waiting dialog, checks the service's record, keeps a copy and asks to play the
// character. A refused record removes the dialog again and leaves an error box, whose answer
// OnChildNotify handles.
void OnCreated(CCharCreate* c, const UiCharCreated& msg) {
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, msg.name ? msg.name : L"");
    EnablePages(c, false);
    CrContextSetCreated(c->m_context);
    FrameCreate(c->frameId, 0, CHAR_CREATE_WAIT, DlgNetCancelProc, 0);
    uint32_t words[2] = {0, 0};
    FrameBroadcast(UI_MSG_CREATION_PLAYING, words, sizeof(words));
    // The service's record: a summary larger than the field is a failed creation, not a copy past it.
    if (msg.summaryBytes > NET_CHARACTER_SUMMARY_MAX || (msg.summaryBytes && !msg.summary) || !msg.name) {
        LogPrintf(LOG_ERROR, "CharCreate: created character's summary of %u bytes refused", msg.summaryBytes);
        if (const FrameId wait = Child(c, CHAR_CREATE_WAIT))
            FrameDestroy(wait);
        UiErrorBoxCreateCode(c->frameId, CHAR_CREATE_ERROR_CREATE, 0);
        return;
    }
    // The message's data is copied because the play result arrives later and still needs the name.
    memcpy(c->created.values, msg.values, sizeof(c->created.values));
    c->created.value5 = msg.value5;
    c->created.summaryBytes = msg.summaryBytes;
    StrCopy(c->created.name, msg.name, CHAR_CREATE_NAME_CHARS);
    memset(c->created.summary, 0, sizeof(c->created.summary));
    if (msg.summaryBytes)
        memcpy(c->created.summary, msg.summary, msg.summaryBytes);
    // Registered before the selection is requested, so the result has a receiver. OnPlayResult
    // takes the registration back.
    FrameRegisterBroadcast(c->frameId, FRAME_MSG_EVENT);
    NetCliSelectCharacter(c->created.name);
    c->flags |= FLAG_PLAY_PENDING;
}

// Frees the pages for another try and reads the name again for the error box. Without a name page
// no box is shown.
void OnCreateFailed(CCharCreate* c, unsigned code) {
    EnablePages(c, true);
    if (!ReadName(c))
        return;
    // A box from an earlier failure has the same child code and must go before the new one is
    // created.
    if (const FrameId old = Child(c, CHAR_CREATE_ERROR_CREATE))
        FrameDestroy(old);
    UiErrorBoxCreateType(c->frameId, CHAR_CREATE_ERROR_CREATE, code, c->created.name);
}

void NotifyPlaying(CCharCreate* c) {
    UiCharacterChoice choice = {};
    NetCliCharacter record;
    // When the account has no record of that name, the key stays all zero and the notification is
    // still sent.
    if (NetCliGetCharacter(c->created.name, &record))
        memcpy(choice.gameKey, record.guid, sizeof(choice.gameKey));
    choice.characterName = c->created.name;
    choice.mission = UI_MISSIONS;
    // The choice is a local and its name points into this object, so both are good for the length
    // of this call; a receiver must copy what it keeps.
    FrameNotify(c->frameId, NOTIFY_PLAYING, 0, &choice);
}

void OnPlayResult(CCharCreate* c, const FrameMsgEvent& event) {
    // Events are broadcast for other requests too, so only a selection result that this frame is
    // waiting for passes.
    if (event.code != NETCLI_RESULT_SELECT_CHARACTER || !(c->flags & FLAG_PLAY_PENDING))
        return;
    // Flag, registration and dialog are cleared before the result is read, so every outcome below
    // leaves nothing pending and a second event is ignored.
    c->flags &= ~FLAG_PLAY_PENDING;
    FrameUnregisterBroadcast(c->frameId, FRAME_MSG_EVENT);
    if (const FrameId wait = Child(c, CHAR_CREATE_WAIT))
        FrameDestroy(wait);
    NetCliSelectResult result = {};
    // A missing or short result ends the attempt just as a cancelled one does.
    if (!event.data || event.bytes < sizeof(result)) {
        FrameNotify(c->frameId, NOTIFY_PLAY_ENDED, 0, nullptr);
        return;
    }
    memcpy(&result, event.data, sizeof(result));
    // Success tells the owner to play, a cancel ends without a message, and any other error opens
    // a box; the owner then hears that the attempt ended when that box is answered.
    if (result.error == NETCLI_ERROR_NONE) {
        NotifyPlaying(c);
    } else if (result.error == NETCLI_ERROR_CANCELLED) {
        FrameNotify(c->frameId, NOTIFY_PLAY_ENDED, 0, nullptr);
    } else {
        UiErrorRecord record = {};
        record.code = result.error;
        UiErrorBoxCreate(c->frameId, CHAR_CREATE_ERROR_PLAY, ERROR_KIND_PLAY, &record);
    }
}

void OnChildNotify(CCharCreate* c, const FrameMsgNotify& n) {
    switch (n.childId) {
    // Choosing a chapter, profession or sex moves on by itself, exactly as the next button does.
    case CHAR_CREATE_CHAPTER:
    case CHAR_CREATE_PROFESSION:
    case CHAR_CREATE_SEX:
    case CHAR_CREATE_STATE_NEXT:
        if (n.notifyId == CR_NOTIFY_CHOICE)
            NextState(c);
        break;
    case CHAR_CREATE_STATE_PREV:
        if (n.notifyId == CR_NOTIFY_CHOICE) {
            CrPlaySound(CR_SOUND_CLICK);
            const unsigned state = CrContextGetState(c->m_context);
            if (state >= 1 && state < CREATE_STATES)
                CrContextSetState(c->m_context, state - 1);
        }
        break;
    case CHAR_CREATE_STATE_CANCEL:
        if (n.notifyId == CR_NOTIFY_CHOICE) {
            CrPlaySound(CR_SOUND_CLICK);
            // The flag is set before the owner is told, so a query for UI_MSG_CREATE_IS_CANCELLED
            // made during the notification already gets 1.
            c->flags |= FLAG_CANCELLED;
            FrameNotify(c->frameId, NOTIFY_CANCELLED, 0, nullptr);
        }
        break;
    case CHAR_CREATE_STATE_CREATE:
        // The name is read first, and nothing is sent if that fails.
        if (n.notifyId == CR_NOTIFY_CHOICE && ReadName(c))
            Submit(c);
        break;
    case CHAR_CREATE_ERROR_CREATE:
        // Here 6 gives the pages back for editing, while 7 sends the request again with the stored
        // name.
        if (n.notifyId == 6)
            EnablePages(c, true);
        else if (n.notifyId == 7)
            Submit(c);
        break;
    case CHAR_CREATE_ERROR_PLAY:
        // After a failed play request both answers end the attempt.
        if (n.notifyId == 6 || n.notifyId == 7)
            FrameNotify(c->frameId, NOTIFY_PLAY_ENDED, 0, nullptr);
        break;
    default: break;
    }
}

// An item notification's item: the record's first word, or the value itself.
uint32_t ItemOf(void* p1) {
    return p1 ? *(const uint32_t*)p1 : 0;
}

void OnCreate(CCharCreate* c, const CharCreateParam* param) {
    ASSERT(param);
    c->m_context = CrContextCreate((FrameId)param->previewFrame);
    CrContextSetPvp(c->m_context, param->pvp != 0);
    // Built ahead of the pages, whatever the first state is. BuildPages finds it under the same
    // child code and hides it unless the state is 3, 4 or 5.
    FrameCreate(c->frameId, 0, CHAR_CREATE_DOLL, CrAppearanceDollProc, (uintptr_t)c->m_context, L"Doll");
    BuildPages(c);
    // Comes last because the handlers of these messages use the context and the pages created
    // above.
    for (unsigned msg : s_broadcasts)
        FrameRegisterBroadcast(c->frameId, msg);
}

}  // namespace

// The create message's p1 points at the slot holding the create parameter, hence the double
// indirection; BuildPages passes the context as that parameter.
CCrContext* CrPageContext(void* createP1) {
    CCrContext* context = createP1 ? *(CCrContext* const*)createP1 : nullptr;
    ASSERT_TEXT(context, "msg.createParam");
    return context;
}

void CrPlaySound(unsigned fileId) {
    UiPlaySound(UiArtPath(fileId).path, false);
}

// Create and destroy call the base procedure themselves and return its result; the other messages
// are handled first and then passed on to it at the end.
int CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT(!*hdr->param);
        CCharCreate* c = new (ExeHeapAlloc(sizeof(CCharCreate), 0, "qm\\ui\\game\\charcreate\\charcreate", __LINE__))
            CCharCreate{};
        c->frameId = hdr->frameId;
        *hdr->param = (uintptr_t)c;
        // The object is already in the slot and knows its frame, so a message raised during this
        // call finds it through Obj.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        OnCreate(c, p1 ? *(const CharCreateParam* const*)p1 : nullptr);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base runs while the object still exists, because Obj asserts on an empty slot; only
        // then are the context and the object released.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        CCharCreate* c = Obj(hdr);
        CompositeShutdown();
        UiIconShutdown();
        ASSERT_TEXT(c->m_context, "m_context");
        CrContextDestroy(c->m_context);
        // The object was built by placement new in ExeHeapAlloc memory, so it needs an explicit
        // destructor call and ExeHeapFree, not delete.
        c->~CCharCreate();
        ExeHeapFree(c);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(Obj(hdr), *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_PRE_RENDER: CrContextTick(Obj(hdr)->m_context); break;
    case FRAME_MSG_EVENT:
        if (p1)
            OnPlayResult(Obj(hdr), *(const FrameMsgEvent*)p1);
        break;
    case CR_MSG_STATE_CHANGED: BuildPages(Obj(hdr)); break;
    case CR_MSG_CREATE_ENABLE_CHANGED:
        if (const FrameId create = Child(Obj(hdr), CHAR_CREATE_STATE_CREATE))
            FrameEnable(create, CrContextCanCreate(Obj(hdr)->m_context));
        break;
    case UI_MSG_CHAR_CREATED:
        if (p1)
            OnCreated(Obj(hdr), *(const UiCharCreated*)p1);
        break;
    // A message without data reports error code 0.
    case UI_MSG_CHAR_CREATE_FAILED: OnCreateFailed(Obj(hdr), p1 ? *(const uint32_t*)p1 : 0); break;
    case UI_MSG_ITEM_ADDED: CrContextItemAdded(Obj(hdr)->m_context, ItemOf(p1)); break;
    case UI_MSG_ITEM_REMOVED: CrContextItemRemoved(Obj(hdr)->m_context, ItemOf(p1)); break;
    case UI_MSG_ITEM_REPLACED:
        // A replacement is handled as a removal followed by an addition of the same item.
        CrContextItemRemoved(Obj(hdr)->m_context, ItemOf(p1));
        CrContextItemAdded(Obj(hdr)->m_context, ItemOf(p1));
        break;
    case UI_MSG_CHAR_PROFESSION:
        if (p1) {
            const uint32_t* words = (const uint32_t*)p1;
            // Only the player's own agent counts, with a profession from 1 to CR_PROFESSIONS - 1.
            // A value of 0 is ignored without a log line, and one too large is logged.
            if (words[0] == CharCliPlayerGetAgent(MissionCliGetPlayerId()) && words[1] >= 1 &&
                words[1] < CR_PROFESSIONS)
                CrContextSetProfession(Obj(hdr)->m_context, words[1]);
            else if (words[1] >= CR_PROFESSIONS)
                LogPrintf(LOG_WARNING, "CharCreate: profession %u of the service dropped", words[1]);
        }
        break;
    case UI_MSG_CREATE_IS_CANCELLED:
        // The answer is written back through p1. FLAG_CANCELLED is bit 0, so the masked value is
        // already 0 or 1; the pending flag is 2 and has to be converted below.
        if (p1)
            *(uint32_t*)p1 = Obj(hdr)->flags & FLAG_CANCELLED;
        break;
    case UI_MSG_CREATE_IS_PENDING:
        if (p1)
            *(uint32_t*)p1 = (Obj(hdr)->flags & FLAG_PLAY_PENDING) ? 1 : 0;
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
