#include "base/services/dnsname.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"

static const char* const s_dnsBaseNames[] = {
    "net.quillmoor.com",
    "play.quillmoor-platform.com",
};

const char* DnsNameBase(int dnsBase) {
    ASSERT_TEXT((unsigned)dnsBase < std::size(s_dnsBaseNames), "(unsigned)dnsBase < arrsize(s_dnsBaseNames)");
    return s_dnsBaseNames[dnsBase];
}

void DnsNameBuild(int dnsBase, const wchar_t prefix[], unsigned number, unsigned index,
                  unsigned chars, wchar_t buffer[], unsigned flags) {
    const char* base = DnsNameBase(dnsBase);
    // Four characters on purpose: names never carry more than two index digits.
    wchar_t indexPart[4] = L"";
    if (index != 1 || (flags & DNS_NAME_ALWAYS_INDEX))
        StrPrintf(indexPart, std::size(indexPart), L".%u", index);
    const wchar_t* trailer = (flags & DNS_NAME_FQDN) ? L"." : L"";
    StrPrintf(buffer, chars, L"%s%u%s.%S%s", prefix, number, indexPart, base, trailer);
}
