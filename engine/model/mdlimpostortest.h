// What the impostors offer tests.
#pragma once

#include "engine/model/mdlimpostor.h"

// A target's size and state, and the pictures rendered.
struct ImpostorTargetInfo {
    unsigned targetId;
    unsigned width, height;
    bool rendered;
    float rect[4];
    HGrMaterial material;  // shows the whole sheet
    HGrTexture texture;    // the sheet it is drawn into
};
ImpostorTargetInfo ImpostorGetTarget(unsigned impostorId, unsigned angle);
unsigned ImpostorRenderedCount();
unsigned ImpostorPicturesDrawn();  // every picture drawn since the start
