// The device's way into the font module's per-frame housekeeping.
#pragma once

// Installs the hooks once; called with the first font or colour ramp.
void IFontInstallHooks();
