// The 3D model view: one model of the model system, lit by one directional
// light of its own and seen by a look-at camera, animated every frame and
// drawn by the view itself when its frame's viewport comes up (the frame
// needs FRAME_STYLE_NORMALISED for that). Child frames laid over the picture
// are placed by the view's layout tree, which a derived view describes.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"

// Colours are red, green and blue bytes in the low three bytes.
struct Ctl3dModelLight {
    uint32_t secondColor;
    float secondIntensity;
    Coord3f direction;
    uint32_t color;
    float intensity;  // with the second intensity 0 too: no light
};

const unsigned CTL3DMODEL_MSG_SET_CAMERA = 70;    // p1: const Coord3f* eye
const unsigned CTL3DMODEL_MSG_SET_LIGHT = 71;     // p1: const Ctl3dModelLight*
const unsigned CTL3DMODEL_MSG_SET_MODEL = 73;     // p1: model file name
const unsigned CTL3DMODEL_MSG_PLAY_DEFAULT = 74;  // p1: const unsigned[2]
const unsigned CTL3DMODEL_MSG_SET_TARGET = 75;    // p1: const Coord3f* point looked at

const float CTL3DMODEL_FOV = 3.14159265f / 6;
const float CTL3DMODEL_FAR = 1000;

int Ctl3dModelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void Ctl3dModelSetCamera(FrameId frameId, Coord3f eye);
void Ctl3dModelSetTarget(FrameId frameId, Coord3f target);
void Ctl3dModelSetLight(FrameId frameId, const Ctl3dModelLight& light);
void Ctl3dModelSetModel(FrameId frameId, const wchar_t fileName[]);
void Ctl3dModelPlayDefault(FrameId frameId, unsigned a, unsigned b);
