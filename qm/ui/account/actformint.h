// What the account pages and dialogs share of their shape: the labelled
// field row (a label and its edit or drop list) with the one builder that
// makes and places such rows, the check row (an error text and its tick or
// cross), and a column that stacks children from the top down.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"
#include "qm/ui/controls/uictl.h"

// --- a column from the top down

class CActColumn {
public:
    // place: set the children's rectangles; otherwise only measure.
    CActColumn(FrameId frame, float width, float height, bool place);
    // A child across the whole width (or at least minWidth wide), its measured height.
    void Row(FrameId child, float minWidth = 0);
    // A child at x, of a fixed size.
    void Fixed(FrameId child, float x, FrameVec2 size);
    // Two children side by side, the first at the left.
    void Pair(FrameId left, float leftWidth, FrameId right, float rightWidth, float height);
    // Buttons in one row at the right, each at least minWidth wide (null ones skipped).
    void Buttons(FrameId first, FrameId second, float minWidth);
    // Space of so many font heights.
    void Gap(float fontHeights);
    float FontHeight() const { return m_font; }
    float Width() const { return m_width; }
    FrameVec2 Size() const { return {m_widest, m_height - m_y}; }

private:
    void Put(FrameId child, float x, FrameVec2 size);

    float m_width, m_height, m_y, m_widest = 0, m_font;
    bool m_place;
};

// A window laid out as a column: its layout and its measure are one walk.
class CActColumnCtl : public CUiCtl {
public:
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        Arrange(layout.clientWidth, layout.clientHeight, true);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(measure.innerWidth, 0, false);
    }

protected:
    ~CActColumnCtl() = default;
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    virtual FrameVec2 Arrange(float width, float height, bool place) = 0;
};

// --- labelled fields

enum : uint8_t {
    ACT_FIELD_EDIT,
    ACT_FIELD_DROPLIST,
};
struct ActFieldRow {
    unsigned labelCode;
    const wchar_t* labelName;
    unsigned labelText;  // text id
    unsigned fieldCode;
    const wchar_t* fieldName;
    uint8_t kind;
    unsigned maxChars;    // edits
    unsigned fieldStyle;  // the edit's or list's styles
};
const float ACT_FIELD_LABEL_WIDTH = 140;
const float ACT_FIELD_MIN_WIDTH = 120;

// Creates the rows' labels and fields (labels in the colour, when given).
void ActFieldsCreate(FrameId page, const ActFieldRow rows[], unsigned count, const uint32_t* labelColor);
// One row per field: the label at the left, the field beside it, a gap of
// half a font height after each.
void ActFieldsLayout(CActColumn& column, FrameId page, const ActFieldRow rows[], unsigned count);
// The text of a row's edit.
void ActFieldGet(FrameId page, const ActFieldRow& row, wchar_t out[], unsigned chars);
// Whether a notification is one of the rows' edits changing: a text's
// notice that its words have come carries the same number, and comes while
// the page is still being made when the words were at hand.
bool ActFieldChanged(const ActFieldRow rows[], unsigned count, const FrameMsgNotify& n);

// --- checks shown beside the fields

struct ActCheckRow {
    unsigned textCode;
    const wchar_t* textName;
    unsigned textId;
    unsigned imageCode;
    const wchar_t* imageName;
    unsigned focusCode;  // the field a click on the text goes to
};
// Creates the rows' texts and indicators (a cross at first) over the page's image list.
void ActChecksCreate(FrameId page, const ActCheckRow rows[], unsigned count, HFrameImageList images);
// Shows the tick (valid) or the cross on a row's indicator.
void ActCheckShow(FrameId page, const ActCheckRow& row, bool valid);
// A click on a row's text: the focus to its field. False when the child is none of the rows'.
bool ActCheckClicked(FrameId page, const ActCheckRow rows[], unsigned count, unsigned childCode);

// A page class's one indicator image list (four 32 x 32 images: 1 valid,
// 3 invalid), made with its first frame and released with its last.
class CActIndicatorImages {
public:
    HFrameImageList Acquire();
    void Release();

private:
    HFrameImageList m_list = nullptr;
    unsigned m_users = 0;
};
const unsigned ACT_INDICATOR_VALID = 1, ACT_INDICATOR_INVALID = 3;

// --- the pages' background

// Pushed on an account page with its parameter P as the class flags: the
// art across a band 380 high along the page's top, 8 short of its right
// edge: file 191398, or 191400 with P bit 0, recoloured by the row
// (P bit 0) x 3 + (1 with P bit 2, else 2 with P bit 3, else 0).
int ActPageBackgroundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActBackgroundPush(FrameId page, unsigned param);
const unsigned ACT_BACKGROUND_ROWS = 6;
struct ActBackgroundAdjust {
    float hue, saturation;
};
unsigned ActBackgroundGetRow(unsigned param);
ActBackgroundAdjust ActBackgroundGetAdjust(unsigned row);
// The pages' parameters.
enum : unsigned {
    ACT_BACKGROUND_CONTENT = 1,
    ACT_BACKGROUND_EMAIL = 4,
    ACT_BACKGROUND_ADDRESS = 5,
    ACT_BACKGROUND_EXPLAIN = 8,
    ACT_BACKGROUND_WEB = 9,
    ACT_BACKGROUND_NONE = ~0u,
};

// --- a screen's page table: which page frames stand in which states

class CUiInterfaceState;
enum : unsigned {
    ACT_PAGE_FOCUS = 0x1,       // takes the focus when shown (unless it is inside already)
    ACT_PAGE_NEEDS_BACK = 0x2,  // shown only while the state has a back link
    ACT_PAGE_NEEDS_NEXT = 0x4,  // enabled only while the state has a next link
};
struct ActPageRow {
    unsigned code;
    const wchar_t* name;
    FrameProc proc;
    uint32_t states;  // bit s: state s
    int layer;
    unsigned flags;
    unsigned textId;  // set as the frame's coded text or caption when made (0: none)
    unsigned styles;
    unsigned background = ACT_BACKGROUND_NONE;  // the page background pushed when made
};
// Shows each row whose states hold the current one (making it the first
// time), hides the others.
void ActPagesUpdate(FrameId screen, const ActPageRow rows[], unsigned count, const CUiInterfaceState& state);
// Enables or disables every page the table has made.
void ActPagesEnable(FrameId screen, const ActPageRow rows[], unsigned count, bool enable);

// --- a screen of such pages: its title along the top, its bar and buttons
// along the bottom, its pages in a panel between

struct ActScreenShape {
    unsigned title;
    unsigned bar;
    const unsigned* left;  // buttons from the bottom left
    unsigned leftCount;
    const unsigned* right;  // buttons from the bottom right
    unsigned rightCount;
    const unsigned* fills;  // pages that take the whole panel
    unsigned fillCount;
    // Every other shown frame of the table stands in a column from the panel's top.
};
// The screen over the whole of its parent, and its dark face under the pages.
void ActScreenFill(FrameId screen);
void ActScreenFace(FrameId screen, const void* buildContent);
void ActScreenArrange(FrameId screen, const ActPageRow rows[], unsigned count, const ActScreenShape& shape,
                      float width, float height);
// The bottom bar of the account screens: art only, it takes no mouse input.
int ActBottomBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
