// The kinds of controls of the native dialogs. Each keeps a private copy of
// its text or value; colours are ARGB, blended by their alpha.
#pragma once

#include "qm/alert/alertdlg.h"

// Bar values run to this; larger ones draw full.
const unsigned DLG_BAR_MAX = 4096;

// A bevelled push button. Alert buttons also react to hovering.
class CDlgButton : public CDlgCtl {
public:
    CDlgButton(unsigned id, const RECT& rect, uint32_t face, uint32_t textColor, unsigned extraFlags,
               const char text[], bool hovers = false);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_face;
    uint32_t m_textColor;
};

// A choice drawn as text: the hover colour while focused, underlined while hovered.
class CDlgOption : public CDlgCtl {
public:
    CDlgOption(unsigned id, const RECT& rect, uint32_t color, uint32_t hoverColor, unsigned textFlags,
               const char text[]);
    void Draw(CDlg* dlg) override;

protected:
    uint32_t m_color;
    uint32_t m_hoverColor;
    unsigned m_textFlags;
};

// An underlined link: the hover colour while hovered, a dotted box while focused.
class CDlgLink : public CDlgOption {
public:
    CDlgLink(unsigned id, const RECT& rect, uint32_t color, uint32_t hoverColor, unsigned textFlags,
             const char text[]);
    void Draw(CDlg* dlg) override;
};

class CDlgText : public CDlgCtl {
public:
    CDlgText(unsigned id, const RECT& rect, uint32_t color, unsigned textFlags, const char text[]);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_color;
    unsigned m_textFlags;
};

// The rectangle blended with the colour.
class CDlgPanel : public CDlgCtl {
public:
    CDlgPanel(const RECT& rect, uint32_t color);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_color;
};

// A 2-pixel frame.
class CDlgFrame : public CDlgCtl {
public:
    CDlgFrame(const RECT& rect, uint32_t color);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_color;
};

// Value 0..DLG_BAR_MAX: that share of the width, from the left.
class CDlgBar : public CDlgCtl {
public:
    CDlgBar(unsigned id, const RECT& rect, uint32_t color);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_color;
};

// Value 0..100 inside a 2-pixel frame, with the value as a centred percentage.
class CDlgPercentBar : public CDlgCtl {
public:
    CDlgPercentBar(unsigned id, const RECT& rect, uint32_t color, uint32_t textColor);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_color;
    uint32_t m_textColor;
};

// The picture with a highlight band that moves along it as the value grows.
class CDlgAnimBar : public CDlgCtl {
public:
    CDlgAnimBar(unsigned id, const RECT& rect, const DlgPicture& picture, uint32_t highlight);
    void Draw(CDlg* dlg) override;

private:
    DlgImage m_image;
    uint32_t m_highlight;
};

class CDlgPicture : public CDlgCtl {
public:
    CDlgPicture(unsigned id, int x, int y, const DlgPicture& picture);
    void Draw(CDlg* dlg) override;

private:
    DlgImage m_image;
};

// The picture repeated over the rectangle.
class CDlgPictureStrip : public CDlgCtl {
public:
    CDlgPictureStrip(unsigned id, const RECT& rect, const DlgPicture& picture);
    void Draw(CDlg* dlg) override;

private:
    DlgImage m_image;
};

// Rows filled with the four colours in turn.
class CDlgPattern : public CDlgCtl {
public:
    CDlgPattern(unsigned id, const RECT& rect, const uint32_t colors[4]);
    void Draw(CDlg* dlg) override;

private:
    uint32_t m_colors[4];
};
