// The item unlock page's filter buttons: a 32 x 32 picture of one item type
// (its pushed picture while pressed), a tick while checked and a glow under
// the mouse, from three image lists the class keeps while it is registered;
// the type's tip names what its components upgrade. And the unlock kind a
// component is paid with.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Draws and answers for a small picture button whose only state of its own is an item type kept in
// the frame's class slot. VnUnlockItemTypeButtonProc creates the shared image lists at class init
// and frees them at class exit; between the two, Face and Marks draw from them. Setting a type
// stores it and builds the tip, and the picture is looked up from the type at each drawing. The
// free functions for kind, image and tip texts hold the per-type tables.
const unsigned ART_BACKGROUNDS = 152635, ART_CHECK = 152641, ART_HIGHLIGHT = 152636, BACKGROUNDS = 24;
const Coord2u IMAGE = {32, 32}, BACKGROUND_ART = {256, 128};
const unsigned LAYER_CHECK = 1, LAYER_HIGHLIGHT = 2;
const unsigned TEXT_NONE = 100298, TEXT_ONE = 54505, TEXT_TWO = 54506;
// By item type: the first of its two background images.
const struct {
    // Twelve types with two images each fill the 24 of BACKGROUNDS: the even index is the normal
    // picture, the next one the pushed. Type 27 shows image 2, and 3 while pressed. A new type
    // needs a row here and both images in the art.
    unsigned type, image;
} IMAGES[] = {{0, 0},   {27, 2},  {2, 4},   {15, 6},  {5, 8},   {26, 10},
              {32, 12}, {35, 14}, {36, 16}, {40, 18}, {12, 20}, {22, 22}};

// Shared by all buttons of the class. They stay null if the class was initialised without a
// device, which is why the drawing code tests them first.
HFrameImageList s_backgrounds, s_check, s_highlight;

HFrameImageList MakeList(unsigned file, Coord2u art, unsigned count) {
    return FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, IMAGE, art, UiArtPath(file).path, count);
}
void FreeList(HFrameImageList* list) {
    // Setting the handle to null afterwards lets the asserts at the next class init hold.
    HandleCloseSafe(HandleToRec(*list));
    *list = nullptr;
}

// The button's item type, in its class's slot.
unsigned TypeOf(const FrameMsgHdr* hdr) {
    // ITEM_TYPES, one past the valid range, means no type; it is also what a button holds from
    // creation until it is sent its type.
    return hdr->param ? (unsigned)*hdr->param : ITEM_TYPES;
}
void SetType(const FrameMsgHdr* hdr, unsigned type) {
    if (hdr->param)
        *hdr->param = type;
}

void SetTip(FrameId button, unsigned type) {
    unsigned first, second;
    VnUnlockItemTypeTipTexts(type, &first, &second);
    TArray<wchar_t> one, two, tip;
    const TextParam firstParams[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(first)}, {}};
    const TextParam secondParams[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(second)}, {}};
    // TEXT_NONE marks an absent half, whose buffer then stays empty. Type 40 has only a first text
    // and gets that line alone; type 12 has 39659 and 39661, which TEXT_TWO joins into one tip.
    if (first != TEXT_NONE)
        TextBufferEncodeParams(&one, TEXT_ONE, firstParams);
    if (second != TEXT_NONE)
        TextBufferEncodeParams(&two, TEXT_ONE, secondParams);
    if (one.Count() && two.Count()) {
        const TextParam both[] = {{TEXT_PARAM_SEGMENT1, 0, one.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, two.Ptr()}, {}};
        TextBufferEncodeParams(&tip, TEXT_TWO, both);
    } else if (one.Count() || two.Count()) {
        tip = one.Count() ? one : two;
    } else {
        ASSERT_TEXT(false, "codedTip");
        FrameClearTip(button);
        return;
    }
    // The size is in bytes and counts the terminating zero, so the tip's data is a complete
    // string.
    FrameSetTip(button, 0, UiTipTextProc, tip.Ptr(), (unsigned)((wcslen(tip.Ptr()) + 1) * sizeof(wchar_t)));
    FrameInvalidateContent(button);
}

// The type's picture in place of the button's face.
void Face(const FrameMsgHdr* hdr, const FrameMsgFill& fill) {
    const FrameId id = hdr->frameId;
    // The answer, reduced to 0 or 1, is the offset from a type's normal picture to its pushed one.
    const unsigned pushed = CtlSendMsg73Out(id) ? 1 : 0;
    if (s_backgrounds)
        FrameAddImage(id, fill.rect, s_backgrounds, VnUnlockItemTypeImage(TypeOf(hdr)) + pushed, fill.layer);
}
// The tick and the glow over it, each on a layer of its own.
void Marks(FrameId id, const FrameMsgBuildContent& build) {
    // The shift binds tighter than the &, so layer 1 tests bit value 2 and layer 2 tests 4. Only
    // layers being rebuilt get an image again.
    if ((build.invalidLayers & 1u << LAYER_CHECK) && s_check && CtlSendMsg72Out(id))
        FrameAddImage(id, build.frame, s_check, 0, LAYER_CHECK);
    if ((build.invalidLayers & 1u << LAYER_HIGHLIGHT) && s_highlight && FrameIsMouseOver(id))
        FrameAddImage(id, build.frame, s_highlight, 0, LAYER_HIGHLIGHT);
}

}  // namespace

// Items other than components have no kind. For components the target type decides: 0 gives kind
// 0, the listed types kind 1, and an unlisted one asserts and gives none. The list is wider than
// IMAGES: 24, for instance, has a kind but no picture.
unsigned VnUnlockItemKind(unsigned itemType, unsigned targetItemType) {
    if (itemType != ITEM_TYPE_COMPONENT)
        return VN_UNLOCK_KIND_NONE;
    switch (targetItemType) {
    case 0: return 0;
    case 2: case 5: case 12: case 15: case 22: case 24: case 26: case 27: case 32:
    case 35: case 36: case 37: case 38: case 39: case 40: case 41: return 1;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'targetItemType'"); return VN_UNLOCK_KIND_NONE;
    }
}

// A linear search through the table. A type without a row asserts and gets
// VN_ITEM_TYPE_IMAGE_NONE.
unsigned VnUnlockItemTypeImage(unsigned itemType) {
    for (const auto& row : IMAGES)
        if (row.type == itemType)
            return row.image;
    ASSERT_TEXT(false, "ITEM_TYPE_IMAGE_INDICES != itemTypeImageIndex");
    return VN_ITEM_TYPE_IMAGE_NONE;
}

// Types 40 and 12 have fixed texts; the others ask once with the weapon flag and once with the
// focus flag. Either result may be TEXT_NONE, which SetTip leaves out.
void VnUnlockItemTypeTipTexts(unsigned itemType, unsigned* first, unsigned* second) {
    ASSERT(first && second);
    if (itemType == 40) {
        *first = 39906;
        *second = TEXT_NONE;
    } else if (itemType == 12) {
        *first = 39659;
        *second = 39661;
    } else {
        *first = GmItemTypeGetUnlockTextId(itemType, GM_UNLOCK_FLAG_WEAPON);
        *second = GmItemTypeGetUnlockTextId(itemType, GM_UNLOCK_FLAG_FOCUS);
        // Type 0 names its focus text first and its weapon text second, the reverse of the other
        // types.
        if (itemType == 0) {
            const unsigned swap = *first;
            *first = *second;
            *second = swap;
        }
    }
}

int VnUnlockItemTypeButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlBtnProc, 0);
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_backgrounds, "!sm_backgroundImageList");
        ASSERT_TEXT(!s_check, "!sm_checkImageList");
        ASSERT_TEXT(!s_highlight, "!sm_highlightImageList");
        if (FrameIsInitialized()) {  // art needs the device
            s_backgrounds = MakeList(ART_BACKGROUNDS, BACKGROUND_ART, BACKGROUNDS);
            s_check = MakeList(ART_CHECK, IMAGE, 1);
            s_highlight = MakeList(ART_HIGHLIGHT, IMAGE, 1);
        }
        return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_CLASS_EXIT:
        FreeList(&s_backgrounds);
        FreeList(&s_check);
        FreeList(&s_highlight);
        return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_CREATE: SetType(hdr, ITEM_TYPES); break;
    case FRAME_MSG_FILL:
        // Only the face is replaced. Other fills go on to the base button, while returning 0 here
        // keeps the base from painting its own face.
        if (((const FrameMsgFill*)p1)->fill != CTL_BTN_FILL_FACE)
            break;
        Face(hdr, *(const FrameMsgFill*)p1);
        return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        // The base builds its content first, then the marks are added on their own layers.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Marks(hdr->frameId, *(const FrameMsgBuildContent*)p1);
        return result;
    }
    case FRAME_MSG_GET_MARGINS: return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {(float)IMAGE.x, (float)IMAGE.y}; return 0;
    case VN_ITEM_TYPE_BUTTON_MSG_GET_TYPE: *(unsigned*)p2 = TypeOf(hdr); return 0;
    case VN_ITEM_TYPE_BUTTON_MSG_SET_TYPE: {
        // The type travels in p1 itself, not behind a pointer, whereas the query above writes
        // through p2.
        const unsigned type = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(type < ITEM_TYPES, "itemType < ITEM_TYPES");
        SetType(hdr, type);
        SetTip(hdr->frameId, type);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
