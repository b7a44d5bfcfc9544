// What the sequences offer tests.
#pragma once

// Tests install the fallback table again.
void ModelSeqClearFallbacks();
