// Text styles: size, effects, colour (opaque) and the markup tag.
#include "qm/const/consttext.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"

namespace {

// A style's id is its position here, so a row moved or inserted renumbers the ones after it.
const ConstTextStyle s_textStyles[] = {
    {0, 0x00, 240, 240, 240, L"Body"},
    {1, 0x00, 255, 255, 255, L"Emphasis"},
    {0, 0x00, 180, 180, 180, L"Deemphasis"},
    {0, 0x42, 255, 234, 184, L""},
    {0, 0x42, 160, 160, 160, L""},
    {0, 0x42, 255, 245, 223, L""},
    {2, 0x40, 255, 241, 215, L""},
    {3, 0x40, 255, 245, 223, L"Header1"},
    {4, 0x40, 255, 234, 184, L"Header2"},
    {6, 0x10, 235, 215, 160, L"BannerSub"},
    {7, 0x10, 255, 235, 180, L""},
    {5, 0x40, 240, 240, 240, L""},
    {0, 0x00, 15, 15, 15, L""},
    {3, 0x00, 0, 10, 32, L""},
    {4, 0x00, 0, 21, 71, L""},
};
// The array takes its length from its rows, so a row added without raising the constant stops the
// build instead of lying out of reach of ConstTextStyleGet.
static_assert(std::size(s_textStyles) == CONST_TEXT_STYLES);

}  // namespace

const ConstTextStyle& ConstTextStyleGet(unsigned style) {
    ASSERT(style < CONST_TEXT_STYLES);
    return s_textStyles[style];
}
