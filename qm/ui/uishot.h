// Screenshots: the root frame prepares a shot on the screenshot key and
// captures it after the next render; the picture goes to a numbered file in
// the "Screens" folder of the user's data folder, as JPEG or, with the option
// "bmp" or when the JPEG cannot be written, as BMP, and the chat tells where.
// The program installs UiScreenshotPrepare and UiScreenshotCapture as the UI
// hooks of the same names. Game thread only.
#pragma once

// The world's detail raised for the one frame of a shot (the map's and the
// agent views' settings and the reflection pass) and put back after it; the
// program installs it. Null entries are skipped.
struct UiShotHooks {
    void (*raiseDetail)();
    void (*restoreDetail)();
};
void UiScreenshotSetHooks(const UiShotHooks* hooks);  // null removes them; the table is copied

// keepUi 0 hides the interface (and its input) for the shot; the cursor is
// always hidden. Nothing while a shot is pending.
void UiScreenshotPrepare(bool keepUi);
// After the render of the frame after the preparation.
void UiScreenshotCapture();
bool UiScreenshotIsPending();

// The next file: "qm%03u.jpg" numbered one above the highest number in the
// folder, or the lowest free one once 999 is taken. 0 when the folder cannot
// be made or every number is taken.
unsigned UiScreenshotNextPath(unsigned chars, wchar_t path[]);
// Writes the back buffer to the path; a BMP gets its extension changed in
// the path. 1 when a file was written.
unsigned UiScreenshotSave(unsigned chars, wchar_t path[]);
// The file's number from its name ("qm" and three digits before the
// extension), or -1.
int UiScreenshotNumber(const wchar_t fileName[]);
