// Inside the loading screen.
#pragma once

#include "qm/ui/loading/uiloading.h"

const UiLoadingHooks& UiLoadingGetHooks();
// The live screen (0 when there is none) and its mission.
FrameId UiLoadingGetFrame();
unsigned UiLoadingGetMission();
// (Re)creates the backdrop child and gives it its picture.
void UiLoadingSetBackdrop(bool mapLoaded);
// Message 51: places the bar, the two lines and the top strip.
void UiLoadingLayout(FrameId frame, float width, float height);
