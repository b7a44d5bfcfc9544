// Closes the client's game window as a player does, for a client run by hand:
// WM_CLOSE to that window alone. (Closing every top-level window of the
// process, as taskkill does, also reaches its hidden helper windows.)
// Exits 0 when a window was found, 1 when none was within the wait.
//
//   closeclient [--wait-ms N]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char WINDOW_CLASS[] = "Karnwork_Dx_Window_Class";
const char WINDOW_TITLE[] = "Quillmoor";
const DWORD STEP_MS = 100;

}  // namespace

int main(int argc, char** argv) {
    DWORD waitMs = 0;
    if (argc == 3 && !strcmp(argv[1], "--wait-ms")) {
        waitMs = (DWORD)strtoul(argv[2], nullptr, 10);
    } else if (argc != 1) {
        fprintf(stderr, "usage: closeclient [--wait-ms N]\n");
        return 2;
    }
    for (DWORD waited = 0;; waited += STEP_MS) {
        if (HWND window = FindWindowA(WINDOW_CLASS, WINDOW_TITLE)) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        if (waited >= waitMs)
            return 1;
        Sleep(STEP_MS);
    }
}
