// Drawing of the native dialogs' controls.
#include "qm/alert/alertctl.h"

#include <cstdio>
#include <cstring>

namespace {

// Paints each kind of control with the dialog's drawing primitives. Constructors store the text or
// decode the picture once, so Draw only reads the control's members, its state flags and the bytes
// held by CDlgCtl. The dialog calls Draw in the order the controls were added, and within a Draw
// the calls are likewise ordered from back to front. Rectangles are in window pixels, with right
// and bottom exclusive.
const uint32_t BEVEL_LIGHT = 0x90FFFFFF;
// Both bevel colours are partly transparent, so an edge lightens or darkens the face beneath it
// and fits a face of any colour.
const uint32_t BEVEL_DARK = 0x80000000;
const uint32_t BLACK = 0xFF000000;

RECT Inset(const RECT& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Edges of the given width: top and left in one colour, bottom and right in the other.
void Bevel(CDlg* dlg, const RECT& r, int width, uint32_t topLeft, uint32_t bottomRight) {
    // Each pass draws a ring one pixel further in. The four strips share no pixel, because a
    // translucent corner filled twice would come out stronger: in a 10 x 10 rectangle the first
    // ring is 10 + 9 + 9 + 8 = 36 pixels.
    for (int i = 0; i < width; ++i) {
        dlg->Fill({r.left + i, r.top + i, r.right - i, r.top + i + 1}, topLeft);
        dlg->Fill({r.left + i, r.top + i + 1, r.left + i + 1, r.bottom - i}, topLeft);
        dlg->Fill({r.left + i + 1, r.bottom - i - 1, r.right - i, r.bottom - i}, bottomRight);
        dlg->Fill({r.right - i - 1, r.top + i + 1, r.right - i, r.bottom - i - 1}, bottomRight);
    }
}

void Frame(CDlg* dlg, const RECT& r, int width, uint32_t color) {
    Bevel(dlg, r, width, color, color);
}

void SetText(CDlgCtl* control, const char text[]) {
    // The terminator is stored too, since Text() hands the bytes out as a C string.
    control->SetData(text, (unsigned)strlen(text) + 1);
}

unsigned Clamp(unsigned value, unsigned max) {
    return value < max ? value : max;
}

}  // namespace

// The two flag sets differ only in bit 0x08. extraFlags is added rather than or-ed, so a bit
// already in the set would carry into the next one.
CDlgButton::CDlgButton(unsigned id, const RECT& rect, uint32_t face, uint32_t textColor, unsigned extraFlags,
                       const char text[], bool hovers)
    : CDlgCtl(id, rect, extraFlags + (hovers ? 0x19 : 0x11)), m_face(face), m_textColor(textColor) {
    SetText(this, text);
}

void CDlgButton::Draw(CDlg* dlg) {
    if (Width() < 2 || Height() < 2)
        return;
    const bool pressed = (m_flags & DLG_CTL_PRESSED) != 0;
    const bool asDefault = (m_flags & DLG_CTL_DRAWN_DEFAULT) != 0;
    RECT face = m_rect;
    // The outline takes the outermost pixel, and face and bevel move inside it.
    if (asDefault) {
        Frame(dlg, face, 1, BLACK);
        face = Inset(face, 1);
    }
    dlg->Fill(face, m_face);
    const int edge = pressed && asDefault ? 1 : 2;
    // Swapping light and dark is what makes the button look sunken.
    if (pressed)
        Bevel(dlg, face, edge, BEVEL_DARK, BEVEL_LIGHT);
    else
        Bevel(dlg, face, edge, BEVEL_LIGHT, BEVEL_DARK);
    // Starts from m_rect, not from the shrunken face, so gaining the default outline does not
    // shift the label; only pressing does, by one pixel.
    RECT text = m_rect;
    if (pressed)
        OffsetRect(&text, 1, 1);
    dlg->DrawText(text, m_textColor, DLG_TEXT_CENTER | DLG_TEXT_VCENTER, Text());
    // The box sits 4 pixels in from each side, so anything 8 pixels or less across has no room for
    // it.
    if ((m_flags & DLG_CTL_FOCUSED) && Width() > 8 && Height() > 8)
        dlg->DrawDottedRect(Inset(m_rect, 4));
}

CDlgOption::CDlgOption(unsigned id, const RECT& rect, uint32_t color, uint32_t hoverColor, unsigned textFlags,
                       const char text[])
    : CDlgCtl(id, rect, 0x19), m_color(color), m_hoverColor(hoverColor), m_textFlags(textFlags) {
    SetText(this, text);
}

void CDlgOption::Draw(CDlg* dlg) {
    // The underline is a choice of font, and FontFor tests bold first: a bold option looks the
    // same when hovered.
    const unsigned flags = m_textFlags | ((m_flags & DLG_CTL_HOVERED) ? DLG_TEXT_UNDERLINE : 0);
    dlg->DrawText(m_rect, (m_flags & DLG_CTL_FOCUSED) ? m_hoverColor : m_color, flags, Text());
}

CDlgLink::CDlgLink(unsigned id, const RECT& rect, uint32_t color, uint32_t hoverColor, unsigned textFlags,
                   const char text[])
    : CDlgOption(id, rect, color, hoverColor, textFlags | DLG_TEXT_UNDERLINE, text) {}

void CDlgLink::Draw(CDlg* dlg) {
    dlg->DrawText(m_rect, (m_flags & DLG_CTL_HOVERED) ? m_hoverColor : m_color, m_textFlags, Text());
    if (!(m_flags & DLG_CTL_FOCUSED))
        return;
    // Around the text as drawn from the left edge.
    const int width = (int)dlg->TextWidth(m_textFlags, Text());
    // The box hugs the text but stays within the control: with left 16, right 584 and text 100
    // wide it ends at 118.
    const int right = m_rect.left + width + 2 < m_rect.right ? m_rect.left + width + 2 : m_rect.right;
    dlg->DrawDottedRect({m_rect.left, m_rect.top, right, m_rect.bottom});
}

CDlgText::CDlgText(unsigned id, const RECT& rect, uint32_t color, unsigned textFlags, const char text[])
    : CDlgCtl(id, rect, 0), m_color(color), m_textFlags(textFlags) {
    SetText(this, text);
}

void CDlgText::Draw(CDlg* dlg) {
    dlg->DrawText(m_rect, m_color, m_textFlags, Text());
}

CDlgPanel::CDlgPanel(const RECT& rect, uint32_t color) : CDlgCtl(0, rect, 0), m_color(color) {}

void CDlgPanel::Draw(CDlg* dlg) {
    dlg->Fill(m_rect, m_color);
}

CDlgFrame::CDlgFrame(const RECT& rect, uint32_t color) : CDlgCtl(0, rect, 0), m_color(color) {}

void CDlgFrame::Draw(CDlg* dlg) {
    Frame(dlg, m_rect, 2, m_color);
}

CDlgBar::CDlgBar(unsigned id, const RECT& rect, uint32_t color) : CDlgCtl(id, rect, 0), m_color(color) {}

void CDlgBar::Draw(CDlg* dlg) {
    const unsigned value = Clamp(Value(), DLG_BAR_MAX);
    // Multiplied in 64 bits so that a wide bar cannot overflow. Rounding down means the bar is
    // full only at DLG_BAR_MAX: 1024 of 4096 on 200 pixels fills 50, and 4095 fills 199.
    const int filled = (int)(((uint64_t)value * (unsigned)Width()) / DLG_BAR_MAX);
    dlg->Fill({m_rect.left, m_rect.top, m_rect.left + filled, m_rect.bottom}, m_color);
}

CDlgPercentBar::CDlgPercentBar(unsigned id, const RECT& rect, uint32_t color, uint32_t textColor)
    : CDlgCtl(id, rect, 0), m_color(color), m_textColor(textColor) {}

void CDlgPercentBar::Draw(CDlg* dlg) {
    const unsigned value = Clamp(Value(), 100);
    Frame(dlg, m_rect, 2, m_color);
    // The frame takes 2 pixels on each side; a bar too narrow for that has no inside.
    const int inside = Width() > 4 ? Width() - 4 : 0;
    // Adding 50 rounds to the nearest pixel: 33% of 96 is 31.68 and fills 32.
    const int filled = (int)((value * (unsigned)inside + 50) / 100);
    dlg->Fill({m_rect.left + 2, m_rect.top + 2, m_rect.left + 2 + filled, m_rect.bottom - 2}, m_color);
    char text[16];
    snprintf(text, sizeof(text), "%u%%", value);
    dlg->DrawText(m_rect, m_textColor, DLG_TEXT_CENTER | DLG_TEXT_VCENTER, text);
}

CDlgAnimBar::CDlgAnimBar(unsigned id, const RECT& rect, const DlgPicture& picture, uint32_t highlight)
    : CDlgCtl(id, rect, 0), m_highlight(highlight) {
    DlgPictureDecode(picture, &m_image);
}

void CDlgAnimBar::Draw(CDlg* dlg) {
    dlg->DrawImage(m_rect.left, m_rect.top, m_image, m_rect);
    // A band of 64 columns whose strength rises and falls, sweeping left to right.
    const unsigned BAND = 64;
    // The cycle includes the band's own width, so it enters and leaves gradually. On a bar 200
    // wide it is 264 steps: at 0 the band lies wholly to the left, at 64 it starts at the left
    // edge, at 263 one column is left, and 264 begins again.
    const int span = Width() + (int)BAND;
    const int start = m_rect.left - (int)BAND + (int)(Value() % (unsigned)(span > 0 ? span : 1));
    for (unsigned i = 0; i < BAND; ++i) {
        // Runs 0 to 31 and back to 0, so the two middle columns get the highlight's full alpha and
        // the outer ones none.
        const unsigned ramp = i < BAND / 2 ? i : BAND - 1 - i;
        const uint32_t alpha = ((m_highlight >> 24) * ramp) / (BAND / 2 - 1);
        const int x = start + (int)i;
        if (x >= m_rect.left && x < m_rect.right)
            dlg->Fill({x, m_rect.top, x + 1, m_rect.bottom}, (alpha << 24) | (m_highlight & 0xFFFFFF));
    }
}

CDlgPicture::CDlgPicture(unsigned id, int x, int y, const DlgPicture& picture)
    : CDlgCtl(id, {x, y, x + (int)picture.width, y + (int)picture.height}, 0) {
    DlgPictureDecode(picture, &m_image);
}

void CDlgPicture::Draw(CDlg* dlg) {
    dlg->DrawImage(m_rect.left, m_rect.top, m_image, m_rect);
}

CDlgPictureStrip::CDlgPictureStrip(unsigned id, const RECT& rect, const DlgPicture& picture)
    : CDlgCtl(id, rect, 0) {
    DlgPictureDecode(picture, &m_image);
}

void CDlgPictureStrip::Draw(CDlg* dlg) {
    // The loops step by the picture's size, so a zero here would keep them from ever advancing.
    if (!m_image.width || !m_image.height)
        return;
    // Tiles in the last row and column may overrun the control; passing m_rect as the clip cuts
    // them off.
    for (int y = m_rect.top; y < m_rect.bottom; y += (int)m_image.height) {
        for (int x = m_rect.left; x < m_rect.right; x += (int)m_image.width)
            dlg->DrawImage(x, y, m_image, m_rect);
    }
}

CDlgPattern::CDlgPattern(unsigned id, const RECT& rect, const uint32_t colors[4]) : CDlgCtl(id, rect, 0) {
    memcpy(m_colors, colors, sizeof(m_colors));
}

void CDlgPattern::Draw(CDlg* dlg) {
    // Rows count from the control's top, so the pattern moves with the control: its sixth row uses
    // colour 1.
    for (int y = m_rect.top; y < m_rect.bottom; ++y)
        dlg->Fill({m_rect.left, y, m_rect.right, y + 1}, m_colors[(unsigned)(y - m_rect.top) % 4]);
}
