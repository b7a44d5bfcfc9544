// Which input method is behind a Chinese layout, and whether the program
// must fetch its reading string itself.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ime/imeint.h"

namespace {

struct IdentCache {
    bool valid;
    HKL layout;
    int result;
    ImeIdent ident;
};
IdentCache s_cache;

bool SameFolded(const char a[], const char b[], unsigned chars) {
    for (unsigned i = 0; i < chars; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
    return true;
}

struct NamedId {
    const char* name;
    unsigned imeId;
};
const NamedId s_renamed[] = {
    {"winabc.ime", 16}, {"chenhu4.ime", 32}, {"pyjj4.ime", 33}, {"unispim.ime", 34}, {"unispim5.ime", 34},
};
const char* const s_privateReaders[] = {
    "TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME", "PINTLGNT.IME", "MSSCIPYA.IME", "IMSC40W.IME",
};
const unsigned s_fetchCht[] = {0x0402, 0x0403, 0x0404, 0x0500, 0x0501, 0x0502, 0x0600};
const unsigned s_fetchChs[] = {0x0401, 0x0402, 0x0503, 0x0600};

template <class T, unsigned N>
bool Contains(const T (&list)[N], unsigned value) {
    for (const T& entry : list) {
        if (entry == value)
            return true;
    }
    return false;
}

int Identify(HKL layout, ImeIdent* ident) {
    *ident = ImeIdent{};
    unsigned language = ImeLayoutLanguage(layout);
    if (language != 0x0404 && language != 0x0804)
        return 0;
    ident->imeId = ImeLayoutImeId(layout);
    const ImeImmApi& imm = ImeImm();
    char file[MAX_PATH + 1] = {};
    if (!imm.getIMEFileNameA)
        return 0;
    UINT chars = imm.getIMEFileNameA(layout, file, MAX_PATH);
    if (!chars || chars >= MAX_PATH)
        return 0;
    file[chars] = 0;
    if (ident->imeId > 5) {
        for (const NamedId& renamed : s_renamed) {
            if (SameFolded(file, renamed.name, 5)) {
                ident->imeId = renamed.imeId;
                break;
            }
        }
    }
    bool hasReader = ImeReading().getReadingString != nullptr;
    if (!hasReader) {
        bool known = false;
        for (const char* name : s_privateReaders)
            known = known || SameFolded(file, name, MAX_PATH);
        if (!known)
            return 0;
    }
    uint32_t ms = 0, ls = 0;
    char path[MAX_PATH];
    if (ImeSystemFilePath(file, path))
        ImeSys().getFileVersion(path, &ms, &ls);
    unsigned major = (ms >> 16) & 0xFF, minor = ms & 0xFF;
    ident->id = (major << 24) | (minor << 16) | language;
    ident->version = ls & 0xFFFF;
    if (hasReader)
        return 1;
    unsigned majorMinor = (major << 8) | minor;
    return language == 0x0404 ? Contains(s_fetchCht, majorMinor) : Contains(s_fetchChs, majorMinor);
}

}  // namespace

int ImeIdentify(HKL layout, ImeIdent* ident) {
    ASSERT(ident);
    if (!s_cache.valid || s_cache.layout != layout) {
        s_cache.result = Identify(layout, &s_cache.ident);
        s_cache.layout = layout;
        s_cache.valid = true;
    }
    *ident = s_cache.ident;
    return s_cache.result;
}

void ImeIdentifyForget() {
    s_cache.valid = false;
}
