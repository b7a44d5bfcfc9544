// Native dialogs drawn in software: a fixed-size window of the OS layer with
// a 24-bit back buffer, nine fonts and a list of controls that draw
// themselves, react to the mouse and keyboard, and report a button press to
// the dialog as a command with the button's id. The start-up splash, the
// archive and disc windows, the download error window and the alert boxes
// are dialogs of this kind; they live on the thread that pumps them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/os/win32/osnativewnd.h"
#include "base/rtl/array.h"

// Control flags.
const unsigned DLG_CTL_DEFAULTABLE = 0x01;  // may become the default button when focused
const unsigned DLG_CTL_DEFAULT = 0x04;      // the dialog's default button
const unsigned DLG_CTL_HOVERS = 0x08;       // reacts to hovering
const unsigned DLG_CTL_TABSTOP = 0x10;      // takes the keyboard focus
const unsigned DLG_CTL_DRAWN_DEFAULT = 0x20;
const unsigned DLG_CTL_PRESSED = 0x40;
const unsigned DLG_CTL_FOCUSED = 0x80;
const unsigned DLG_CTL_HOVERED = 0x100;

// Text flags: alignment as the OS layer's (OS_TEXT_*), then style and size.
const unsigned DLG_TEXT_CENTER = 0x1;
const unsigned DLG_TEXT_RIGHT = 0x2;
const unsigned DLG_TEXT_VCENTER = 0x4;
const unsigned DLG_TEXT_BOTTOM = 0x8;
const unsigned DLG_TEXT_WRAP = 0x10;  // each line a font height below the last, down to the bottom
const unsigned DLG_TEXT_BOLD = 0x20;
const unsigned DLG_TEXT_UNDERLINE = 0x40;
const unsigned DLG_TEXT_MEDIUM = 0x80;  // -18, else -15
const unsigned DLG_TEXT_LARGE = 0x100;  // -22

// The hover time after which the hovered control takes the focus.
const unsigned DLG_HOVER_FOCUS_MS = 500;

// An embedded picture: DXT1 blocks of 4 x 4 pixels, compressed with the
// runtime's compressor (a raw copy when both sizes are equal). Blocks in
// three-colour mode keep the background where their index is 3.
struct DlgPicture {
    unsigned width;
    unsigned height;
    unsigned compressedBytes;
    const uint8_t* data;
    unsigned bytes;  // uncompressed: one 8-byte block per 4 x 4 pixels
};

// A decoded picture: ARGB pixels, rows top first; transparent ones have alpha 0.
struct DlgImage {
    TArray<uint32_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
};

class CDlg;

class CDlgCtl {
public:
    CDlgCtl(unsigned id, const RECT& rect, unsigned flags);
    CDlgCtl(const CDlgCtl&) = delete;
    CDlgCtl& operator=(const CDlgCtl&) = delete;
    virtual ~CDlgCtl() = default;

    virtual void Draw(CDlg* dlg) = 0;

    // The data as text; "" when there is none.
    const char* Text() const;
    // The data as a number; 0 when it holds fewer than 4 bytes.
    unsigned Value() const;
    void SetData(const void* bytes, unsigned size);
    bool Contains(int x, int y) const;
    int Width() const { return m_rect.right - m_rect.left; }
    int Height() const { return m_rect.bottom - m_rect.top; }

    TArray<uint8_t> m_data;  // a private copy of the text or value
    unsigned m_flags;
    unsigned m_id;  // 0: reports nothing
    RECT m_rect;
};

class CDlg : public OsWindow {
public:
    CDlg() = default;
    virtual ~CDlg();

    // False when the window could not be made.
    bool Create(const char title[], unsigned width, unsigned height, bool closeBox);
    // Takes a null-terminated list; appended in order (later ones are on top),
    // then the focus is placed.
    void AddControls(CDlgCtl* const controls[]);
    void RemoveAllControls();
    // The id must exist ("control").
    void SetValue(unsigned id, const void* bytes, unsigned size);
    void SetText(unsigned id, const char text[]);
    void SetNumber(unsigned id, unsigned value);
    void Invalidate() { m_redraw = true; }
    // False once the window is gone, closed by the user included.
    bool IsOpen() const;
    HWND GetWindow() const { return m_hwnd; }

    // Repaints when the redraw flag is set, and clears it.
    virtual void Redraw();
    virtual void HandleMsg(const OsMsg& msg);
    virtual void Draw();
    // Called after every window event the dialog handled.
    virtual void Hook() {}
    virtual void Command(unsigned id);
    // Destroys the controls from last to first, then the window.
    virtual void Destroy();

    // Drawing, during Draw only.
    uint8_t* GetPixels(int x, int y);
    unsigned GetStride() const { return m_width * 3; }
    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    // The text's lines into the rectangle; colours are ARGB, alpha ignored.
    void DrawText(const RECT& rect, uint32_t color, unsigned textFlags, const char text[]);
    unsigned TextWidth(unsigned textFlags, const char text[]);
    // Blends the colour by its alpha into the rectangle, clipped to the surface.
    void Fill(const RECT& rect, uint32_t color);
    void DrawDottedRect(const RECT& rect);
    // The image with its top-left corner at x, y, clipped to rect.
    void DrawImage(int x, int y, const DlgImage& image, const RECT& clip);

    // The control of an id, or null.
    CDlgCtl* Find(unsigned id);
    unsigned ControlCount() const { return m_controls.Count(); }
    CDlgCtl* Control(unsigned index) { return m_controls[index]; }

    // Moves the focus to the next (forward) or previous tab stop; with a
    // target, to that control.
    void PlaceFocus(bool forward, CDlgCtl* target = nullptr);

    unsigned m_state = 0;

protected:
    void OnIdle() override;
    void OnMsg(OsMsg* msg) override;
    void OnPaint(uint8_t* bits, unsigned width) override;

private:
    CDlgCtl* ControlAt(int x, int y);
    CDlgCtl* Pressed();
    void Press(CDlgCtl* control);
    void Activate(CDlgCtl* control);
    unsigned FontFor(unsigned textFlags) const;

    TArray<CDlgCtl*> m_controls = TArray<CDlgCtl*>(64);
    unsigned m_fonts[9] = {};
    HWND m_hwnd = nullptr;
    uint8_t* m_bits = nullptr;
    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_redraw = false;
    int m_mouseX = -1;
    int m_mouseY = -1;
};

// Blends one 8-bit channel: (source x alpha + destination x (255 - alpha) + 128) / 255.
inline uint8_t DlgBlend(unsigned source, unsigned destination, unsigned alpha) {
    return (uint8_t)((source * alpha + destination * (255 - alpha) + 128) / 255);
}

// The picture is built in: sizes that do not fit are a programming error.
void DlgPictureDecode(const DlgPicture& picture, DlgImage* image);
