// The item icon control: a framed icon built from the shared atlases (frame,
// overlay, marks, hotkey glyphs, stack-count digits) over the item's own
// icon texture from the icon cache.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/uiicon.h"

namespace {

// Draws an item's icon as stacked layers of art and redraws it when messages change the item,
// count, flags or hotkey. GmCtlItemImageProc hands the control's own messages to Control, which
// stores the value and invalidates the content, and the drawing happens later in Build. Build asks
// GmItemImageGetLook which cells, tint and digits apply, then places them: frame on layer 1, icon
// on 2, overlay on 4, marks and hotkey glyph on 5, digits on 6. The look, the digit split and the
// digit positions depend on their arguments alone and touch no frame.
const unsigned ART_FRAMES = 108152, ART_OVERLAYS = 108154, ART_GLYPHS = 143031, ART_DIGITS = 107278;
const unsigned ART_MARK_B = 337391, ART_PLACEHOLDER = 197730, ART_WAITING = 257172;
const int TEXOP = 7;
const unsigned PREF_ITEM_COLOURS = 88;
// Atlas cells: the frame and overlay atlases 52 x 64 (2 a row), the glyphs
// 24 x 24 (5 a row), the digits 20 x 20 (6 a row, cell 11 mark A).
const Coord2u FRAME_CELL = {52, 64}, GLYPH_CELL = {24, 24}, DIGIT_CELL = {20, 20};
const unsigned DIGIT_MARK_A = 11;
const uint32_t TINT_PLAIN = 0xffffffff;
const uint32_t ITEM_FLAG_RARE = 0x10, ITEM_FLAG_PVP = 0x10000000, ITEM_FLAG_GREEN = 0x400000, ITEM_FLAG_GOLD = 0x20000;

// Quads in art units (1/64 of the control's height).
const FrameRect QUAD_FRAME = {0, 0, 47, 64}, QUAD_ICON = {0, 0, 52, 64}, QUAD_GLYPH = {22, -2, 54, 30};
const FrameRect QUAD_MARK_A = {28, 4, 48, 24}, QUAD_MARK_B = {20, 0, 52, 32};

class CItemImage : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The message carries a pointer to the create pointer, hence the double dereference. A
        // null create keeps the member defaults, which draw an empty frame.
        const GmItemImageCreate* create = *(const GmItemImageCreate* const*)createParam;
        if (!create)
            return;
        // Stored before SetItem, because SetItem calls Tip and Tip reads the flags.
        m_flags = create->flags;
        const GmItemImageSet set = {create->variant, create->item, create->type};
        SetItem(set);
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // Holds a layer mask only while Build runs. Art and DrawIcon skip a layer whose bit is
        // clear, so valid layers are not added twice.
        m_layers = build.invalidLayers;
        Build(build.frame);
        m_layers = 0;
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = m_size; }

    int Control(unsigned msg, void* p1) {
        switch (msg) {
        case GM_CTL_ITEM_IMAGE_MSG_GET_ITEM: return (int)m_item;
        case GM_CTL_ITEM_IMAGE_MSG_GET_COUNT: return (int)Count();
        case GM_CTL_ITEM_IMAGE_MSG_SET_COUNT_OVERRIDE: {
            // The number travels in the pointer value itself, as do flags and hotkey; SET_ITEM and
            // SET_SIZE pass real pointers. GM_ITEM_COUNT_OVERRIDE_NONE brings back the stack's own
            // quantity.
            const unsigned count = (unsigned)(uintptr_t)p1;
            ASSERT_TEXT(count <= ITEM_STACK_SIZE_MAX || count == GM_ITEM_COUNT_OVERRIDE_NONE,
                        "count <= ITEM_STACK_SIZE_MAX");
            m_override = count;
            FrameInvalidateContent(m_frameId);
            Tip();
            return 0;
        }
        case GM_CTL_ITEM_IMAGE_MSG_SET_FLAGS:
            m_flags = (uint32_t)(uintptr_t)p1;
            FrameInvalidateContent(m_frameId);
            return 0;
        case GM_CTL_ITEM_IMAGE_MSG_SET_HOTKEY:
            m_hotkey = (unsigned)(uintptr_t)p1;
            FrameInvalidateContent(m_frameId);
            return 0;
        case GM_CTL_ITEM_IMAGE_MSG_SET_ITEM:
            ASSERT_TEXT(p1, "data");
            SetItem(*(const GmItemImageSet*)p1);
            return 0;
        case GM_CTL_ITEM_IMAGE_MSG_SET_SIZE:
            ASSERT_TEXT(p1, "data");
            m_size = {((const float*)p1)[0], ((const float*)p1)[1]};
            // The new size takes effect through layout: the notification reports the change and
            // OnMeasure answers with m_size.
            FrameNotify(m_frameId, FRAME_NOTIFY_SIZE_CHANGED, 0, nullptr);
            return 0;
        default: return 0;
        }
    }
    void OnIconChanged(uint32_t item) {
        // The broadcast names one item but reaches every registered control, so others ignore it.
        if (item == m_item && m_type == 0)
            FrameInvalidateContent(m_frameId);
    }

private:
    void SetItem(const GmItemImageSet& set) {
        ASSERT(set.type < GM_CTL_ITEM_TYPES);
        m_variant = set.variant;
        // Only live items are drawn here; PvP templates and unlocks show an empty frame.
        m_item = set.type == 0 ? set.item : 0;
        m_type = set.type;
        FrameInvalidateContent(m_frameId);
        Tip();
    }
    void Tip() const {
        // With either flag the present tip is left as it is; it is neither set nor cleared.
        if (m_flags & (GM_CTL_ITEM_IMAGE_FLAG_NO_TIP | GM_CTL_ITEM_IMAGE_FLAG_DIMMED))
            return;
        if (!m_item) {
            FrameClearTip(m_frameId);
            return;
        }
        const GmTipItemParam param = {m_item, 255};
        FrameSetTip(m_frameId, 0, GmTipItemProc, &param, sizeof(param));
        // The owner's top right takes the tip's lower left, or with 0x100 its top left.
        FrameUpdateTip(m_frameId, (m_flags & GM_CTL_ITEM_IMAGE_FLAG_TIP_ALT) ? 10 : 12,
                       (m_flags & GM_CTL_ITEM_IMAGE_FLAG_TIP_ALT) ? 5 : 3, {0, 0});
    }
    // The stored id can outlast the item, so it is validated before the item's data is read.
    bool Live() const { return m_item && ItemCliValidate(m_item); }
    unsigned Count() const {
        // The override wins even when no item is set. Without it, an empty control counts 0.
        if (m_override != GM_ITEM_COUNT_OVERRIDE_NONE)
            return m_override;
        return m_item ? ItemCliGetQuantity(m_item) : 0;
    }
    void Art(unsigned fileId, Coord2u dims, Coord2u cellSize, unsigned cell, unsigned columns, const FrameRect& rect,
             unsigned layer, uint32_t colour = TINT_PLAIN) const {
        if (!(m_layers & (1u << layer)))
            return;
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
        // Cells are numbered along the rows. Cell 11 of the digit atlas, with 6 columns of 20 x
        // 20, is column 5, row 1, so it starts at (100, 20).
        const FrameArtRegion region = {{cellSize.x * (cell % columns), cellSize.y * (cell / columns)}, cellSize, TEXOP, 0};
        HGrModel model = nullptr;
        FrameAddArtFile(m_frameId, rect, path, dims, region, layer, &model);
        // The model handle filled in by FrameAddArtFile is closed here once any tint is set. A
        // plain tint needs no call.
        if (model) {
            if (colour != TINT_PLAIN)
                GrModelSetColor(model, colour);
            GrModelClose(model);
        }
    }
    void Build(const FrameRect& frame) const {
        const float h = frame.y1 - frame.y0;
        // Widths follow the art's units at 10/9 of the height; heights fill the control.
        const float sx = h * 10.0f / 9.0f / 64.0f, sy = h / 64.0f;
        // Scales a quad from art units to the control. At a height of 64, sx is 1.11 and sy is 1,
        // so the 47-unit frame becomes about 52 wide. The bottom or top edge at y1 is held to h,
        // so rounding cannot push it outside.
        const auto place = [&](const FrameRect& q) {
            return FrameRect{q.x0 * sx, q.y0 * sy, q.x1 * sx, std::min(q.y1 * sy, h)};
        };
        const bool live = Live();
        const uint32_t itemFlags = live ? ItemCliGetData(m_item).flags : 0;
        const GmItemImageLook look =
            GmItemImageGetLook(m_flags, live, itemFlags, PrefGetFlag(PREF_ITEM_COLOURS) != 0, m_hotkey, live ? Count() : 0);
        if (look.frameCell != GM_ITEM_CELL_NONE)
            Art(ART_FRAMES, {128, 128}, FRAME_CELL, look.frameCell, 2, place(QUAD_FRAME), 1, look.tint);
        Art(ART_OVERLAYS, {128, 128}, FRAME_CELL, look.overlayCell, 2, place(QUAD_FRAME), 4);
        // The frame and overlay are drawn for an empty slot too; the rest needs a live item.
        if (!live)
            return;
        DrawIcon(place(QUAD_ICON), look.iconAlpha);
        if (look.mark == 5)
            Art(ART_MARK_B, {32, 32}, {32, 32}, 0, 1, place(QUAD_MARK_B), 5);
        else if (look.mark == 4)
            Art(ART_DIGITS, {128, 64}, DIGIT_CELL, DIGIT_MARK_A, 6, place(QUAD_MARK_A), 5);
        if (look.glyph != GM_ITEM_CELL_NONE)
            Art(ART_GLYPHS, {128, 128}, GLYPH_CELL, look.glyph, 5, place(QUAD_GLYPH), 5);
        // Digits have the highest layer used here, above the marks and the glyph. The count is 0
        // unless the count flag is set and there are at least two items.
        for (unsigned k = 0; k < look.digitCount; ++k)
            Art(ART_DIGITS, {128, 64}, DIGIT_CELL, look.digits[k], 6, place(GmItemImageDigitQuad(k, look.digitCount)), 6);
    }
    void DrawIcon(const FrameRect& rect, unsigned alpha) const {
        if (m_flags & GM_CTL_ITEM_IMAGE_FLAG_PLACEHOLDER)
            return Art(ART_PLACEHOLDER, {64, 64}, {52, 64}, 0, 1, rect, 2);
        const uint32_t file = ItemCliGetData(m_item).modelFileId;
        // Until the icon's model file exists, waiting art stands in. Art checks the layer bit
        // itself, so these early returns can come before the check below.
        if (!file || !FileExists(nullptr, file, 1))
            return Art(ART_WAITING, {64, 64}, {64, 64}, 0, 1, rect, 2);
        if (!(m_layers & (1u << 2)))
            return;
        // This handle is held until the HandleClose at the end. The layer check comes first, so no
        // texture is fetched for a layer that is not being built.
        HGrTexture texture = UiIconGetItemTexture(m_item);
        ASSERT_TEXT(texture, "iconTexture");
        HGrModel model = nullptr;
        // The texture is cut at 0.8125 of its width, which is 52/64, the same proportion as the 52
        // x 64 icon quad.
        FrameAddTexture(m_frameId, rect, texture, {0, 0}, {0.8125f, 1.0f}, 2, &model);
        if (model) {
            GrModelSetAlpha(model, (uint8_t)alpha);
            GrModelClose(model);
        }
        HandleClose(HandleToRec(texture));
    }

    uint32_t m_flags = 0;
    unsigned m_hotkey = 0;
    uint32_t m_item = 0;
    uint32_t m_variant = 0;
    // Starts one past the valid types, so OnIconChanged matches nothing until SetItem has run.
    unsigned m_type = GM_CTL_ITEM_TYPES;
    unsigned m_override = GM_ITEM_COUNT_OVERRIDE_NONE;
    FrameVec2 m_size = {1, 1};
    unsigned m_layers = 0;  // while building: the layers being built
};

// Maps a key to its cell in the glyph atlas: '1' to '9' and 96 to 104 give cells 0 to 8, '0' and
// 95 give 9, and 32 to 43 give 10 to 21. So '5' and 100 both give 4. Other keys have no glyph.
unsigned Glyph(unsigned key) {
    if (key >= '1' && key <= '9')
        return key - '1';
    if (key >= 96 && key <= 104)
        return key - 96;
    if (key == '0' || key == 95)
        return 9;
    if (key >= 32 && key <= 43)
        return key - 32 + 10;
    return GM_ITEM_CELL_NONE;
}

}  // namespace

// Splits the count into digits, most significant first, and returns how many there are: 250 is
// collected as 0, 5, 2 and turned round to 2, 5, 0, returning 3. Counts of 0 and 1 show no number.
// The count must have no more than GM_ITEM_DIGITS_MAX digits, the size of both arrays.
unsigned GmItemImageDigits(unsigned count, uint8_t digits[GM_ITEM_DIGITS_MAX]) {
    if (count <= 1)
        return 0;
    unsigned n = 0;
    uint8_t reversed[GM_ITEM_DIGITS_MAX];
    for (unsigned rest = count; rest; rest /= 10)
        reversed[n++] = (uint8_t)(rest % 10);
    for (unsigned i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

FrameRect GmItemImageDigitQuad(unsigned k, unsigned n) {
    ASSERT(k < n && n <= GM_ITEM_DIGITS_MAX);
    const float STEP = 12, SIZE = 20, WIDTH = 52, FOUR = 3 * STEP + SIZE;
    const float run = (float)(n - 1) * STEP + SIZE;
    // Up to four digits keep full size, with a run of 3 * 12 + 20 = 56. Five would run 68, so they
    // shrink by 52/68: each is about 15.3 wide, and the last ends at 52. The edge at 60 stays
    // fixed, so smaller digits keep the same baseline.
    const float f = run > FOUR ? WIDTH / run : 1.0f;
    const float x0 = (float)k * STEP * f;
    return {x0, 60 - SIZE * f, x0 + SIZE * f, 60};
}

GmItemImageLook GmItemImageGetLook(uint32_t flags, bool hasItem, uint32_t itemFlags, bool tinted, unsigned hotkey,
                                   unsigned count) {
    GmItemImageLook look = {};
    look.frameCell = GM_ITEM_CELL_NONE;
    look.tint = TINT_PLAIN;
    if (!(flags & GM_CTL_ITEM_IMAGE_FLAG_NO_FRAME)) {
        // Dragged wins over disabled. Only the normal cell 0 takes an item colour below.
        look.frameCell = (flags & GM_CTL_ITEM_IMAGE_FLAG_DRAGGED) ? 2 : (flags & GM_CTL_ITEM_IMAGE_FLAG_DISABLED) ? 3 : 0;
        if (hasItem && look.frameCell == 0 && tinted) {
            // The first matching flag decides, so an item that is both rare and gold gets the rare
            // colour. The PvP flag matters only together with rare.
            if (itemFlags & ITEM_FLAG_RARE)
                look.tint = (itemFlags & ITEM_FLAG_PVP) ? 0xffed1c24 : 0xff00ff00;
            else if (itemFlags & ITEM_FLAG_GREEN)
                look.tint = 0xffaf78ff;
            else if (itemFlags & ITEM_FLAG_GOLD)
                look.tint = 0xffffd232;
        }
    }
    // Here disabled comes first, unlike in the frame: a control both dragged and disabled gets
    // frame cell 2 but overlay cell 3.
    look.overlayCell = (flags & GM_CTL_ITEM_IMAGE_FLAG_DISABLED)    ? 3
                       : (flags & GM_CTL_ITEM_IMAGE_FLAG_DIMMED)    ? 2
                       : (flags & GM_CTL_ITEM_IMAGE_FLAG_HIGHLIGHT) ? 1
                                                                    : 0;
    if (!hasItem) {
        // Must be set explicitly, since the zeroed look would mean cell 0, a real glyph. The zeros
        // left for the mark, alpha and digits already mean nothing to draw.
        look.glyph = GM_ITEM_CELL_NONE;
        return look;
    }
    look.iconAlpha = (flags & GM_CTL_ITEM_IMAGE_FLAG_DIMMED) ? 192 : 255;
    look.mark = (flags & GM_CTL_ITEM_IMAGE_FLAG_MARK_B) ? 5 : (flags & GM_CTL_ITEM_IMAGE_FLAG_MARK_A) ? 4 : 0;
    look.glyph = hotkey ? Glyph(hotkey) : GM_ITEM_CELL_NONE;
    if (flags & GM_CTL_ITEM_IMAGE_FLAG_COUNT)
        look.digitCount = GmItemImageDigits(count, look.digits);
    return look;
}

int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    // Breaks instead of returning, so that UiCtlInstanceProc also gets the create message.
    case FRAME_MSG_CREATE: FrameRegisterBroadcast(hdr->frameId, UI_MSG_ITEM_ICON_CHANGED); break;
    case UI_MSG_ITEM_ICON_CHANGED:
        UiCtlInstance::Ptr<CItemImage>(*hdr)->OnIconChanged((uint32_t)(uintptr_t)p1);
        return 0;
    default:
        // Relies on the control's message ids being contiguous from GET_ITEM to SET_SIZE. A new
        // one must lie in this range to reach Control.
        if (hdr->msgId >= GM_CTL_ITEM_IMAGE_MSG_GET_ITEM && hdr->msgId <= GM_CTL_ITEM_IMAGE_MSG_SET_SIZE)
            return UiCtlInstance::Ptr<CItemImage>(*hdr)->Control(hdr->msgId, p1);
        break;
    }
    return UiCtlInstanceProc<CItemImage>(hdr, p1, p2);
}
