// The download module's start-up error window.
#pragma once

// Shows the text in a native window in the splash style and returns once the
// player confirmed it or the window went away.
void DownloadErrorShow(const char text[]);
