// The page collection (book type 2): a small game dialog with a slot for each
// page, the pages in the book bright and the missing ones dimmed; an item
// that is a missing page of the book dropped on it goes in. Closing the
// dialog closes the book window.
#include "base/rtl/handle.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"

namespace {

const uint32_t BACKGROUND_ART = 332773, SLOT_ART = 332775;
const unsigned DIALOG_FLAGS = 65;
const FrameVec2 SIZE = {256, 256}, SLOT = {64, 64};
const unsigned COLUMNS = 3;
const unsigned DRAG_ITEM = 5;
const int DRAG_ACCEPT = 3;
const float ABSENT_OPACITY = 0.5f;
enum : unsigned { CHILD_BACKGROUND = 0, CHILD_GRID = 1 };
enum : unsigned { SLOT_FRAME = 0, SLOT_ICON = 3 };

// Here extent is the fraction of the texture to draw, not a size in texels. A file id of 0 still
// makes the child, just without a picture, so a slot has the same children either way.
FrameId Image(FrameId parent, unsigned code, uint32_t fileId, FrameVec2 size, FrameVec2 extent) {
    HGrTexture texture = FrameIsInitialized() && fileId ? GrTextureCreateFromFile(UiArtPath(fileId).path, 48) : nullptr;
    const FrameId image = FrameCreate(parent, 0, code, CtlImgProc, 0);
    CtlImgSetImage(image, texture, size, {0, 0}, extent);
    FrameSetMouseFlags(image, 0, ~0u);
    if (texture)
        HandleClose(HandleToRec(texture));
    return image;
}

// The page an item is when it is a missing page of the open book, else 0.
unsigned MissingPage(uint32_t item) {
    // Both -1, for an item that is no page of this book, and 0, the contents, are refused. That
    // leaves 0 free to mean "not a missing page": an item for page 3 gives 3 while that page is
    // absent and 0 once it is in the book.
    const int page = BkPageOfItem(item);
    if (page <= 0 || (unsigned)page >= BkPageCount())
        return 0;
    BkPageInfo info;
    BkGetPageInfo((unsigned)page, &info);
    return info.present ? 0 : (unsigned)page;
}

class CBkGrid : public CUiCtl {
public:
    void OnCreate(void*) override {
        FramePushClass(m_frameId, UiCtlDlgProc, DIALOG_FLAGS);
        // Only half the height of the background file is drawn. OnLayout stretches the child over
        // the client area.
        FrameSetDepthLayer(Image(m_frameId, CHILD_BACKGROUND, BACKGROUND_ART, {256, 512}, {1, 0.5f}), -1);
        const FrameId grid = FrameCreate(m_frameId, 0x300, CHILD_GRID, FrameDefProc, 0);
        FrameSetMouseFlags(grid, 0, ~0u);
        // The dialog frame alone takes drops. The grid, slots and images have their mouse flags
        // cleared so that they do not get in the way of one.
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
    }
    // Closing the dialog becomes a notification, as with the page-turning book's close button, and
    // the window above acts on it.
    void OnCloseQuery(void* answer) override {
        if (answer)
            *(unsigned*)answer = 1;
        FrameNotify(m_frameId, BK_NOTIFY_CLOSE, 0, nullptr);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_BACKGROUND), {0, 0}, {m.clientWidth, m.clientHeight});
        // The page count includes the contents, which has no slot. The division rounds up: 7 slots
        // need 3 rows, a grid of 192 x 192 that starts at 32 in a client area of 256.
        const unsigned slots = BkPageCount() - 1, rows = (slots + COLUMNS - 1) / COLUMNS;
        const FrameVec2 grid = {COLUMNS * SLOT.x, rows * SLOT.y};
        const FrameVec2 at = {(m.clientWidth - grid.x) / 2, (m.clientHeight - grid.y) / 2};
        FrameSetRect(Grid(), at, grid);
        for (unsigned page = 1; page <= slots; ++page) {
            const unsigned i = page - 1;
            // Rows are counted down from the grid's top edge because y grows upward. In a grid 192
            // high, page 1 lies at y 128 and page 4 at x 0, y 64.
            FrameSetRect(FrameGetChild(Grid(), page), {(float)(i % COLUMNS) * SLOT.x, grid.y - (float)(i / COLUMNS + 1) * SLOT.y},
                         SLOT);
        }
    }
    // Open, reopen and refresh: the dialog's title and the slots made again.
    void Rebuild(bool open) {
        // Only opening can bring another book, so the title is left alone otherwise. A book
        // without a name keeps the title the dialog has.
        if (open) {
            const wchar_t* name = BkBookName();
            if (name)
                FrameSetTitle(m_frameId, name);
        }
        // The old slots must go first, since the new ones use the same page numbers as child
        // codes. Making them again also reads afresh which pages are present.
        FrameDestroyChildren(Grid());
        for (unsigned page = 1; page < BkPageCount(); ++page)
            Slot(page);
        // New slots have no position until OnLayout runs.
        FrameInvalidateLayout(m_frameId);
    }
    // The drag data is the item id itself, carried in the pointer value. Pages already in the book
    // and items of other kinds are answered with 0.
    int DragOver(const FrameMsgDrag& m) const {
        return m.code == DRAG_ITEM && MissingPage((uint32_t)(uintptr_t)m.data) ? DRAG_ACCEPT : 0;
    }
    // Reports the page rather than the item and changes no slot itself; the slots follow with the
    // next refresh.
    void Drop(const FrameMsgDrag& m) {
        if (m.code != DRAG_ITEM)
            return;
        const int page = BkPageOfItem((uint32_t)(uintptr_t)m.data);
        if (page > 0)
            FrameNotify(m_frameId, BK_NOTIFY_INSERT, (uintptr_t)page, nullptr);
    }

private:
    FrameId Grid() const { return FrameGetChild(m_frameId, CHILD_GRID); }
    void Slot(unsigned page) {
        // The page number is the child code by which OnLayout finds the slot.
        const FrameId slot = FrameCreate(Grid(), 0x300, page, FrameDefProc, 0);
        FrameSetMouseFlags(slot, 0, ~0u);
        FrameSetRect(Image(slot, SLOT_FRAME, SLOT_ART, SLOT, {1, 1}), {0, 0}, SLOT);
        BkPageInfo info;
        BkGetPageInfo(page, &info);
        // A model file's picture is the composite's business, not in the program yet: image files only.
        const bool image = info.def && !(info.def->flags & CONST_PAGE_FLAG_MODEL);
        const FrameId icon = Image(slot, SLOT_ICON, image ? info.def->iconFile : 0, SLOT, {1, 1});
        FrameSetDepthLayer(icon, 1);
        FrameSetRect(icon, {0, 0}, SLOT);
        // Set on the slot, the parent of both images, so that frame and icon dim together.
        FrameSetOpacity(slot, info.present ? 1 : ABSENT_OPACITY);
    }
};

}  // namespace

// Drag messages are answered here and do not reach the common handling. The verdict of DragOver
// goes back through the message's accepted pointer, which may be null.
int BkGridProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CBkGrid* grid = (CBkGrid*)*hdr->param;
        switch (hdr->msgId) {
        case BK_MSG_OPEN: grid->Rebuild(true); return 0;
        case BK_MSG_REOPEN:
        case BK_MSG_REFRESH: grid->Rebuild(false); return 0;
        case FRAME_MSG_DRAG_OVER: {
            const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
            if (m.accepted.word)
                *m.accepted.word = grid->DragOver(m);
            return 0;
        }
        case FRAME_MSG_DROP: grid->Drop(*(const FrameMsgDrag*)p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CBkGrid>(hdr, p1, p2);
}
