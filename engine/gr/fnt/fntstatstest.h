// What the font bookkeeping offers tests.
#pragma once

// Whether the last frame end raised the warning about frequent building.
bool IFontTestWarned();
