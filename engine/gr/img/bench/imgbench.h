// The parts of the image benchmark program, run in turn by its main.
#pragma once

// Prints our DXT encoder's error and ImageMagick's against the committed
// fixture sources.
void BenchDxtError();
