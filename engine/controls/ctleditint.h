// Inside the edit field: the object in its param slot, shared by the
// single-line and the multi-line kinds, which differ in drawing, caret
// placement and navigation.
#pragma once

#include <cstdint>
#include <functional>

#include "base/rtl/array.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditos.h"
#include "engine/frame/frmdraw.h"

// Engine key codes and modifier bits the edit reads.
enum : unsigned {
    EDIT_KEY_CAPS_LOCK = 5,
    EDIT_KEY_ESCAPE = 9,
    EDIT_KEY_BACKSPACE = 18,
    EDIT_KEY_DELETE = 19,
    EDIT_KEY_RETURN = 20,
    EDIT_KEY_TAB = 22,
    EDIT_KEY_END = 23,
    EDIT_KEY_HOME = 24,
    EDIT_KEY_PAGE_DOWN = 26,
    EDIT_KEY_PAGE_UP = 27,
    EDIT_KEY_DOWN = 28,
    EDIT_KEY_LEFT = 29,
    EDIT_KEY_RIGHT = 30,
    EDIT_KEY_UP = 31,
    EDIT_KEY_A = 65,
    EDIT_KEY_C = 67,
    EDIT_KEY_V = 86,
    EDIT_KEY_X = 88,
    EDIT_KEY_PAD_RETURN = 105,
};
const unsigned EDIT_MOD_ALT = 1, EDIT_MOD_CTRL = 2, EDIT_MOD_SHIFT = 4;

// Content layers: marks under the text, the selection when it does not
// blink (a blinking one shares the caret's layer), the IME indicator.
const unsigned EDIT_LAYER_MARKS = 4;
const unsigned EDIT_LAYER_SELECTION = 8;
const unsigned EDIT_LAYER_IME = 9;

// The input-method requests of the graphics device.
enum : unsigned {
    EDIT_IME_DISABLE = 0,
    EDIT_IME_ENABLE = 1,
    EDIT_IME_CLOSE_CANDIDATES = 2,
    EDIT_IME_SELECT = 3,
    EDIT_IME_SELECT_PAGE = 4,
    EDIT_IME_CANCEL = 5,
    EDIT_IME_COMPLETE = 6,
};

bool CtlEditIsBlank(wchar_t ch);  // 9 to 13 and 32
// The character to insert, or 0 to refuse it.
wchar_t CtlEditFilter(wchar_t ch, wchar_t prev, wchar_t next, unsigned styles);

struct EditClause {
    uint32_t min;
    uint32_t max;
    uint32_t attribute;
};

// What a key did, for the common follow-up.
struct EditKeyResult {
    bool textChanged;
    bool noRedraw;
    bool caretMoved;
};

class CEdit {
public:
    explicit CEdit(FrameId frameId);
    virtual ~CEdit() = default;
    CEdit(const CEdit&) = delete;
    CEdit& operator=(const CEdit&) = delete;

    // The kinds' own operations.
    virtual bool HitTest(FrameVec2 point);  // point in the frame's units; true when the caret moved
    virtual void SetText(const wchar_t text[]);
    virtual void Build(const FrameMsgBuildContent& msg);
    virtual void Created();
    virtual void KeyDown(const FrameMsgKey& key);
    virtual void MouseDown(const FrameMsgMouse& mouse);
    virtual void Wheel(const FrameMsgMouse& mouse) { (void)mouse; }
    virtual void ChildNotify(const FrameMsgNotify& notify) { (void)notify; }
    virtual void LayoutChildren(const FrameMsgLayout& msg) { (void)msg; }

    // Shared by both kinds.
    unsigned Styles() const { return FrameTestStyles(m_frameId, 0xFFFFFFFF); }
    unsigned Length() const { return m_text.Count() - 1; }
    unsigned SelMin() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    unsigned SelMax() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    bool IsImeEdit() const;
    bool CueShown() const;
    // The text shown: the cue text, asterisks or the text itself.
    const wchar_t* DisplayText();
    void Redraw();
    void TellImeSelection();
    int Room() const;
    void Revalidate(bool caseAndWordOnly, bool tellIme);
    void InsertChar(wchar_t ch);
    bool Copy();
    bool Paste();
    void DeleteSelection();
    unsigned WordLeft(unsigned index) const;
    unsigned WordRight(unsigned index) const;
    // The single-line key table; false for a key it does not know.
    bool SingleLineKey(const FrameMsgKey& key, EditKeyResult* result);
    // The common end of every key: notifications, redraw and the IME.
    void AfterKey(const EditKeyResult& result);
    void CompleteComposition();
    void Focus(bool gained);
    void Composition(const FrameMsgImeComposition& msg);
    void ShowCapsWarning(bool show);
    void PlaceImeWindows();
    // Each run of equal non-zero character attributes and each composition
    // clause inside [from, to), with the fill word that marks it.
    void ForEachMark(unsigned from, unsigned to,
                     const std::function<void(unsigned from, unsigned to, unsigned fill)>& mark) const;
    float TextWidth(const wchar_t text[], unsigned chars) const;

    // Fills of one colour for the edit's fill words.
    static uint32_t FillColour(FrameId frameId, unsigned fill);

    FrameId m_frameId;
    unsigned m_caret = 0;
    unsigned m_anchor = 0;
    TArray<EditClause> m_clauses;
    unsigned m_compositionKey = 21;
    unsigned m_composing = 0;
    bool m_imeOpen = false;
    unsigned m_compositionTarget = 0;
    unsigned m_imeOpenWord = 0;
    unsigned m_imeKind = 0;
    FrameVec2 m_imeAnchor = {0, 0};
    float m_scroll = 0;
    unsigned m_maxChars = 0xffff;
    unsigned m_readOnly = 0;
    TArray<wchar_t> m_text{128};
    TArray<wchar_t> m_cue{128};
    int m_cueIndex = -1;
    TArray<uint32_t> m_attributes{64};
    FrameVec2 m_press = {0, 0};
    TArray<wchar_t> m_display{128};  // asterisks of a password
};

CEdit* CtlEditCreateMultiLine(FrameId frameId);
