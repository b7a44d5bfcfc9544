// What the fixup tests share: one run of the fixups over a text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/text/tests/texttest.h"
#include "engine/text/textfixupi.h"

// Names no string of the game needs to know: any whose hash is the marker's
// will do, and these were found by a search.
inline const wchar_t MALE_SUBJECT[] = L"weah\x3375";
inline const wchar_t FEMALE_SUBJECT[] = L"xwcp\xd6f9";

class TextFixup : public testing::Test {
protected:
    static std::wstring Fix(const std::wstring& text, unsigned language = 0, unsigned gender = 0) {
        TArray<TextSpan> spans;
        TArray<wchar_t> target;
        TextRunFixups(&spans, &target, text.c_str(), language, gender);
        EXPECT_EQ(spans.Count(), 0u);
        return std::wstring(target.Ptr());
    }
};
