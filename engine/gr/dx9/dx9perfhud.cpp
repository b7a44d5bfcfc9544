/*
 * Draws performance graphs over the frame, with grid, value labels, legend and toggle boxes.
 * Incoming values create a graph's state the first time its id is seen, then overwrite one point
 * per series at a moving cursor. Layout turns the back buffer size into line and text vertices,
 * and is redone by the draw only when the size changes or a toggle marks the graph dirty. Until a
 * graph has been laid out it has no points, so its values are dropped. Text is rendered once
 * through GDI into textures and tinted by vertex colour.
 */
#include "engine/gr/dx9/dx9perfhud.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grperf.h"

namespace {

const unsigned TEXT_WIDTH = 128, LINE_HEIGHT = 16;
const uint32_t WHITE = 0xFFFFFFFF, GRID = 0xFF7F7F7F, UNSET = 0xFFC0C0C0;
// The digits cover toggles 0 to 9, and the letters carry on from there.
const unsigned DIGIT_TOGGLES = 10;

// Draws the lines with GDI, white on black, and turns the brightness into alpha. With no device,
// no lines or a failed texture the result has no texture, which DrawQuads skips.
Dx9HudText MakeText(IDirect3DDevice9* device, const wchar_t* const lines[], unsigned count) {
    Dx9HudText text;
    if (!device || !count)
        return text;
    const unsigned height = Dx9PerfHudTextHeight(count);
    // A managed texture survives a device reset, so the text need not be drawn again after one.
    if (FAILED(device->CreateTexture(TEXT_WIDTH, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &text.texture,
                                     nullptr)))
        return Dx9HudText{};
    text.height = height;
    HFONT font = CreateFontW(16, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Verdana");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = TEXT_WIDTH;
    info.bmiHeader.biHeight = -(LONG)height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    const RECT all = {0, 0, (LONG)TEXT_WIDTH, (LONG)height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    for (unsigned n = 0; n < count; ++n)
        TextOutW(dc, 0, (int)(LINE_HEIGHT * n), lines[n], (int)StrLen(lines[n]));
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    D3DLOCKED_RECT locked;
    if (bits && SUCCEEDED(text.texture->LockRect(0, &locked, nullptr, 0))) {
        for (unsigned y = 0; y < height; ++y) {
            const uint8_t* source = (const uint8_t*)bits + (size_t)y * TEXT_WIDTH * 4;
            uint32_t* dest = (uint32_t*)((uint8_t*)locked.pBits + (size_t)y * locked.Pitch);
            // White text on black has equal channels, so one of them serves as coverage. A value
            // of 0x80 becomes 0x80FFFFFF: half-transparent white that takes on the vertex colour.
            for (unsigned x = 0; x < TEXT_WIDTH; ++x)
                dest[x] = (uint32_t)source[4 * x + 2] << 24 | 0xFFFFFF;
        }
        text.texture->UnlockRect(0);
    }
    // GDI objects cannot be deleted properly while selected, so the old ones go back first.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    DeleteDC(dc);
    return text;
}

void AddQuad(TArray<Dx9TexVertex>* quads, float x, float y, unsigned line, unsigned textHeight, uint32_t color) {
    const float step = textHeight ? (float)LINE_HEIGHT / (float)textHeight : 0;
    const float v0 = step * (float)line, v1 = v0 + step;
    const float x1 = x + TEXT_WIDTH, y1 = y + LINE_HEIGHT;
    const Dx9TexVertex corners[4] = {{x, y, 0, 1, color, 0, v0},
                                     {x1, y, 0, 1, color, 1, v0},
                                     {x, y1, 0, 1, color, 0, v1},
                                     {x1, y1, 0, 1, color, 1, v1}};
    // Two triangles that share the edge between corners 1 and 2.
    for (unsigned i : {0, 1, 2, 2, 1, 3})
        quads->Add(corners[i]);
}

void AddLine(TArray<Dx9LineVertex>* lines, float x0, float y0, float x1, float y1, uint32_t color) {
    lines->Add({x0, y0, 0, 1, color});
    lines->Add({x1, y1, 0, 1, color});
}

// Left edge, bottom edge, right edge, top edge.
void AddOutline(TArray<Dx9LineVertex>* lines, float left, float top, float right, float bottom, uint32_t color) {
    AddLine(lines, left, top, left, bottom, color);
    AddLine(lines, left, bottom, right, bottom, color);
    AddLine(lines, right, bottom, right, top, color);
    AddLine(lines, right, top, left, top, color);
}

void DestroyState(Dx9PerfGraphState* state) {
    for (Dx9HudText* text : {&state->header, &state->labels, &state->names, &state->toggleNames})
        Dx9Release(text->texture);
    delete state;
}

template <class V>
void DrawList(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, const TArray<V>& vertices, unsigned primitives) {
    if (primitives)
        device->DrawPrimitiveUP(type, primitives, vertices.Ptr(), sizeof(V));
}

void DrawQuads(IDirect3DDevice9* device, const Dx9HudText& text, const TArray<Dx9TexVertex>& quads) {
    if (!text.texture || !quads.Count())
        return;
    device->SetTexture(0, text.texture);
    DrawList(device, D3DPT_TRIANGLELIST, quads, quads.Count() / 3);
}

}  // namespace

// Rounds up to a power of two for the texture height: 3 lines need 48 rows and get 64.
unsigned Dx9PerfHudTextHeight(unsigned lines) {
    const unsigned rows = LINE_HEIGHT * lines;
    unsigned height = 1;
    while (height < rows)
        height <<= 1;
    return height;
}

void Dx9PerfHudLabel(float minimum, float maximum, unsigned line, wchar_t text[32]) {
    const float range = maximum - minimum;
    const float value = minimum + (float)(line + 1) / 10 * range;
    StrPrintf(text, 32, fmodf(range, 10) < 0.01f ? L"%0.0f" : L"%0.2f", (double)value);
}

// Places the plot in the middle 60 percent of the height and leaves 188 pixels on the right for
// labels and legend. At 800 by 600 it runs from x 4 to 612 and y 120 to 480, with 304 points per
// series, two pixels apart.
void Dx9PerfHudLayout(Dx9PerfGraphState* g, IDirect3DDevice9* device, unsigned width, unsigned height) {
    const int w = (int)width, h = (int)height;
    const int h60 = 60 * h / 100;
    const float left = 4, right = (float)(w - 188), top = (float)((h - h60) / 2), bottom = top + (float)h60;
    g->plot[0] = left;
    g->plot[1] = bottom;
    g->plot[2] = right;
    g->plot[3] = top;
    // Only a new size discards the curves and lays them flat on the bottom edge. A layout caused
    // by a toggle keeps them.
    if (g->width != width || g->height != height) {
        const int count = (w - 192) / 2;
        for (unsigned i = 0; i < g->seriesCount; ++i) {
            TArray<Dx9LineVertex>& points = g->points[i];
            points.SetCount(0);
            for (int k = 0; k < count; ++k)
                points.Add({(float)(4 + 2 * k), bottom, 0, 1, g->colors[i]});
        }
        g->width = width;
        g->height = height;
    }
    g->dirty = 0;

    g->frame.SetCount(0);
    AddOutline(&g->frame, left, top, right, bottom, WHITE);
    for (unsigned k = 1; k <= 9; ++k) {
        const float y = top + (bottom - top) * (float)k / 10;
        AddLine(&g->frame, 5, y, right, y, GRID);
    }

    // Made once per graph, since its range is fixed when the state is created. Without a device
    // this is left for a later layout.
    if (!g->labels.texture && device) {
        wchar_t texts[DX9_HUD_LABELS][32];
        const wchar_t* lines[DX9_HUD_LABELS];
        for (unsigned k = 0; k < DX9_HUD_LABELS; ++k) {
            Dx9PerfHudLabel(g->minimum, g->maximum, k, texts[k]);
            lines[k] = texts[k];
        }
        g->labels = MakeText(device, lines, DX9_HUD_LABELS);
    }
    g->labelQuads.SetCount(0);
    // Quads go from the top down while the text lines count up from the minimum, so the line index
    // is reversed. Subtracting 8, half a line, centres each label on its grid line.
    for (unsigned k = 0; k < DX9_HUD_LABELS; ++k)
        AddQuad(&g->labelQuads, floorf(right) + 1, floorf(top + (bottom - top) * (float)k / 10) - 8,
                DX9_HUD_LABELS - 1 - k, g->labels.height, WHITE);

    const float legendLeft = (float)(w - 124), legendRight = (float)(w - 4);
    const float legendBottom = top + (float)(LINE_HEIGHT * g->seriesCount);
    AddOutline(&g->frame, legendLeft, top, legendRight, legendBottom, WHITE);
    g->nameQuads.SetCount(0);
    for (unsigned i = 0; i < g->seriesCount; ++i)
        AddQuad(&g->nameQuads, floorf(legendLeft) + 2, floorf(top) + (float)(LINE_HEIGHT * i), i, g->names.height,
                g->colors[i]);

    g->headerQuads.SetCount(0);
    AddQuad(&g->headerQuads, floorf(left) + 1, floorf(top) - LINE_HEIGHT, 0, g->header.height, WHITE);
    AddQuad(&g->headerQuads, floorf(legendLeft) + 1, floorf(top) - LINE_HEIGHT, 1, g->header.height, WHITE);

    g->toggleQuads.SetCount(0);
    if (g->toggleCount) {
        const float panelTop = legendBottom + 4, panelBottom = panelTop + (float)(20 * g->toggleCount);
        AddOutline(&g->frame, legendLeft, panelTop, legendRight, panelBottom, WHITE);
        for (unsigned i = 0; i < g->toggleCount; ++i) {
            const float y = floorf(panelTop) + 2 + (float)(20 * i);
            // Bit i belongs to row i: a mask of 5 ticks rows 0 and 2.
            const bool set = g->toggles >> i & 1;
            AddOutline(&g->frame, legendLeft + 2, y, legendLeft + 18, y + 16, WHITE);
            if (set) {
                // The tick is two strokes that meet a third of the way across the 16 pixel box,
                // near its bottom.
                const float midX = legendLeft + 2 + 16.0f / 3, midY = y + 14;
                AddLine(&g->frame, legendLeft + 3, y + 8, midX, midY, WHITE);
                AddLine(&g->frame, midX, midY, legendLeft + 17, y + 1, WHITE);
            }
            AddQuad(&g->toggleQuads, floorf(legendLeft) + 20, y, i, g->toggleNames.height, set ? WHITE : UNSET);
        }
        AddQuad(&g->headerQuads, floorf(legendLeft) + 1, floorf(panelTop) - LINE_HEIGHT, 2, g->header.height, WHITE);
    }
}

Dx9PerfHud* Dx9PerfHudCreate(IDirect3DDevice9* device) {
    Dx9PerfHud* display = new Dx9PerfHud;
    display->device = device;
    // Slot 0 stays empty, so an index of 0 can stand for no graph selected.
    display->graphs.Add(nullptr);
    return display;
}

void Dx9PerfHudSetVisible(Dx9PerfHud* display, bool visible) {
    display->visible = visible;
}

void Dx9PerfHudDestroy(Dx9PerfHud* display) {
    if (!display)
        return;
    for (Dx9PerfGraphState* state : display->graphs)
        if (state)
            DestroyState(state);
    delete display;
}

// Turning the display off only hides it, so its graphs and curves are still there when it is
// turned on again. A lost device is reported after the switch has been made.
int Dx9PerfHudCommand(Dx9Context* context, const uint8_t* record) {
    const bool on = CDdiReader(record).U32() != 0;
    if (!context->device)
        return DDI_NO_DEVICE;
    if (!context->perfHud) {
        if (on)
            context->perfHud = Dx9PerfHudCreate(context->device);
    } else {
        Dx9PerfHudSetVisible(context->perfHud, on);
    }
    return context->devLost ? DDI_DEVICE_LOST : DDI_OK;
}

int Dx9PerfHudSetValues(Dx9Context* context, const uint8_t* record) {
    Dx9PerfHud* display = context->perfHud;
    if (!display)
        return DDI_OK;
    CDdiReader reader(record);
    const int id = reader.I32();
    // Values of a graph that has gone since the command was queued are not read.
    const float* values = DdiPerfGraphGetValues(id, reader.Ptr<const float>());
    if (!values)
        return DDI_OK;
    if ((unsigned)id >= display->graphs.Count()) {
        const unsigned old = display->graphs.Count();
        display->graphs.SetCount((unsigned)id + 1);
        // The new slots are set to null explicitly, because null is what marks an id as having no
        // state.
        for (unsigned i = old; i < display->graphs.Count(); ++i)
            display->graphs[i] = nullptr;
    }
    // A reference into the array, so it has to be taken after the array has grown.
    Dx9PerfGraphState*& state = display->graphs[(unsigned)id];
    if (!state) {
        DdiPerfGraphInfo info;
        g_dx9Services.perfGraphGetInfo(id, &info);
        if (!info.seriesCount)
            return DDI_OK;
        state = new Dx9PerfGraphState;
        state->id = id;
        state->minimum = info.range[0];
        state->maximum = info.range[1];
        state->seriesCount = info.seriesCount;
        for (unsigned i = 0; i < info.seriesCount; ++i)
            state->colors.Add(info.seriesColors[i]);
        state->toggleCount = info.toggleCount;
        state->toggles = info.toggles;
        state->names = MakeText(context->device, info.seriesNames, info.seriesCount);
        state->toggleNames = MakeText(context->device, info.toggleNames, info.toggleCount);
        const wchar_t* header[3] = {info.title, L"Legend", L"Toggles"};
        state->header = MakeText(context->device, header, 3);
        state->points.SetCount(info.seriesCount);
        g_dx9Services.idSetResident(context->deviceIndex, DDI_PERF_GRAPH, id);
    }
    // Points exist only after the first layout, so values that arrive before the graph has been
    // drawn are dropped.
    const unsigned count = state->points.Count() ? state->points[0].Count() : 0;
    if (!count || state->cursor >= count)
        return DDI_OK;
    const float top = state->plot[3], bottom = state->plot[1];
    const float range = state->maximum - state->minimum;
    for (unsigned i = 0; i < state->seriesCount; ++i) {
        // Values outside the range are held at the plot's edge, and an empty range puts everything
        // at the bottom. With a range of 0 to 200 and a plot from 120 to 480, a value of 50 gives
        // 0.25 and y 390.
        float n = range > 0 ? (values[i] - state->minimum) / range : 0;
        n = n < 0 ? 0 : n > 1 ? 1 : n;
        if (state->cursor < state->points[i].Count())
            state->points[i][state->cursor].y = top + (1 - n) * (bottom - top);
    }
    // The points work as a ring: after the rightmost one, new values overwrite the curve from the
    // left.
    if (++state->cursor == count)
        state->cursor = 0;
    return DDI_OK;
}

void Dx9PerfHudRelease(Dx9Context* context, int id) {
    Dx9PerfHud* display = context->perfHud;
    if (!display || id <= 0 || (unsigned)id >= display->graphs.Count() || !display->graphs[(unsigned)id])
        return;
    DestroyState(display->graphs[(unsigned)id]);
    // Cleared before cycling, so the search cannot land on the graph just destroyed.
    display->graphs[(unsigned)id] = nullptr;
    if (display->current == (unsigned)id)
        Dx9PerfHudCycle(display, false);
}

void Dx9PerfHudCycle(Dx9PerfHud* display, bool backwards) {
    const unsigned count = display->graphs.Count(), start = display->current;
    // The last step comes back to the starting slot, so a lone graph stays selected. Going
    // backwards from 0 with 4 slots, the first step gives (0 + 4 - 1) % 4, which is 3.
    for (unsigned step = 1; step <= count; ++step) {
        const unsigned index = backwards ? (start + count - step % count) % count : (start + step) % count;
        if (display->graphs[index]) {
            display->current = index;
            return;
        }
    }
    // Nothing to move to: where it started, unless that graph is gone.
    display->current = start < count && display->graphs[start] ? start : 0;
}

void Dx9PerfHudKey(Dx9PerfHud* display, unsigned character) {
    if (!display->current)
        return;
    Dx9PerfGraphState* state = display->graphs[display->current];
    if (!state)
        return;
    unsigned bit;
    if (character >= '0' && character <= '9')
        bit = character - '0';
    else if (character >= 'a' && character < 'a' + (GR_PERF_TOGGLES - DIGIT_TOGGLES))
        bit = DIGIT_TOGGLES + character - 'a';
    else
        return;  // "w" to "z" would name toggles past the 32 there are
    // Flips the toggle, marks the layout stale so the tick is redrawn, and passes the new mask on
    // so both copies agree.
    state->toggles ^= 1u << bit;
    state->dirty = 1;
    g_dx9Services.perfGraphSetToggles(state->id, state->toggles);
}

void Dx9PerfHudDraw(Dx9PerfHud* display, IDirect3DDevice9* device) {
    if (!display->visible)
        return;
    // With no graph selected, the first one present is chosen. If there is none, nothing is drawn.
    if (!display->current)
        Dx9PerfHudCycle(display, false);
    if (!display->current)
        return;
    Dx9PerfGraphState* g = display->graphs[display->current];
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return;
    D3DSURFACE_DESC desc;
    const HRESULT described = backBuffer->GetDesc(&desc);
    // Released before the result is checked, so no return path keeps a reference to the back
    // buffer.
    backBuffer->Release();
    if (FAILED(described))
        return;
    if (g->dirty || g->width != desc.Width || g->height != desc.Height)
        Dx9PerfHudLayout(g, device, desc.Width, desc.Height);
    if (FAILED(device->BeginScene()))
        return;
    // The vertices carry pixel positions and colours described by an FVF, so no vertex shader may
    // be bound.
    device->SetVertexShader(nullptr);
    device->SetFVF(DX9_HUD_LINE_FVF);
    device->SetTexture(0, nullptr);
    DrawList(device, D3DPT_LINELIST, g->frame, g->frame.Count() / 2);
    // A strip of n points has n - 1 segments, and fewer than two points draw nothing.
    for (const TArray<Dx9LineVertex>& points : g->points)
        DrawList(device, D3DPT_LINESTRIP, points, points.Count() > 1 ? points.Count() - 1 : 0);
    device->SetFVF(DX9_HUD_TEXT_FVF);
    DrawQuads(device, g->labels, g->labelQuads);
    DrawQuads(device, g->header, g->headerQuads);
    DrawQuads(device, g->names, g->nameQuads);
    DrawQuads(device, g->toggleNames, g->toggleQuads);
    // Leaves no text texture bound to the device once the display has been drawn.
    device->SetTexture(0, nullptr);
    device->EndScene();
}
