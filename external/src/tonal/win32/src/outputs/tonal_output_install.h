#pragma once

namespace tonal {

// Hands the Windows outputs to the core's registry, in their registration
// order; every system registers them with its built-in plug-ins. Called once
// before the first system is made (the game's sound start, the tests).
void OutputWin32Install();

}  // namespace tonal
