// The Direct3D 9 back-end's entry, installed as interface 1 of the graphics
// layer by Dx9DdiInstall (the program calls it at start).
#pragma once

#include <cstdint>

struct IDirect3D9;

void Dx9DdiInstall();
int Dx9DdiExecute(int deviceIndex, unsigned bytes, const uint8_t* data);

// Counted use of Direct3D 9 (loaded on first use). AddRef answers 1 when it is
// bound and counts a reference either way.
unsigned Dx9BindAddRef();
void Dx9BindRelease();
IDirect3D9* Dx9BindGetD3D();  // null when Direct3D 9 cannot be loaded
