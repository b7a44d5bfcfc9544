// What the graphics models offer tests.
#pragma once

void IGrModelTestResetBadTransforms();
