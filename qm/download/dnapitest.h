// What the download requests offer tests.
#pragma once

// A manifest in place of a built-in one (null restores it).
void DownloadTestSetManifest(unsigned index, const unsigned baseIds[], unsigned count);
// The requests kept for pause and cancel.
unsigned DownloadTestCountRequests(bool extra);
