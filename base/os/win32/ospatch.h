// Self-update: the program replaces its own executable while it runs. A
// process holding a new image writes it beside the executable as a
// temporary file (".tmp", else ".000" to ".999") and starts it; that copy,
// not named ".exe", puts itself in place of the executable and starts it;
// the executable, started normally, clears the leftovers. The named mutex
// "KW-Mutex-OsPatch" orders the generations: each waits until the one before
// has ended. A downloaded image starts only with a valid Authenticode
// signature, unless the machine's policy waives the check.
#pragma once

#include <windows.h>

// Writes the bytes as the file's whole content (0 bytes empties it), moving
// a file that cannot be opened out of the way and retrying sharing
// violations for up to waitMs. True on success.
bool OsPatch(const wchar_t path[], const void* bytes, unsigned count, unsigned waitMs);

// Writes the image (when count is not 0) and starts it, with " -image" added
// to this process's arguments when imageFlag is set; with no image it starts
// the target (an existing file) or this program. True when the new process
// runs: the caller then ends this one. False when the image was refused (its
// signature failed; logged, the written copy emptied): this program goes on.
// A file that cannot be written or started is fatal.
bool OsPatchInstall(const void* image, unsigned count, const wchar_t target[], bool imageFlag);

// Called once at start, before the single-instance check. False when this
// process, running as an image, has put itself in place of the executable
// and started it: it must end now. True when it goes on.
bool OsPatchOnStart();

// Takes the update mutex (waiting while another process holds it) and keeps
// it until OsPatchUnlock or the end of the process.
void OsPatchLock();
void OsPatchUnlock();

// Starts the file with this process's arguments (and " -image"). True on success.
bool OsPatchRelaunch(const wchar_t path[], bool imageFlag);
// The command line the relaunch uses: "\"path\"" and the rest of cmdLine
// after its program name (from the first blank on), plus " -image". Its
// length, or 0 when it does not fit in chars (nothing is ever cut).
unsigned OsPatchMakeCommandLine(wchar_t dst[], unsigned chars, const wchar_t path[], const wchar_t cmdLine[],
                                bool imageFlag);

// Opens for writing (no sharing, created when missing) or reading (read
// sharing, existing). After the first failure a file in the way is moved to
// the first free name ".000" to ".099"; sharing violations are retried for
// up to waitMs. INVALID_HANDLE_VALUE on failure.
HANDLE OsPatchOpenFile(const wchar_t path[], bool write, unsigned waitMs);

// Puts the bytes in place of the file without a moment in which the file is
// half written: they go to the name with extension ".new" first, which then
// replaces the file (retried for up to waitMs while the file is in use, then
// the file is moved aside to ".000"-".099"). True on success; on failure
// the file is as it was.
bool OsPatchReplaceFile(const wchar_t path[], const void* bytes, unsigned count, unsigned waitMs);

// True when the file carries a valid Authenticode signature, or when the
// machine's policy waives the check: a non-zero REG_DWORD of this name under
// the product key of the local machine (only administrators write there).
const wchar_t OS_PATCH_POLICY_VALUE[] = L"AllowUnsignedImages";
bool OsPatchVerifyImage(const wchar_t path[]);

// Starts the Windows Media Center shell on Media Center systems.
void OsRunMediaCenterShell();

// Steps of an update at which a test may stop the process (ospatchtest.h).
enum EOsPatchStep {
    OS_PATCH_STEP_WRITING,        // a piece of a file was written
    OS_PATCH_STEP_IMAGE_WRITTEN,  // the temporary image is complete, not started
    OS_PATCH_STEP_STAGED,         // the new executable is complete under ".new"
    OS_PATCH_STEP_MOVED_ASIDE,    // the executable is moved aside
    OS_PATCH_STEP_REPLACED,       // the new executable is in place, not started
    OS_PATCH_STEP_CLEARING,       // the executable starts clearing the leftovers
};
using FOsPatchStep = void (*)(EOsPatchStep step);
