// The creation doll: keeps the pre-game scene's creation model in step with
// the context (its appearance, the item of each equipment slot the state
// shows, whether it is shown). It draws nothing itself.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grtexture.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/charcreate/charcreate.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crdollfiles.h"
#include "qm/ui/game/charcreate/crdownload.h"
#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/pregame/uipregame.h"

namespace {

const unsigned HEAD_SLOT = 4;
const unsigned WEAPON_SLOTS = 2;  // equipment slots 0 and 1
// The create state in which weapons show, and the head too if its option is on. In other states
// SetSlotItem empties those slots; the remaining slots do not depend on the state.
const unsigned BODY_STATE = 4;

struct CCrDoll {
    CCrContext* context;
    // RefreshAppearance compares these with the context to decide whether the model must be
    // stripped and dressed again.
    unsigned profession, chapterIndex, sex;  // as last seen
    FrameId frameId;
    bool showHead;
    // Indexed by equipment slot, not by the context's slot number: equipment slot 5 waiting is bit
    // 0x20.
    unsigned waiting;  // a bit per equipment slot whose item waits for its files
};

CCrDoll* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCrDoll*)*hdr->param;
}

FrameId Preview(const CCrDoll* d) {
    return CrContextGetPreviewFrame(d->context);
}

const unsigned DOWNLOAD_CHILD = 0;

// Without a list child the message is dropped, so callers need not check that the list exists.
void SendDownload(const CCrDoll* d, unsigned msg, unsigned equipSlot) {
    if (const FrameId download = FrameGetChild(d->frameId, DOWNLOAD_CHILD))
        FrameSendMsg(download, msg, (void*)(uintptr_t)equipSlot, nullptr);
}

// Item 0 empties the slot but leaves its waiting bit and download entry alone. UpdateSlot relies
// on that for a missing piece, and RetryWaiting must clear both itself when the piece is gone.
void SetSlotItem(CCrDoll* d, unsigned equipSlot, uint32_t item) {
    if (item) {  // the piece is here: its download entry goes
        d->waiting &= ~(1u << equipSlot);
        SendDownload(d, CR_DOWNLOAD_MSG_REMOVE, equipSlot);
    }
    // The hiding rules come after the download entry is dropped, so a piece that has arrived stops
    // being listed even when the current state does not show it.
    const unsigned state = CrContextGetState(d->context);
    if (equipSlot < WEAPON_SLOTS && state != BODY_STATE)
        item = 0;
    if (equipSlot == HEAD_SLOT && (state != BODY_STATE || !d->showHead))
        item = 0;
    // Checked after the hiding rules, so an invalid id in a hidden slot is neither validated nor
    // logged.
    if (item && !ItemCliValidate(item)) {
        LogPrintf(LOG_WARNING, "Invalid item id %u set on slot %u", item, equipSlot);
        item = 0;
    }
    uint32_t words[2] = {item, equipSlot};
    FrameSendMsg(Preview(d), PREGAME_MSG_SET_CREATE_ITEM, words, nullptr);
}

// Whether the play request is out: no piece is shown or retried meanwhile.
bool PlayPending() {
    // Receivers answer by writing through the pointer; if none does, it stays 0 and no request
    // counts as pending.
    uint32_t pending = 0;
    FrameBroadcast(UI_MSG_CREATE_IS_PENDING, &pending, 0);
    return pending != 0;
}

// While the play request is out this is false even for files already read, so UpdateSlot marks the
// slot as waiting and RetryWaiting picks it up once the request is over.
bool ItemReady(uint32_t item) {
    return !PlayPending() && CrDollItemReady(item);
}

// A piece whose files are missing leaves its slot empty, with a download entry, until they came.
void UpdateSlot(CCrDoll* d, unsigned slot) {
    // A busy slot is left untouched: the model keeps what it wears there until a later update
    // finds the slot free.
    if (slot >= EQUIPMENT_SLOTS || CrContextIsSlotBusy(d->context, slot))
        return;
    // Two numberings meet here: the context counts its own slots, while the model, the waiting
    // bits and the download list use equipment slots. A slot with no equipment counterpart has
    // nothing to show.
    const unsigned equipSlot = CrSlotToEquipSlot(slot);
    if (equipSlot == CR_EQUIP_NONE)
        return;
    const uint32_t item = CrContextGetSlotItem(d->context, slot);
    if (item && !ItemReady(item)) {
        SetSlotItem(d, equipSlot, 0);
        d->waiting |= 1u << equipSlot;
        SendDownload(d, CR_DOWNLOAD_MSG_ADD, equipSlot);
    } else {
        SetSlotItem(d, equipSlot, item);
    }
}

// Each frame, the waiting slots whose files came (or whose piece went) are shown.
void RetryWaiting(CCrDoll* d) {
    // With no bit set this returns before PlayPending, which saves a broadcast on each ordinary
    // frame.
    if (!d->waiting || PlayPending())
        return;
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        const unsigned equipSlot = CrSlotToEquipSlot(slot);
        if (equipSlot == CR_EQUIP_NONE || !(d->waiting & 1u << equipSlot))
            continue;
        // The item is read afresh, since the player may have picked another piece, or none, since
        // the slot began to wait.
        const uint32_t item = CrContextGetSlotItem(d->context, slot);
        if (!item) {  // nothing left to wait for: its entry goes too
            d->waiting &= ~(1u << equipSlot);
            SendDownload(d, CR_DOWNLOAD_MSG_REMOVE, equipSlot);
            SetSlotItem(d, equipSlot, 0);
        } else if (CrDollItemReady(item)) {
            // SetSlotItem clears the waiting bit and the list entry. A piece that is still not
            // ready matches neither branch and is tried again next frame.
            SetSlotItem(d, equipSlot, item);
        }
    }
}

void UpdateAllSlots(CCrDoll* d) {
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        UpdateSlot(d, slot);
}

void SendAppearance(const CCrDoll* d) {
    FrameSendMsg(Preview(d), PREGAME_MSG_SET_CREATE_APPEARANCE, (void*)(uintptr_t)CrContextGetAppearance(d->context),
                 nullptr);
}

// When profession, chapter or sex changed, the order matters: the old pieces come off, the new
// appearance goes out, and only then are the slots filled again. Otherwise pieces chosen for the
// old body would be on the model as it changes. With none of the three changed, only the
// appearance is sent.
void RefreshAppearance(CCrDoll* d) {
    const unsigned profession = CrContextGetProfession(d->context);
    const unsigned chapterIndex = CrContextGetChapterIndex(d->context);
    const unsigned sex = CrContextGetSex(d->context);
    const bool changed = profession != d->profession || chapterIndex != d->chapterIndex || sex != d->sex;
    d->profession = profession, d->chapterIndex = chapterIndex, d->sex = sex;
    if (changed)
        for (unsigned equipSlot = 0; equipSlot < EQUIPMENT_SLOTS; ++equipSlot) {
            // Sent straight to the preview rather than through SetSlotItem, with equipment slot
            // numbers, so no mapping is needed. The waiting bits stay as they are until
            // UpdateAllSlots.
            uint32_t words[2] = {0, equipSlot};
            FrameSendMsg(Preview(d), PREGAME_MSG_SET_CREATE_ITEM, words, nullptr);
        }
    SendAppearance(d);
    if (changed)
        UpdateAllSlots(d);
}

// The show-head option as last applied; true when it changed.
bool TakeShowHead(CCrDoll* d) {
    // Stores the new value as well as reporting the change, so a second call without a new change
    // returns false.
    const bool show = CrContextTestOptions(d->context, CR_OPTION_SHOW_HEAD);
    if (show == d->showHead)
        return false;
    d->showHead = show;
    return true;
}

}  // namespace

int CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // The profession 0, chapter index 3 and sex 2 are starting values, not read from the
        // context; the first RefreshAppearance compares against them.
        CCrDoll* d = new (ExeHeapAlloc(sizeof(CCrDoll), 0, __FILE__, __LINE__))
            CCrDoll{CrPageContext(p1), 0, 3, 2, hdr->frameId, false, 0};
        *hdr->param = (uintptr_t)d;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        GrTextureLimitModifications(0);
        // Must exist before the slots are updated below, or SendDownload would find no child and
        // the first missing pieces would get no entry.
        FrameCreate(hdr->frameId, 0, DOWNLOAD_CHILD, CrDownloadProc, 0, L"Download");
        for (unsigned msg : {CR_MSG_APPEARANCE_CHANGED, CR_MSG_SEX_CHANGED, CR_MSG_SLOT_CHANGED,
                             CR_MSG_OPTIONS_CHANGED, CR_MSG_STATE_CHANGED, (unsigned)FRAME_MSG_RENDER})
            FrameRegisterBroadcast(hdr->frameId, msg);
        SendAppearance(d);
        // Has to run before UpdateAllSlots, because showHead starts false and SetSlotItem would
        // otherwise leave the head empty with the option on.
        if (TakeShowHead(d))
            UpdateSlot(d, 0);
        UpdateAllSlots(d);
        FrameApplyForm(hdr->frameId, L"CharCreate-Doll");
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        GrTextureLimitModifications(1);
        // Frees the memory without running a destructor, so a member that owns something would
        // need its own release here. The base procedure has already run, while the object was
        // still valid.
        ExeHeapFree(Obj(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_SHOW:
        FrameSendMsg(Preview(Obj(hdr)), PREGAME_MSG_FOCUS_CREATION, p1, nullptr);
        break;
    case FRAME_MSG_CLASS_EXIT: CrDollFilesRelease(); break;
    case FRAME_MSG_RENDER:
        // Runs before the composite update, so pieces set on this frame have been sent to the
        // preview by then. A missing frame time counts as 0.
        RetryWaiting(Obj(hdr));
        CompositeUpdatePending(p1 ? *(const float*)p1 : 0); break;
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED: RefreshAppearance(Obj(hdr)); break;
    case CR_MSG_SLOT_CHANGED: UpdateSlot(Obj(hdr), (unsigned)(uintptr_t)p1); break;
    case CR_MSG_OPTIONS_CHANGED:
        // Other options also raise this message; the head slot is redone only if show-head itself
        // changed.
        if (TakeShowHead(Obj(hdr)))
            UpdateSlot(Obj(hdr), 0);
        break;
    case CR_MSG_STATE_CHANGED: UpdateAllSlots(Obj(hdr)); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
