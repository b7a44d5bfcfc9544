// Test-only: the ways the stand-in path-finding library can be told to break
// its promises, so the glue's tests can show what the program does then. The
// switch is the library's export "SiPathEngineMisbehave" (a kind below).
#pragma once

enum ESiPathMisbehave : int {
    SI_PATH_BEHAVE = 0,
    SI_PATH_NULL_INTERFACE,  // the entry point gives no interface
    SI_PATH_NULL_SHAPE,      // shapes are not made
    SI_PATH_NULL_POSITIONS,  // a path with points but no position array
    SI_PATH_CURVED_IS_SAME,  // the curved path is the path it was given
    SI_PATH_CELL_BELOW,      // points off the mesh get cell -7, not -1
    SI_PATH_HEIGHT_NAN,      // every height is not a number
    SI_PATH_FAR_EDGE,        // every collision's edge meets the movement far beyond 32 bits
};

using FSiPathEngineMisbehave = void (*)(int kind);
