// The marked-up text walk over a megabyte of hostile tags (opening tags
// nested far past the cap among unknown tags and bad values, then closed from
// deep down around images) against a megabyte of flat, well-formed tags of
// the same kinds. The nesting cap keeps each tag's cost bounded: the ratio
// should stay near 1, whatever the depth the sender tried.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/controls/bench/bench.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/grtexture.h"

namespace {

void PlaceImage(const CtlTextMl::TextState*, HGrTexture, FrameVec2, FrameVec2, FrameVec2, FrameVec2, FrameVec2,
                void* user) {
    ++*(unsigned*)user;
}

// Every character 8 units wide on one endless line.
void PlaceText(const CtlTextMl::TextState*, const FrameRect& box, FrameVec2* pen, FrameRect* bounds,
               unsigned* count, const wchar_t[], void* user) {
    ++*(unsigned*)user;
    const float x0 = box.x0 + pen->x, y1 = box.y1 + pen->y;
    *bounds = {x0, y1 - 16, x0 + 8 * (float)*count, y1};
    pen->x += 8 * (float)*count;
}

std::wstring Megabyte(const wchar_t open[], const wchar_t close[]) {
    std::wstring text;
    while (text.size() < 512 * 1024)
        text += open;
    while (text.size() < 1024 * 1024)
        text += close;
    return text;
}

// Milliseconds for one walk, the best of five.
double Milliseconds(const std::wstring& text, HGrTexture image) {
    const CtlTextMl::TextState base = {0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, -1, 0, 0, {}};
    double best = 1e30;
    for (unsigned turn = 0; turn < 5; ++turn) {
        unsigned calls = 0;
        const auto start = std::chrono::steady_clock::now();
        CtlTextMl::Markup(base, 16, {0, 0, 1e9f, 1e9f}, nullptr, text.c_str(), &image, 1, PlaceImage, PlaceText,
                          &calls);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

}  // namespace

void BenchMarkup() {
    HGrTexture image = GrTextureCreateSolid(0xFFFFFFFF);
    const std::wstring nested = Megabyte(L"<indent><c=#10zz30><x=1><a=5 color=@Nope>y</a>",
                                         L"</indent><img=0 size=(1,1)>z</c>");
    const std::wstring flat = Megabyte(L"<indent><c=#102030><u=1><a=5 color=@Quest>y</a></c></indent>",
                                       L"<img=0 size=(1,1)>z<br>");
    const double ours = Milliseconds(nested, image), peer = Milliseconds(flat, image);
    std::printf("marked-up text, milliseconds a megabyte (ours: nested past the cap; peer: flat tags)\n");
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "walk", ours, peer, ours / peer);
    HandleClose(HandleToRec(image));
}
