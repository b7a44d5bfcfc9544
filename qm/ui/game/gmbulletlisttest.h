// What the bulleted text list shows its tests alone.
#pragma once

// Arrival sounds played since the program started.
unsigned GmBulletListTestSoundsPlayed();
