// The skill icon's requirement badges (its overlay child 13): a warning
// over the icon when a requirement is not met, the combo the skill sets up
// in its top right corner, and at its left the weapon it needs, or else the
// combo it needs of its target in its top left corner.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

// Keeps the last requirement values its frame was given and paints them as cells cut from image
// sheets. The values live in a heap block hung on the frame's parameter from create to destroy.
// Message 71 stores new values and invalidates both layers, and the next content build draws from
// the stored copy; message 70 reads back whether a requirement fails. Values stay plain numbers
// until drawing, when the tables turn them into sheet images.
const unsigned FAILED_LAYER = 0, BADGE_LAYER = 5;
const unsigned LAYERS = 1u << FAILED_LAYER | 1u << BADGE_LAYER;

struct Sheet {
    unsigned file;
    Coord2u artDims, cell;
};
const Sheet PROVIDED = {164476, {128, 64}, {32, 32}};
const Sheet REQUIRED_COMBO = {164477, {128, 64}, {32, 32}};
const Sheet WEAPON = {158160, {128, 128}, {21, 64}};
const Sheet FAILED = {158162, {64, 64}, {56, 56}};
// The sheets' images by value.
const unsigned PROVIDED_IMAGE[6] = {3, 0, 1, 2, 4, 5};
// These tables are indexed by the raw value. The none values, 6 and 9, lie past their ends, so
// Build tests for none before each lookup.
const unsigned COMBO_IMAGE[5] = {3, 0, 1, 2, 4};
const unsigned WEAPON_IMAGE[9] = {3, 0, 4, 2, 5, 7, 8, 6, 1};

struct Badges {
    FrameId frame;
    GmCtlSkillRequirements shown;
};

Badges* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Badges*)*hdr->param : nullptr;
}

void Add(FrameId frame, const Sheet& sheet, unsigned image, const FrameRect& rect, unsigned layer) {
    // Cells count left to right, then row by row, and the division drops a partial column: 128 /
    // 21 gives 6 weapon cells a row, so image 8 is column 2 of row 1, at (42, 64).
    const unsigned perRow = sheet.artDims.x / sheet.cell.x;
    const Coord2u at = {image % perRow * sheet.cell.x, image / perRow * sheet.cell.y};
    FrameAddArtFile(frame, rect, UiArtPath(sheet.file).path, sheet.artDims, {at, sheet.cell, GR_TEXOP_BLEND_ALPHA, 0},
                    layer);
}

void Build(const Badges* b, const FrameMsgBuildContent& build) {
    const FrameRect& r = build.frame;
    ASSERT_TEXT(r.x1 >= r.x0 && r.y1 >= r.y0, "the badges' rectangle");
    // y1 is the top edge. On a 56 by 56 icon the fractions below give the sheets' own cell sizes:
    // 4/7 is 32, 3/8 is 21 and 8/7 is 64.
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    const GmCtlSkillRequirements& s = b->shown;
    if ((build.invalidLayers & 1u << FAILED_LAYER) && s.failed)
        Add(b->frame, FAILED, 0, r, FAILED_LAYER);
    if (!(build.invalidLayers & 1u << BADGE_LAYER))
        return;
    if (s.provided != GM_SKILL_COMBO_NONE)
        Add(b->frame, PROVIDED, PROVIDED_IMAGE[s.provided], {r.x1 - w * 4 / 7, r.y1 - h * 4 / 7, r.x1, r.y1},
            BADGE_LAYER);
    // The weapon's strip reaches a seventh of the icon below it.
    if (s.weaponType != GM_SKILL_WEAPON_NONE)
        Add(b->frame, WEAPON, WEAPON_IMAGE[s.weaponType], {r.x0, r.y1 - h * 8 / 7, r.x0 + w * 3 / 8, r.y1},
            BADGE_LAYER);
    else if (s.comboLink != GM_SKILL_COMBO_NONE)
        Add(b->frame, REQUIRED_COMBO, COMBO_IMAGE[s.comboLink], {r.x0, r.y1 - h * 4 / 7, r.x0 + w * 4 / 7, r.y1},
            BADGE_LAYER);
}

// Message 71: the values to show; true when they changed.
bool Set(Badges* b, const GmCtlSkillRequirements& v) {
    ASSERT_TEXT(v.weaponType <= GM_SKILL_WEAPON_NONE, "requiredWeaponType <= SKILL_STIPULATIONS_WEAPON_TYPES");
    // A needed combo runs only to 4: the value 5 passes the range test but has no entry in
    // COMBO_IMAGE, so it is ruled out separately.
    ASSERT(v.provided <= GM_SKILL_COMBO_NONE && v.comboLink <= GM_SKILL_COMBO_NONE && v.comboLink != 5);
    const GmCtlSkillRequirements& o = b->shown;
    // Sending the same values again costs no rebuild.
    if (o.provided == v.provided && o.comboLink == v.comboLink && o.weaponType == v.weaponType && o.failed == v.failed)
        return false;
    b->shown = v;
    FrameInvalidateLayers(b->frame, LAYERS);
    return true;
}

}  // namespace

int GmCtlSkillBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        Badges* b = new (ExeHeapAlloc(sizeof(Badges), 0, __FILE__, __LINE__)) Badges{};
        b->frame = hdr->frameId;
        // Zero is a real combo and a real weapon, so the zeroed block needs the none values before
        // its first build.
        b->shown = {GM_SKILL_COMBO_NONE, GM_SKILL_COMBO_NONE, GM_SKILL_WEAPON_NONE, true};
        *hdr->param = (uintptr_t)b;
        break;
    }
    case FRAME_MSG_DESTROY:
        if (Badges* b = Get(hdr)) {
            ExeHeapFree(b);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Badges* b = Get(hdr))
            Build(b, *(const FrameMsgBuildContent*)p1);
        return 0;
    case 70: {
        ASSERT(p2);
        const Badges* b = Get(hdr);
        ASSERT(b);
        *(bool*)p2 = b->shown.failed;
        return 0;
    }
    case 71: {
        ASSERT(p1);
        Badges* b = Get(hdr);
        ASSERT(b);
        const bool changed = Set(b, *(const GmCtlSkillRequirements*)p1);
        // p2 is optional here, unlike in message 70, which must have somewhere to write.
        if (p2)
            *(bool*)p2 = changed;
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
