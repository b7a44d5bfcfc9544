// What the decode thread offers tests.
#pragma once

// The most PCM a one-shot decode keeps (0 restores the program's).
void SndDecodeTestSetOneShotLimit(unsigned bytes);
// Tasks alive, and whether one is still queued or running.
unsigned SndDecodeTaskCount();
