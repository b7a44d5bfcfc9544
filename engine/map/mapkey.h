// How log lines name a map file: "%#08x" of its archive file id for a pseudo
// path, else the path itself.
#pragma once

#include "base/rtl/exe/file.h"

class MapFileKey {
public:
    explicit MapFileKey(const wchar_t name[]);
    const wchar_t* Text() const { return m_text; }

private:
    static const unsigned CHARS = 280;
    wchar_t m_text[CHARS];
};
