#include "base/services/dnsname.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Build(int base, const wchar_t prefix[], unsigned number, unsigned index, unsigned flags,
                   unsigned chars = 128) {
    wchar_t buffer[128];
    DnsNameBuild(base, prefix, number, index, chars, buffer, flags);
    return buffer;
}

std::wstring Base(int base) {
    std::wstring text;
    for (const char* p = DnsNameBase(base); *p; ++p)
        text += (wchar_t)*p;
    return text;
}

}  // namespace

TEST(DnsName, Build) {
    for (int base : {DNS_BASE_NETWORK, DNS_BASE_PLATFORM}) {
        std::wstring b = Base(base);
        EXPECT_EQ(Build(base, L"Auth", 1, 1, 0), L"Auth1." + b);
        EXPECT_EQ(Build(base, L"Auth", 1, 2, 0), L"Auth1.2." + b);
        EXPECT_EQ(Build(base, L"Auth", 1, 1, DNS_NAME_FQDN), L"Auth1." + b + L".");
        EXPECT_EQ(Build(base, L"Auth", 1, 1, DNS_NAME_ALWAYS_INDEX), L"Auth1.1." + b);
        EXPECT_EQ(Build(base, L"Auth", 7, 0, 3), L"Auth7.0." + b + L".");
        EXPECT_EQ(Build(base, L"Auth", 1, 42, 0), L"Auth1.42." + b);
        EXPECT_EQ(Build(base, L"Auth", 1, 123, 0), L"Auth1.12." + b);
    }
    EXPECT_NE(Base(0), Base(1));
    EXPECT_EQ(Build(0, L"Auth", 1, 1, 0, 6), L"Auth1");
}

TEST(DnsNameDeath, BadBase) {
    wchar_t buffer[64];
    EXPECT_EXIT(DnsNameBuild(2, L"A", 1, 1, 64, buffer, 0), testing::ExitedWithCode(1),
                "\\(unsigned\\)dnsBase < arrsize\\(s_dnsBaseNames\\)");
}
