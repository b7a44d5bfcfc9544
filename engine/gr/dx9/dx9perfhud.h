// The performance display: one performance graph at a time drawn over the
// frame, with its legend, value labels, title and a panel of toggles that
// the player flips with Alt and a digit or letter.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9context.h"

struct Dx9LineVertex {
    float x, y, z, rhw;
    uint32_t color;
};
struct Dx9TexVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Dx9LineVertex) == 20);
static_assert(sizeof(Dx9TexVertex) == 28);

const uint32_t DX9_HUD_LINE_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
const uint32_t DX9_HUD_TEXT_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const unsigned DX9_HUD_LABELS = 10;

// Lines of text drawn white into the alpha of a texture 128 wide, 16 rows a line.
struct Dx9HudText {
    IDirect3DTexture9* texture = nullptr;
    unsigned height = 0;
};

struct Dx9PerfGraphState {
    unsigned cursor = 0;
    unsigned width = 0, height = 0;  // the layout's back buffer
    float plot[4] = {};              // left, bottom, right, top
    Dx9HudText header;
    TArray<Dx9TexVertex> headerQuads;
    int id = 0;
    Dx9HudText labels;
    TArray<Dx9TexVertex> labelQuads;
    Dx9HudText names;
    TArray<Dx9TexVertex> nameQuads;
    float minimum = 0, maximum = 0;
    TArray<uint32_t> colors;
    unsigned seriesCount = 0;
    uint32_t toggles = 0;
    uint32_t dirty = 1;
    unsigned toggleCount = 0;
    Dx9HudText toggleNames;
    TArray<Dx9TexVertex> toggleQuads;
    TArray<TArray<Dx9LineVertex>> points;
    TArray<Dx9LineVertex> frame{12};
};

struct Dx9PerfHud {
    unsigned current = 0;
    IDirect3DDevice9* device = nullptr;
    TArray<Dx9PerfGraphState*> graphs{64};  // by graph id; entry 0 stays null
    uint32_t visible = 1;
};

Dx9PerfHud* Dx9PerfHudCreate(IDirect3DDevice9* device);
void Dx9PerfHudSetVisible(Dx9PerfHud* display, bool visible);
void Dx9PerfHudDestroy(Dx9PerfHud* display);
// Command 14: the display is made at its first "on", else shown or hidden.
int Dx9PerfHudCommand(Dx9Context* context, const uint8_t* record);
// Command 30: one sample of a graph, learning the graph at its first.
int Dx9PerfHudSetValues(Dx9Context* context, const uint8_t* record);
// Command 28 for a graph.
void Dx9PerfHudRelease(Dx9Context* context, int id);
// At present and capture, after every other drawing.
void Dx9PerfHudDraw(Dx9PerfHud* display, IDirect3DDevice9* device);
void Dx9PerfHudCycle(Dx9PerfHud* display, bool backwards);
// A character typed with Alt: digits flip toggles 0 to 9, "a" to "v" 10 to 31.
void Dx9PerfHudKey(Dx9PerfHud* display, unsigned character);

// The layout for a back buffer (textures are made only with a device), and
// the text of value label `line` (0 to 9) of a range.
void Dx9PerfHudLayout(Dx9PerfGraphState* state, IDirect3DDevice9* device, unsigned width, unsigned height);
void Dx9PerfHudLabel(float minimum, float maximum, unsigned line, wchar_t text[32]);
unsigned Dx9PerfHudTextHeight(unsigned lines);
