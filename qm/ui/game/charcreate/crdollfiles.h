// Whether an item's model files are in the archive, for the creation doll.
// Each file is asked of the download module once per process; once it has
// been read whole its readiness is a lookup. Game thread.
#pragma once

#include <cstdint>

#include "qm/item/cli/itemcli.h"

// True once every file the item's model needs is read whole (a composite
// item's are the composite system's files for it; another's, its model file).
bool CrDollItemReady(ItemId item);
bool CrDollFileReady(uint32_t fileId, bool close);
// Closes every file still open and forgets them all (the doll's class exit).
void CrDollFilesRelease();
