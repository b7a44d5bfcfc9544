// What the edit field's tests share: typed characters, the text, and the
// edit's object behind its frame.
#pragma once

#include <string>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/tests/ctltest.h"

class EditTest : public ControlTest {
protected:
    static constexpr unsigned ANY_KEY = 116;  // a key of no meaning to the edit: its character follows

    static CEdit* Obj(FrameId id) {
        for (const FrameClass& c : FrameFromId(id)->m_msg.m_classes)
            if (c.proc == CtlEditProc)
                return (CEdit*)c.param;
        return nullptr;
    }
    static void Type(const std::wstring& text) {
        for (wchar_t c : text) {
            FrameKeyOnDown({ANY_KEY, 0, 0});
            FrameKeyOnChar({(unsigned)c, 0, 0});
            FrameKeyOnUp({ANY_KEY, 0, 0});
        }
    }
    static std::wstring Text(FrameId id) {
        wchar_t buffer[512];
        CtlEditGetText(id, 512, buffer);
        return buffer;
    }
};
