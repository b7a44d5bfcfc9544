// What the installation actions offer tests.
#pragma once

void InstallTestSetElevationRequest(bool request);
// Stands in for the self-update's hand-over (null: the real one); false when
// the image was refused.
using FInstallHandover = bool (*)(const void* image, unsigned bytes, const wchar_t path[], unsigned startFlag);
void InstallTestSetHandover(FInstallHandover proc);
