// What the map's water offers tests.
#pragma once

// The waves, the layers' scroll and the noise animation start again.
void MapWaterResetAnimation();
