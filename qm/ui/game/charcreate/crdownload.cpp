// The download list: entries in the order they came, each icon sliding from
// where it was to its place after the label over one second of frame time.
#include "qm/ui/game/charcreate/crdownload.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const unsigned TEXT_LABEL = 684;
const unsigned LABEL_STYLE = 0x22000;
const float FADE_SECONDS = 0.5f;
const unsigned ICONS = 8;
// Indexed by equipment slot, giving the image in the icon sheet. Slots 0 and 1 have none, and
// slots 2, 7 and 8 share image 2.
const unsigned SLOT_ICONS[] = {CR_DOWNLOAD_NO_ICON, CR_DOWNLOAD_NO_ICON, 2, 3, 4, 5, 6, 2, 2};

struct Entry {
    TLink link;
    // progress runs from 0 to 1. With start 100, target 72 and progress 0.5, X() gives 86.
    float start, target, progress;
    unsigned slot;
    float X() const { return start + progress * (target - start); }
};

struct CCrDownload {
    FrameId frameId;
    FrameVec2 size = {0, 0};
    TList<Entry> entries{&Entry::link};
};

HFrameImageList s_imageList;
unsigned s_lists;  // live list frames: the last one releases the icons

void MakeImageList() {
    s_imageList = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 26}, {32, 32}, {128, 64},
                                       UiArtPath(CR_DOWNLOAD_ART).path, ICONS);
}

// Runs when the last list goes and again at class exit. Nulling the handle also keeps the
// assertion at class init true for the next round.
void ReleaseImageList() {
    HandleCloseSafe(HandleToRec(s_imageList));
    s_imageList = nullptr;
}

CCrDownload* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCrDownload*)*hdr->param;
}

FrameId Label(const CCrDownload* d) {
    return FrameGetChild(d->frameId, CR_DOWNLOAD_CHILD_LABEL);
}

// At most one entry exists per slot, because Add refuses a slot already listed, so the first match
// is the only one.
Entry* Find(const CCrDownload* d, unsigned slot) {
    for (Entry* e = d->entries.Head(); e; e = d->entries.Next(e))
        if (e->slot == slot)
            return e;
    return nullptr;
}

// Only listed entries are placed; an icon fading out after its removal has no entry and stays
// where it was.
void PlaceIcon(const CCrDownload* d, const Entry& e) {
    if (const FrameId icon = FrameGetChild(d->frameId, e.slot + 1))
        FrameSetRect(icon, {e.X(), 0}, {(float)CR_DOWNLOAD_ICON_SIZE, (float)CR_DOWNLOAD_ICON_SIZE});
}

float LabelWidth(const CCrDownload* d) {
    return FrameMeasureUnbounded(Label(d)).x;
}

// Every entry slides from where it is now to its place in the row.
void Retarget(CCrDownload* d) {
    // With a label 60 wide the icons go to 64, 92 and 120.
    float x = LabelWidth(d) + CR_DOWNLOAD_LABEL_GAP;
    for (Entry* e = d->entries.Head(); e; e = d->entries.Next(e)) {
        // X() reads start, target and progress, so the current position must be taken before the
        // other two are overwritten. An icon caught in mid-slide then carries on from where it is
        // instead of jumping.
        e->start = e->X();
        e->target = x;
        e->progress = 0;
        x += CR_DOWNLOAD_ICON_STEP;
    }
}

void Add(CCrDownload* d, unsigned slot) {
    // Slots without an icon, such as the weapons, and slots already listed are ignored, so the
    // doll may send the same request repeatedly.
    if (CrDownloadSlotIcon(slot) == CR_DOWNLOAD_NO_ICON || Find(d, slot))
        return;
    // Tested before the new entry is linked: the label fades in only when the list goes from empty
    // to one entry.
    if (!d->entries.Head())
        FrameFadeOpacity(Label(d), 0, 1, FADE_SECONDS, 0);
    Entry* e = new Entry{{}, 0, 0, 0, slot};
    d->entries.Link(e);
    // The new icon takes the same child id, so the old frame has to go first.
    if (const FrameId old = FrameGetChild(d->frameId, slot + 1))
        FrameDestroy(old);  // still fading out from its last removal
    const CtlImageListImage image = {s_imageList, CrDownloadSlotIcon(slot)};
    const FrameId icon = FrameCreate(d->frameId, 0, slot + 1, CtlImageListProc, (uintptr_t)&image);
    FrameSetOpacity(icon, 0);
    FrameFadeOpacity(icon, 0, 1, FADE_SECONDS, 0);
    Retarget(d);
    // Retarget has just set this entry to slide from 0, the left edge. Starting it at its target
    // makes it fade in at its place while the others slide.
    e->start = e->target;
    PlaceIcon(d, *e);
}

void Remove(CCrDownload* d, unsigned slot) {
    Entry* e = Find(d, slot);
    if (!e)
        return;
    // The icon frame outlives its entry: it fades for half a second and the fade then destroys it.
    if (const FrameId icon = FrameGetChild(d->frameId, slot + 1))
        FrameFadeOpacity(icon, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
    delete e;  // its link leaves the list
    // Comes after the delete, so the removed entry no longer takes a place and the icons behind it
    // close the gap.
    Retarget(d);
    if (!d->entries.Head())
        FrameFadeOpacity(Label(d), 1, 0, FADE_SECONDS, 0);
}

void Render(CCrDownload* d, float frameTime) {
    for (Entry* e = d->entries.Head(); e; e = d->entries.Next(e)) {
        // Frame time in seconds is added directly, so a slide lasts one second: at 0.25 a frame it
        // takes four frames. The cap stops a long frame from overshooting the target.
        e->progress = std::min(1.0f, e->progress + frameTime);
        PlaceIcon(d, *e);
    }
}

}  // namespace

unsigned CrDownloadSlotIcon(unsigned equipSlot) {
    return equipSlot < std::size(SLOT_ICONS) ? SLOT_ICONS[equipSlot] : CR_DOWNLOAD_NO_ICON;
}

HFrameImageList CrDownloadImageList() {
    return s_imageList;
}

int CrDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: ASSERT_TEXT(!s_imageList, "!s_imageList"); break;
    case FRAME_MSG_CLASS_EXIT: ReleaseImageList(); break;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // The count is tested before it is raised, so only the first live list loads the icons;
        // later ones share them.
        if (!s_lists++)
            MakeImageList();
        CCrDownload* d = new CCrDownload{hdr->frameId};
        *hdr->param = (uintptr_t)d;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId label = FrameCreate(hdr->frameId, LABEL_STYLE, CR_DOWNLOAD_CHILD_LABEL, CtlTextProc,
                                          (uintptr_t)TextEncodeId(TEXT_LABEL));
        FrameSetOpacity(label, 0);
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_RENDER);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base procedure runs first, while the object is still there for it.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        CCrDownload* d = Obj(hdr);
        // Deleting an entry unlinks it, so Head() moves on to the next one until the list is
        // empty.
        while (Entry* e = d->entries.Head())
            delete e;
        delete d;
        *hdr->param = 0;
        ASSERT(s_lists);
        if (!--s_lists)
            ReleaseImageList();
        return result;
    }
    case FRAME_MSG_LAYOUT: {
        CCrDownload* d = Obj(hdr);
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        d->size = {layout->clientWidth, layout->clientHeight};
        // Only the label is sized here; the icons are placed by Render on each frame.
        FrameSetRect(Label(d), {0, 0}, {LabelWidth(d), d->size.y});
        return 0;
    }
    case FRAME_MSG_RENDER: Render(Obj(hdr), p1 ? *(const float*)p1 : 0); break;
    case CR_DOWNLOAD_MSG_ADD: Add(Obj(hdr), (unsigned)(uintptr_t)p1); return 0;
    case CR_DOWNLOAD_MSG_REMOVE: Remove(Obj(hdr), (unsigned)(uintptr_t)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
