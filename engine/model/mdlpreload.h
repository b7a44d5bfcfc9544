// The model system's side of the preload: its upkeep each frame.
#pragma once

void ModelPreloadUpdate();
