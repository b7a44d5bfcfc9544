// What the handle table offers tests.
#pragma once

// Records in use and chunks held.
unsigned HandleTestAllocCount();
unsigned HandleTestChunkCount();
