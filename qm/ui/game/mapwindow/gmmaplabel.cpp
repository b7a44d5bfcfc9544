// A location's label on the world view: its name above its tag, the tag an
// image chosen by the location's kind (lit while the pointer is over it),
// whose clicks the label raises as its own. The label measures the tag's
// height and twice the name's, so that the tag lies on the location's point
// when the label is centred there.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/ui/game/mapwindow/gmmaplocation.h"
#include "qm/ui/game/mapwindow/gmmapworld.h"

namespace {

const unsigned CHILD_TAG = 0, CHILD_NAME = 1;
const unsigned NAME_STYLES = 0x300;
const unsigned IMAGE_LAYER = 1;

// An image list of the tags: its art and the layout of its images.
struct TagList {
    unsigned art;
    unsigned artW, artH, imageW, imageH, count;
    unsigned margins[4];  // left, top, right, bottom: transparent, not measured
    unsigned anchor[2];   // the image point placed at the tag's centre (from the image's top left)
};
// Outposts and towns (kinds 1, 12, 15); the kinds without art of their own
// here take the solid placeholder.
const TagList TOWN = {175147, 128, 64, 64, 64, 2, {8, 2, 8, 2}, {30, 40}};
const uint32_t PLACEHOLDER = 0xFFB000B0, PLACEHOLDER_LIT = 0xFFFF00FF;
const float PLACEHOLDER_SIZE = 64, PLACEHOLDER_ANCHOR = 32;

HFrameImageList s_town = nullptr;

unsigned Kind(unsigned mission) {
    return ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_TYPE];
}

bool HasTownArt(unsigned mission) {
    const unsigned kind = Kind(mission);
    return kind == 1 || kind == 12 || kind == 15;
}

// --- the tag: its mission in the user data word

unsigned TagMission(FrameId tag) {
    return (unsigned)FrameGetUserData(tag);
}

FrameVec2 TagMeasure(unsigned mission) {
    if (HasTownArt(mission))
        return {(float)(TOWN.imageW - TOWN.margins[0] - TOWN.margins[2]),
                (float)(TOWN.imageH - TOWN.margins[1] - TOWN.margins[3])};
    return {PLACEHOLDER_SIZE, PLACEHOLDER_SIZE};
}

void TagBuild(FrameId tag, const FrameMsgBuildContent& msg) {
    if (!(msg.invalidLayers & 1u << IMAGE_LAYER))
        return;
    const unsigned mission = TagMission(tag);
    const float cx = msg.frame.x1 / 2, cy = msg.frame.y1 / 2;
    const bool over = FrameIsMouseOver(tag);
    if (HasTownArt(mission) && s_town) {
        // y grows upwards: the anchor's row lies anchor[1] below the image's top.
        const float x0 = cx - (float)TOWN.anchor[0], y1 = cy + (float)TOWN.anchor[1];
        FrameAddImage(tag, {x0, y1 - (float)TOWN.imageH, x0 + (float)TOWN.imageW, y1}, s_town, over ? 1 : 0,
                      IMAGE_LAYER);
        return;
    }
    HGrTexture solid = GrTextureCreateSolid(over ? PLACEHOLDER_LIT : PLACEHOLDER);
    const float a = PLACEHOLDER_ANCHOR;
    FrameAddTexture(tag, {cx - a, cy - a, cx - a + PLACEHOLDER_SIZE, cy - a + PLACEHOLDER_SIZE}, solid, {0, 0}, {1, 1},
                    IMAGE_LAYER);
    if (solid)
        HandleClose(HandleToRec(solid));
}

// --- the label

void LabelSetLook(FrameId label, bool zoomedOut) {
    if (const FrameId name = FrameGetChild(label, CHILD_NAME))
        FrameShow(name, !zoomedOut);
}

void LabelCreate(FrameId label, unsigned mission) {
    ASSERT_TEXT(mission < MISSIONS, "m_mission < MISSIONS");
    FrameSetUserData(label, mission);
    FrameSetMouseFlags(label, 0, ~0u);
    const uint32_t flags = GmMapGetLocationFlags(mission);
    if (flags & GM_MAP_LOCATION_NAME) {
        const unsigned text = ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME];
        const FrameId name = FrameCreate(label, NAME_STYLES, CHILD_NAME, CtlTextProc, (uintptr_t)TextEncodeId(text));
        FrameSetDepthLayer(name, 1);
    }
    if (flags & GM_MAP_LOCATION_TAG) {
        const FrameId tag = FrameCreate(label, 0, CHILD_TAG, GmMapLocationTagProc, mission);
        FrameSetUserData(tag, mission);
    }
}

FrameVec2 Measure(FrameId child) {
    return child ? FrameMeasure(child, {0, 0}) : FrameVec2{0, 0};
}

void LabelLayout(FrameId label, float w, float h) {
    if (w == 0 || h == 0)
        return;
    const FrameId name = FrameGetChild(label, CHILD_NAME), tag = FrameGetChild(label, CHILD_TAG);
    const FrameVec2 n = Measure(name), t = Measure(tag);
    if (name)
        FrameSetRect(name, {(w - n.x) / 2, h - n.y}, n);
    if (tag)
        FrameSetRect(tag, {(w - t.x) / 2, h - n.y - t.y}, t);
}

}  // namespace

FrameVec2 GmMapLabelSize(FrameVec2 tag, FrameVec2 name, bool hasTag) {
    if (!hasTag)
        return name;
    return {std::max(tag.x, name.x), tag.y + 2 * name.y};
}

int GmMapLocationTagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId tag = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized() && !s_town) {
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(TOWN.art, 0, path, FILE_PSEUDO_PATH_CHARS);
            s_town = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0x12}, {TOWN.imageW, TOWN.imageH},
                                          {TOWN.artW, TOWN.artH}, path, TOWN.count);
        }
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_town));
        s_town = nullptr;
        return 0;
    case FRAME_MSG_BUILD_CONTENT: TagBuild(tag, *(const FrameMsgBuildContent*)p1); return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = TagMeasure(TagMission(tag)); return 0;
    case FRAME_MSG_MOUSE_OVER: FrameInvalidateContent(tag); return 0;
    case FRAME_MSG_MOUSE_DOWN:
        if (p1 && ((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(tag, ((const FrameMsgMouse*)p1)->doubleClick ? GM_MAP_TAG_NOTIFY_DOUBLE : GM_MAP_TAG_NOTIFY_CLICK,
                        0, nullptr);
        return 0;
    case GM_MAP_TAG_MSG_MISSION:
        ASSERT_TEXT(p2, "mission");
        *(uint32_t*)p2 = TagMission(tag);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int GmMapLocationLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId label = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: LabelCreate(label, (unsigned)*(const uintptr_t*)p1); return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->childId == CHILD_TAG && (n->notifyId == GM_MAP_TAG_NOTIFY_CLICK || n->notifyId == GM_MAP_TAG_NOTIFY_DOUBLE))
            FrameNotify(label, n->notifyId, 0, nullptr);
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        LabelLayout(label, layout->clientWidth, layout->clientHeight);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameId tag = FrameGetChild(label, CHILD_TAG);
        *((const FrameMsgMeasure*)p1)->result =
            GmMapLabelSize(Measure(tag), Measure(FrameGetChild(label, CHILD_NAME)), tag != 0);
        return 0;
    }
    case GM_MAP_TAG_MSG_MISSION:
        ASSERT_TEXT(p2, "mission");
        *(uint32_t*)p2 = (uint32_t)FrameGetUserData(label);
        return 0;
    case GM_MAP_TAG_MSG_LOOK: LabelSetLook(label, p1 != nullptr); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
