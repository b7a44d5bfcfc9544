// What the map's visibility offers tests.
#pragma once

// The chunks read from the terrain since the program started.
unsigned MapVisTestChunkReads();
