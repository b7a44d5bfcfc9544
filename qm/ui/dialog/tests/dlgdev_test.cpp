// The developer text-style dialog's description of a style: names, the
// effect list with its separators and ending, and the colour with two
// digits per component.
#include <gtest/gtest.h>

#include <string>

#include "qm/ui/dialog/dlgdev.h"

namespace {

// Feeds style records to DlgDevTextDescribe and compares the complete text, using a helper that
// copies the filled array into a std::wstring so that results compare by content and not by
// pointer.
std::wstring Describe(unsigned style, const ConstTextStyle& record, float height) {
    TArray<wchar_t> text;
    DlgDevTextDescribe(style, record, height, &text);
    return text.Ptr();
}

TEST(DlgDevText, StyleDescriptions) {
    struct Case {
        unsigned style;
        ConstTextStyle record;
        const wchar_t* want;
    };
    // Records start with font, effects, red, green and blue. 0x11 is 0x01 plus 0x10 and lists two
    // names; 0x401 names its low bit and gives ? for 0x400; 0 has no list. Components are padded,
    // so 8 prints as 08.
    const Case cases[] = {
        {0, {0, 0x11, 255, 8, 0, L""},
         L"    * Style: BODY (0)\n    * Font: BODY (0)\n    * Effects: 0x11 (Bold, Shadow)\n"
         L"    * Color (RGB): 0xFF0800 (255, 8, 0)\n    * Height: 12.0\n\n"},
        {7, {3, 0x200, 15, 128, 0, L""},
         L"    * Style: HEADER_1 (7)\n    * Font: HEADER_1 (3)\n    * Effects: 0x200 (?)\n"
         L"    * Color (RGB): 0x0F8000 (15, 128, 0)\n    * Height: 12.0\n\n"},
        {14, {9, 0, 1, 2, 3, L""},
         L"    * Style: ? (14)\n    * Font: ? (9)\n    * Effects: 0\n"
         L"    * Color (RGB): 0x010203 (1, 2, 3)\n    * Height: 12.0\n\n"},
        {11, {5, 0x181, 0, 0, 0, L""},
         L"    * Style: CINECAPTION (11)\n    * Font: CINECAPTION (5)\n    * Effects: 0x181 (Bold, Strikeout, Underline)\n"
         L"    * Color (RGB): 0x000000 (0, 0, 0)\n    * Height: 12.0\n\n"},
        {1, {1, 0x401, 0, 0, 0, L""},
         L"    * Style: BODY_EMPHASIS (1)\n    * Font: BODY_EMPHASIS (1)\n    * Effects: 0x401 (Bold, ?)\n"
         L"    * Color (RGB): 0x000000 (0, 0, 0)\n    * Height: 12.0\n\n"},
    };
    // The style number is printed on failure to tell the rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.style, c.record, 12.0f), c.want) << c.style;
}

}  // namespace
