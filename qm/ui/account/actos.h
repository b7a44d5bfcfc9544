// The login screen's platform calls, apart from the frame system's headers
// (the Windows headers name a FrameRect of their own).
#pragma once

// Runs the network diagnostic tool with its log in the user data folder, the
// sounds stopped first.
void ActRunNetDiag();
// The region of the user's locale: Korea (1), or North America (0) for any other.
int ActLocalRegion();
