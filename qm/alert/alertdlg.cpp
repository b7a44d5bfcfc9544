// The dialog base: its controls, focus, input and the drawing primitives the
// controls share.
#include "qm/alert/alertdlg.h"
#include "qm/alert/alerttest.h"

#include <cstring>

#include "base/compress/cmpapi.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/endian.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// Runs a window of controls on top of the OS window layer. Messages come in through OnMsg:
// HandleMsg turns them into focus, hover and press flags on the controls, and a completed press
// into a call to Command. Whatever changes the look sets m_redraw, and Redraw passes that on as
// one request. OnPaint lends the pixel buffer for one pass of Draw, in which the controls paint
// through Fill, DrawText, DrawImage and DrawDottedRect. The dialog owns its controls from
// AddControls until RemoveAllControls or Destroy.
const int FONT_HEIGHTS[3] = {-15, -18, -22};

// Engine key codes the dialogs react to.
const unsigned KEY_RETURN = 20;
const unsigned KEY_SPACE = 21;
const unsigned KEY_TAB = 22;
const unsigned KEY_DOWN = 28;
const unsigned KEY_LEFT = 29;
const unsigned KEY_RIGHT = 30;
const unsigned KEY_UP = 31;

FDlgTestPaint s_testPaint;

}  // namespace

// Controls.

CDlgCtl::CDlgCtl(unsigned id, const RECT& rect, unsigned flags) : m_data(16), m_flags(flags), m_id(id), m_rect(rect) {}

// The bytes must have been stored with their terminator; an empty control reads as an empty
// string.
const char* CDlgCtl::Text() const {
    return m_data.Count() ? (const char*)m_data.Ptr() : "";
}

// Reads the same bytes as Text(), as a little-endian number, which is how SetNumber writes them.
// Fewer than four bytes count as 0.
unsigned CDlgCtl::Value() const {
    return m_data.Count() >= 4 ? LeGet32(m_data.Ptr()) : 0;
}

void CDlgCtl::SetData(const void* bytes, unsigned size) {
    // New data replaces the old. Size 0 leaves the control empty, and bytes is then not read.
    m_data.SetCount(0);
    if (size)
        m_data.Append((const uint8_t*)bytes, size);
}

bool CDlgCtl::Contains(int x, int y) const {
    // Right and bottom are exclusive, so of two controls that share an edge only one contains a
    // given point.
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

// Pictures.

void DlgPictureDecode(const DlgPicture& picture, DlgImage* image) {
    // Blocks cover 4 x 4 pixels and partial ones count whole: a 10 x 5 picture has 3 x 2 blocks,
    // at 8 bytes each 48 bytes.
    const unsigned blocksX = (picture.width + 3) / 4;
    const unsigned blocksY = (picture.height + 3) / 4;
    ASSERT(picture.bytes == blocksX * blocksY * 8);
    TArray<uint8_t> blocks;
    blocks.SetCount(picture.bytes);
    ASSERT(CmpDecompress(blocks.Ptr(), picture.bytes, picture.data, picture.compressedBytes));
    image->width = picture.width;
    image->height = picture.height;
    image->pixels.SetCount(picture.width * picture.height);
    for (unsigned by = 0; by < blocksY; ++by) {
        for (unsigned bx = 0; bx < blocksX; ++bx) {
            const uint8_t* src = &blocks[(by * blocksX + bx) * 8];
            const uint32_t words[2] = {LeGet32(src), LeGet32(src + 4)};
            uint32_t pixels[DXT_BLOCK_PIXELS];
            ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
            // Blocks on the right and bottom edges are cropped to the picture. With a width of 10
            // the third block supplies only columns 8 and 9.
            for (unsigned py = 0; py < 4 && by * 4 + py < picture.height; ++py) {
                for (unsigned px = 0; px < 4 && bx * 4 + px < picture.width; ++px)
                    image->pixels[(by * 4 + py) * picture.width + bx * 4 + px] = pixels[py * 4 + px];
            }
        }
    }
}

// The dialog.

CDlg::~CDlg() {
    // Deletes controls that are still there even if the owner never called Destroy. Derived
    // members are already gone at this point.
    CDlg::Destroy();
}

bool CDlg::Create(const char title[], unsigned width, unsigned height, bool closeBox) {
    // A slot of ~0 means the dialog has no window in the OS layer; Create may only start from
    // there.
    ASSERT(m_slot == ~0u);
    // The drawing size is rounded up to a multiple of four (600 stays, 601 becomes 604), while the
    // window is created with the size as given. OnPaint checks its buffer against the rounded
    // width.
    m_width = (width + 3) & ~3u;
    m_height = (height + 3) & ~3u;
    m_hwnd = OsWindowCreate(this, title, width, height, closeBox);
    if (!m_hwnd) {
        OsWindowDestroy(this);
        return false;
    }
    // The table holds plain, bold and underlined for each size, in that order; FontFor computes
    // its index from the same layout.
    for (unsigned size = 0; size < 3; ++size) {
        m_fonts[size * 3 + 0] = OsWindowCreateFont(this, FONT_HEIGHTS[size], false, false);
        m_fonts[size * 3 + 1] = OsWindowCreateFont(this, FONT_HEIGHTS[size], true, false);
        m_fonts[size * 3 + 2] = OsWindowCreateFont(this, FONT_HEIGHTS[size], false, true);
    }
    m_redraw = true;
    return true;
}

bool CDlg::IsOpen() const {
    // A window closed by the user is destroyed by the OS layer.
    return m_slot != ~0u && m_hwnd && IsWindow(m_hwnd);
}

void CDlg::AddControls(CDlgCtl* const controls[]) {
    // Takes ownership of each control up to the null that ends the list.
    for (; *controls; ++controls)
        m_controls.Add(*controls);
    // With nothing focused yet this picks the first tab stop; with a focused control already on
    // the page it moves on to the next one.
    PlaceFocus(true);
}

void CDlg::RemoveAllControls() {
    // The pointers dangle until the count is reset below, so a control's destructor must not
    // search the list.
    for (unsigned i = m_controls.Count(); i--;)
        delete m_controls[i];
    m_controls.SetCount(0);
    m_redraw = true;
}

CDlgCtl* CDlg::Find(unsigned id) {
    // The first match wins. Ids need not be unique: decorations such as panels all carry 0.
    for (CDlgCtl* control : m_controls) {
        if (control->m_id == id)
            return control;
    }
    return nullptr;
}

void CDlg::SetValue(unsigned id, const void* bytes, unsigned size) {
    CDlgCtl* control = Find(id);
    // The id must be on the page. The change only marks the dialog; it shows after the next
    // Redraw, which OnMsg and OnIdle both call.
    ASSERT(control);
    control->SetData(bytes, size);
    m_redraw = true;
}

void CDlg::SetText(unsigned id, const char text[]) {
    SetValue(id, text, (unsigned)strlen(text) + 1);
}

void CDlg::SetNumber(unsigned id, unsigned value) {
    uint8_t bytes[4];
    LePut32(bytes, value);
    SetValue(id, bytes, 4);
}

void CDlg::Destroy() {
    for (unsigned i = m_controls.Count(); i--;)
        delete m_controls[i];
    m_controls.Clear();
    if (m_slot != ~0u)
        OsWindowDestroy(this);
    m_hwnd = nullptr;
}

void CDlg::Redraw() {
    if (!m_redraw)
        return;
    // Cleared before the request, so a change marked while OsWindowRedraw runs stays pending for
    // the next call.
    m_redraw = false;
    if (m_slot != ~0u)
        OsWindowRedraw(this);
}

void CDlg::OnIdle() {
    Redraw();
}

void CDlg::OnMsg(OsMsg* msg) {
    // Redraw comes last so that changes made by the message and by Hook go out in a single
    // request.
    HandleMsg(*msg);
    Hook();
    Redraw();
}

void CDlg::OnPaint(uint8_t* bits, unsigned width) {
    ASSERT(width == m_width);
    // The buffer is only borrowed. Outside this call m_bits is null and GetPixels asserts, so Fill
    // and the other pixel primitives work only while painting.
    m_bits = bits;
    Draw();
    // The hook sees the finished picture, after the last control has drawn.
    if (s_testPaint)
        s_testPaint(this, bits, m_width, m_height);
    m_bits = nullptr;
}

void CDlg::Draw() {
    // Later controls cover earlier ones; ControlAt searches the other way round so that the one on
    // top gets the mouse.
    for (unsigned i = 0; i < m_controls.Count(); ++i)
        m_controls[i]->Draw(this);
}

void CDlg::Command(unsigned) {}

// Focus, pressing and activation.

void CDlg::PlaceFocus(bool forward, CDlgCtl* target) {
    CDlgCtl* defaultButton = nullptr;
    int focused = -1;
    const int count = (int)m_controls.Count();
    for (int i = 0; i < count; ++i) {
        // If several controls carry the default flag, the first one counts.
        if (!defaultButton && (m_controls[i]->m_flags & DLG_CTL_DEFAULT))
            defaultButton = m_controls[i];
        if (m_controls[i]->m_flags & DLG_CTL_FOCUSED)
            focused = i;
    }
    // A given target takes the focus as it is, without the tab stop check.
    CDlgCtl* chosen = target;
    if (!chosen && count) {
        // Going back one is going forward count - 1, which keeps the index from turning negative:
        // with 6 controls, from 2, (2 + 5) % 6 = 1.
        const int step = forward ? 1 : count - 1;
        // The search starts next to the focused control and reaches that one last, so a lone tab
        // stop keeps the focus. With no focus it starts at the first or the last control.
        int start = focused >= 0 ? (focused + step) % count : forward ? 0 : count - 1;
        for (int n = 0, i = start; n < count; ++n, i = (i + step) % count) {
            if (m_controls[i]->m_flags & DLG_CTL_TABSTOP) {
                chosen = m_controls[i];
                break;
            }
        }
    }
    // Cleared everywhere first, so at most one control is focused and one drawn as default.
    for (CDlgCtl* control : m_controls)
        control->m_flags &= ~(DLG_CTL_FOCUSED | DLG_CTL_DRAWN_DEFAULT);
    if (chosen)
        chosen->m_flags |= DLG_CTL_FOCUSED;
    // The default look follows the focus onto a control that can be default and otherwise falls
    // back to the default button. The Return key goes by the same flags.
    if (chosen && (chosen->m_flags & DLG_CTL_DEFAULTABLE))
        chosen->m_flags |= DLG_CTL_DRAWN_DEFAULT;
    else if (defaultButton)
        defaultButton->m_flags |= DLG_CTL_DRAWN_DEFAULT;
    m_redraw = true;
}

CDlgCtl* CDlg::ControlAt(int x, int y) {
    for (unsigned i = m_controls.Count(); i--;) {
        if (m_controls[i]->Contains(x, y))
            return m_controls[i];
    }
    return nullptr;
}

CDlgCtl* CDlg::Pressed() {
    for (CDlgCtl* control : m_controls) {
        if (control->m_flags & DLG_CTL_PRESSED)
            return control;
    }
    return nullptr;
}

void CDlg::Press(CDlgCtl* control) {
    if (!control)
        return;
    // Pressing only marks the control; its command waits for the release in Activate.
    control->m_flags |= DLG_CTL_PRESSED;
    m_redraw = true;
}

void CDlg::Activate(CDlgCtl* control) {
    // The command runs only if the release hits a control that was pressed, and never for id 0.
    // Pressing "Yes", dragging to "No" and letting go there runs nothing, and the loop below
    // releases "Yes". Command may delete the control, so it is not touched afterwards.
    if (control && (control->m_flags & DLG_CTL_PRESSED) && control->m_id)
        Command(control->m_id);
    // The command may have rebuilt the page: whatever is there now is released.
    for (CDlgCtl* each : m_controls)
        each->m_flags &= ~DLG_CTL_PRESSED;
    m_redraw = true;
}

void CDlg::HandleMsg(const OsMsg& msg) {
    switch (msg.kind) {
        case OS_MSG_KEY_DOWN: {
            CDlgCtl* focused = nullptr;
            CDlgCtl* drawnDefault = nullptr;
            for (CDlgCtl* control : m_controls) {
                if (control->m_flags & DLG_CTL_FOCUSED)
                    focused = control;
                if (control->m_flags & DLG_CTL_DRAWN_DEFAULT)
                    drawnDefault = control;
            }
            const bool focusedDefaultable = focused && (focused->m_flags & DLG_CTL_DEFAULTABLE);
            // While a control is held down, Tab and the arrow keys are ignored, so they cannot
            // move the focus between press and release.
            const bool pressed = Pressed() != nullptr;
            switch (msg.value) {
                case KEY_RETURN:
                    // Return falls back to the button drawn as default when the focused control
                    // cannot be one; Press ignores null if there is neither. Space has no such
                    // fallback.
                    Press(focusedDefaultable ? focused : drawnDefault);
                    break;
                case KEY_SPACE:
                    if (focusedDefaultable)
                        Press(focused);
                    break;
                case KEY_TAB:
                    if (!pressed)
                        PlaceFocus(!OsInputIsShiftDown(OS_KEY_SHIFT));
                    break;
                case KEY_DOWN:
                case KEY_RIGHT:
                    if (!pressed)
                        PlaceFocus(true);
                    break;
                case KEY_LEFT:
                case KEY_UP:
                    if (!pressed)
                        PlaceFocus(false);
                    break;
                default:
                    break;
            }
            break;
        }
        case OS_MSG_KEY_UP:
            if (msg.value == KEY_RETURN || msg.value == KEY_SPACE)
                Activate(Pressed());
            break;
        // Button records carry no position: the pointer is where it last moved.
        case OS_MSG_BUTTON_DOWN:
            if (msg.value == 0)
                Press(ControlAt(m_mouseX, m_mouseY));
            break;
        case OS_MSG_BUTTON_UP:
            if (msg.value == 0)
                Activate(ControlAt(m_mouseX, m_mouseY));
            break;
        case OS_MSG_MOUSE_MOVE: {
            // Kept for the button messages, and updated even when no control is under the pointer.
            m_mouseX = msg.x;
            m_mouseY = msg.y;
            CDlgCtl* under = ControlAt(msg.x, msg.y);
            if (under && (under->m_flags & DLG_CTL_HOVERS)) {
                // Only entering a control starts the timer. Moving about inside it neither
                // restarts the wait nor redraws.
                if (!(under->m_flags & DLG_CTL_HOVERED)) {
                    for (CDlgCtl* control : m_controls)
                        control->m_flags &= ~DLG_CTL_HOVERED;
                    under->m_flags |= DLG_CTL_HOVERED;
                    OsWindowSetTimer(this, DLG_HOVER_FOCUS_MS);
                    m_redraw = true;
                }
                break;
            }
            bool hovered = false;
            for (CDlgCtl* control : m_controls) {
                hovered |= (control->m_flags & DLG_CTL_HOVERED) != 0;
                control->m_flags &= ~DLG_CTL_HOVERED;
            }
            // Leaving cancels the wait, so a control the pointer merely crossed does not take the
            // focus later.
            if (hovered) {
                OsWindowKillTimer(this);
                m_redraw = true;
            }
            break;
        }
        case OS_MSG_TIMER:
            // One focus move per hover.
            OsWindowKillTimer(this);
            // The hovered control is looked up now rather than remembered from the move, since the
            // page may have been rebuilt in between.
            for (CDlgCtl* control : m_controls) {
                if (control->m_flags & DLG_CTL_HOVERED) {
                    PlaceFocus(true, control);
                    break;
                }
            }
            break;
        default:
            break;
    }
}

void DlgTestSetPaintHook(FDlgTestPaint hook) {
    s_testPaint = hook;
}

// Drawing.

uint8_t* CDlg::GetPixels(int x, int y) {
    ASSERT(m_bits);
    ASSERT(x >= 0 && y >= 0 && (unsigned)x < m_width && (unsigned)y < m_height);
    // Three bytes per pixel, in the order blue, green, red, as Fill writes them.
    return m_bits + (size_t)y * GetStride() + (size_t)x * 3;
}

unsigned CDlg::FontFor(unsigned textFlags) const {
    // The larger size wins if both flags are set, and bold wins over underline: no font has both.
    const unsigned size = (textFlags & DLG_TEXT_LARGE) ? 2 : (textFlags & DLG_TEXT_MEDIUM) ? 1 : 0;
    const unsigned style = (textFlags & DLG_TEXT_BOLD) ? 1 : (textFlags & DLG_TEXT_UNDERLINE) ? 2 : 0;
    return m_fonts[size * 3 + style];
}

void CDlg::DrawText(const RECT& rect, uint32_t color, unsigned textFlags, const char text[]) {
    const unsigned font = FontFor(textFlags);
    const int lineHeight = (int)OsWindowGetFontHeight(this, font);
    // Size and style are already settled by the font, so only layout flags go to the OS layer.
    const unsigned osFlags = textFlags & (OS_TEXT_CENTER | OS_TEXT_RIGHT | OS_TEXT_VCENTER | OS_TEXT_BOTTOM | OS_TEXT_WRAP);
    RECT line = rect;
    for (;;) {
        const char* rest = nullptr;
        // Each call draws one line and reports through rest where the next one starts; false means
        // the text is done.
        if (!OsWindowDrawText(this, font, color, line, osFlags, text, &rest))
            break;
        text = rest;
        line.top += lineHeight;
        if (line.top + lineHeight > rect.bottom)
            break;
    }
}

unsigned CDlg::TextWidth(unsigned textFlags, const char text[]) {
    return OsWindowGetTextWidth(this, FontFor(textFlags), text);
}

void CDlg::Fill(const RECT& rect, uint32_t color) {
    // Clipping to the window first keeps GetPixels within its bounds. A rectangle that is inverted
    // or wholly outside gives empty loops.
    const int left = rect.left > 0 ? rect.left : 0;
    const int top = rect.top > 0 ? rect.top : 0;
    const int right = rect.right < (int)m_width ? rect.right : (int)m_width;
    const int bottom = rect.bottom < (int)m_height ? rect.bottom : (int)m_height;
    const unsigned alpha = color >> 24;
    const unsigned r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint8_t* p = GetPixels(x, y);
            p[0] = DlgBlend(b, p[0], alpha);
            p[1] = DlgBlend(g, p[1], alpha);
            p[2] = DlgBlend(r, p[2], alpha);
        }
    }
}

void CDlg::DrawDottedRect(const RECT& rect) {
    const RECT clip = {0, 0, (int)m_width, (int)m_height};
    auto dot = [&](int x, int y) {
        // Each dot is clipped by itself, so a box partly outside the window still shows its
        // visible sides.
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            memset(GetPixels(x, y), 0, 3);
    };
    // Every second pixel is set. The far sides lie at right - 1 and bottom - 1 because those edges
    // are exclusive.
    for (int x = rect.left; x < rect.right; x += 2) {
        dot(x, rect.top);
        dot(x, rect.bottom - 1);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        dot(rect.left, y);
        dot(rect.right - 1, y);
    }
}

void CDlg::DrawImage(int x, int y, const DlgImage& image, const RECT& clip) {
    for (unsigned py = 0; py < image.height; ++py) {
        const int sy = y + (int)py;
        // Two limits apply: the caller's clip, which trims tiles to their control, and the window,
        // which GetPixels requires.
        if (sy < clip.top || sy >= clip.bottom || sy < 0 || sy >= (int)m_height)
            continue;
        for (unsigned px = 0; px < image.width; ++px) {
            const int sx = x + (int)px;
            const uint32_t pixel = image.pixels[py * image.width + px];
            // Alpha works as a mask here: zero leaves the background, and any other value copies
            // the colour unblended.
            if (!(pixel >> 24) || sx < clip.left || sx >= clip.right || sx < 0 || sx >= (int)m_width)
                continue;
            uint8_t* p = GetPixels(sx, sy);
            p[0] = (uint8_t)pixel;
            p[1] = (uint8_t)(pixel >> 8);
            p[2] = (uint8_t)(pixel >> 16);
        }
    }
}
