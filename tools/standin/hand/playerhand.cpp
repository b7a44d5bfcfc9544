// A player's hand for a client run by hand: the clicks, keys and text of the
// command line sent to the client's game window, one after the other, as a
// player sends them. tools/play walks a client on the virtual display with it.
// Exits 0 when the window was there and took every input, 1 when it was not
// within the wait or an input went astray, 2 on a command line it cannot read.
//
//   playerhand [--wait-ms N] (click X Y | type TEXT | key NAME | pause MS)...
//
// NAME is a letter or a digit (its key), or one of enter, escape, tab, space.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/standin/hand/sihand.h"

namespace {

const char WINDOW_CLASS[] = "Karnwork_Dx_Window_Class";
const char WINDOW_TITLE[] = "Quillmoor";
const DWORD STEP_MS = 100;

class CToolHand : public CHand {
public:
    using CHand::CHand;
    mutable bool m_failed = false;

protected:
    void Failed(const char what[]) const override {
        fprintf(stderr, "playerhand: %s\n", what);
        m_failed = true;
    }
};

// The virtual key of a key name; 0 for none.
unsigned KeyOf(const char name[]) {
    static const struct {
        const char* name;
        unsigned vk;
    } NAMED[] = {{"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB}, {"space", VK_SPACE}};
    for (const auto& k : NAMED)
        if (!strcmp(name, k.name))
            return k.vk;
    if (name[0] && !name[1]) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z')
            return (unsigned)(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return (unsigned)c;
    }
    return 0;
}

bool Number(const char text[], long* value) {
    char* end = nullptr;
    *value = strtol(text, &end, 10);
    return *text && !*end && *value >= 0 && *value <= 100000;
}

std::wstring Wide(const char text[]) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? (size_t)n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// One input of the command line.
struct Step {
    enum { CLICK, TYPE, KEY, PAUSE } kind;
    long x = 0, y = 0;  // the click's point, the pause's milliseconds, the key
    std::wstring text;
};

// The command line's inputs from its first word on; false for one it cannot read.
bool Read(int argc, char** argv, int at, std::vector<Step>* steps) {
    for (int i = at; i < argc;) {
        Step step;
        const char* word = argv[i];
        const int left = argc - i - 1;
        if (!strcmp(word, "click") && left >= 2 && Number(argv[i + 1], &step.x) && Number(argv[i + 2], &step.y)) {
            step.kind = Step::CLICK;
            i += 3;
        } else if (!strcmp(word, "type") && left >= 1) {
            step.kind = Step::TYPE;
            step.text = Wide(argv[i + 1]);
            i += 2;
        } else if (!strcmp(word, "key") && left >= 1 && (step.x = (long)KeyOf(argv[i + 1]))) {
            step.kind = Step::KEY;
            i += 2;
        } else if (!strcmp(word, "pause") && left >= 1 && Number(argv[i + 1], &step.x)) {
            step.kind = Step::PAUSE;
            i += 2;
        } else {
            return false;
        }
        steps->push_back(step);
    }
    return true;
}

int Usage() {
    fprintf(stderr, "usage: playerhand [--wait-ms N] (click X Y | type TEXT | key NAME | pause MS)...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int at = 1;
    long waitMs = 0;
    if (argc >= 3 && !strcmp(argv[1], "--wait-ms")) {
        if (!Number(argv[2], &waitMs))
            return Usage();
        at = 3;
    }
    // The whole line is read before the first input goes.
    std::vector<Step> steps;
    if (!Read(argc, argv, at, &steps))
        return Usage();
    HWND window = nullptr;
    for (DWORD waited = 0; !(window = FindWindowA(WINDOW_CLASS, WINDOW_TITLE)); waited += STEP_MS) {
        if (waited >= (DWORD)waitMs) {
            fprintf(stderr, "playerhand: no client window\n");
            return 1;
        }
        Sleep(STEP_MS);
    }
    const CToolHand hand(window);
    for (const Step& step : steps) {
        if (hand.m_failed)
            break;
        switch (step.kind) {
        case Step::CLICK: hand.Click((float)step.x, (float)step.y); break;
        case Step::TYPE: hand.Type(step.text.c_str()); break;
        case Step::KEY: hand.Key((unsigned)step.x); break;
        case Step::PAUSE: Sleep((DWORD)step.x); break;
        }
    }
    return hand.m_failed ? 1 : 0;
}
