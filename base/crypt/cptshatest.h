// What the SHA rounds offer tests.
#pragma once

// Tests only: the portable rounds even where the extensions exist.
void ShaTestForcePortable(bool force);
