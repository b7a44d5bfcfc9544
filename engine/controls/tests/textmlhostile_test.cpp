// Marked-up text from other players and from servers, damaged on purpose: a
// text that uses every tag and parameter kind, cut at every length, its
// characters overwritten with the language's own punctuation and with
// characters no font has, its numbers replaced by the ends of 32 bits, and
// seeded splices of its pieces. Whatever the text, the walk ends inside it;
// the control lays it out, draws it and lists its anchors. Images by file id
// come from an archive of the test's own.
#include <string>
#include <vector>

// windows.h declares a FrameRect of its own; the frame system's is meant here.
#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect
#include "base/rtl/exe/file.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/frame/tests/textvariants.h"

namespace {

const unsigned IMAGE_FILE_ID = 77;

// A 1x1 uncompressed 32-bit picture.
const std::vector<uint8_t> PICTURE = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 0x10, 0x20, 0x30, 0xFF};

const wchar_t SEED[] =
    L"<p><b>Bold</b> <c=#32F00d>hex</c> <c=@Quest>named</c> <font=2>big</font><br>"
    L"<a=7 color=0xFF102030 hoverColor=#405060 text=quest:12>an anchor</a><brx>"
    L"<img=0 size=(32,20) artSize=(64,40) viewPos=(4,2) viewSize=(32,20) halign=right consumeV=1 textFlow=0>"
    L"<img fileId=77 size=(8,8) halign=center>beside"
    L"<indent><li>one</li><li size=(8,8)>two</li></indent><u>u</u><s>s</s>"
    L"<quote=5><b>x</b> plain\n<c=0xFF00FF00>green</c><a=4294967295><img=0 size=(6,6)></a>end";

// Cut at every length; every character overwritten with characters the
// language gives a meaning and ones it does not; every number replaced by the
// ends of bytes and words and by numbers no field holds; seeded splices.
std::vector<std::wstring> Variants() {
    const wchar_t marks[] = {L'<', L'>', L'/', L'=', L'(', L')', L',', L'#', L'@', L'$', L' ', L'\n',
                             L'0', L'9', L'x', 0x7F, 0x80, 0xFF, 0xD800, 0xFFFF};
    return MakeTextVariants(SEED, {true,
                                   std::wstring(marks, std::size(marks)),
                                   1,
                                   {L"0", L"1", L"127", L"128", L"255", L"2147483647", L"2147483648", L"4294967295",
                                    L"4294967296", L"99999999999999999999", L"0xffffffff", L"0x7fffffff",
                                    L"4261478400", L"4261478401", L"1e9"},
                                   600,
                                   8,
                                   40});
}

// The archive the file ids are looked for in, for the rest of the run (image
// files loaded from it are read again later).
bool ImageArchive() {
    static const bool s_open = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring path = std::wstring(temp) + L"qm-textml-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
        DeleteFileW(path.c_str());
        unsigned error = 0;
        HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        if (!archive)
            return false;
        FileArchiveSetDefault(archive);
        HFile file = FileOpen(nullptr, IMAGE_FILE_ID, 0, FILE_OPEN_WRITE, &error);
        const bool written = file && FileWrite(file, PICTURE.data(), (unsigned)PICTURE.size());
        if (file)
            HandleClose(HandleToRec(file));
        return written;
    }();
    return s_open;
}

struct Walked {
    const wchar_t* begin;
    const wchar_t* end;
    bool outside = false;
    uint32_t deepest = 0;
    unsigned images = 0;
};

void CheckSnippet(const CtlTextMl::TextState* state, const FrameRect&, FrameVec2* pen, FrameRect*, unsigned* count,
                  const wchar_t text[], void* user) {
    Walked* w = (Walked*)user;
    if (text < w->begin || text + *count > w->end)
        w->outside = true;
    w->deepest = std::max(w->deepest, state->indentLevel);
    pen->x += 10 * (float)*count;
}

void CountImage(const CtlTextMl::TextState*, HGrTexture image, FrameVec2, FrameVec2, FrameVec2, FrameVec2, FrameVec2,
                void* user) {
    EXPECT_TRUE(image);
    ++((Walked*)user)->images;
}

class TextMlHostile : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(ImageArchive());
        m_image = GrTextureCreateSolid(0xFFFFFFFF);
    }
    void TearDown() override {
        HandleClose(HandleToRec(m_image));
        CtlTextMlSetBulletArt(nullptr, {}, {}, {}, {});
        ControlTest::TearDown();
    }
    Walked Walk(const std::wstring& text) {
        Walked w = {text.c_str(), text.c_str() + text.size()};
        const CtlTextMl::TextState base = {0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, -1, 0, 0, {}};
        CtlTextMl::Markup(base, 16, {0, 0, 400, 300}, nullptr, text.c_str(), &m_image, 1, CountImage, CheckSnippet,
                          &w);
        return w;
    }

    HGrTexture m_image = nullptr;
};

}  // namespace

// The undamaged text lays out quietly: the variants are damage, not a text
// that was refused already.
TEST_F(TextMlHostile, TheSeedIsQuiet) {
    CtlTextMlSetBulletArt(L"bullet.tga", {16, 16}, {0, 0}, {16, 16}, {0, 3});
    CLogCapture log;
    const Walked w = Walk(SEED);
    EXPECT_FALSE(w.outside);
    EXPECT_EQ(w.images, 5u) << "two by index, one by file id, two bullets";
    EXPECT_EQ(log.Count(L"CtlTextMl::"), 0u);
}

// Every variant: the walk ends, hands over only characters of the text and
// keeps the nesting capped.
TEST_F(TextMlHostile, SeededVariantsWalkInsideTheText) {
    CtlTextMlSetBulletArt(L"bullet.tga", {16, 16}, {0, 0}, {16, 16}, {0, 3});
    for (const std::wstring& v : Variants()) {
        const Walked w = Walk(v);
        ASSERT_FALSE(w.outside) << testing::PrintToString(v);
        ASSERT_LE(w.deepest, CtlTextMl::MAX_TAG_DEPTH);
    }
}

// A share of the variants through the control: laid out into buttons and
// images, drawn, measured, with its anchors listed, and as the page of a
// scrolling view scrolled to its far end.
TEST_F(TextMlHostile, SeededVariantsThroughTheControl) {
    const FrameId shown = Make(CtlTextMlProc, {10, 300}, {400, 200}, 0, (uintptr_t)L"");
    const FrameId listed = Make(CtlTextMlProc, {10, 50}, {400, 200}, CTL_TEXTML_STYLE_LIST_ANCHORS, (uintptr_t)L"");
    const CtlViewChild page = {0, CtlTextMlProc, (uintptr_t)L""};
    const FrameId view = Make(CtlViewProc, {420, 50}, {300, 200},
                              CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, (uintptr_t)&page);
    const FrameId scrolled = CtlViewGetPage(view);
    const std::vector<std::wstring> variants = Variants();
    for (size_t i = 0; i < variants.size(); i += 11) {
        CtlTextMlSetCodedText(shown, variants[i].c_str());
        CtlTextMlSetCodedText(listed, variants[i].c_str());
        CtlTextMlSetCodedText(scrolled, variants[i].c_str());
        DeliverDecodes();
        Render();
        MeasureMsg(shown, {400, 200});
        CtlViewSetVertScroll(view, 0x7FFFFFFF);
        CtlViewSetHorzScroll(view, 0x7FFFFFFF);
        Render();
        TArray<wchar_t> text;
        CtlTextMlGetText(shown, &text);
        ASSERT_EQ(std::wstring(text.Ptr()), L"[" + variants[i] + L"]");
        CtlTextMlGetText(scrolled, &text);
        ASSERT_EQ(std::wstring(text.Ptr()), L"[" + variants[i] + L"]");
    }
}

// Images by file id: a file in the archive is placed (its pseudo path was
// written into too short a buffer, an assertion), and ids of no file, or that
// no pseudo path can name, are refused and logged.
TEST_F(TextMlHostile, ImagesByFileId) {
    const struct {
        const wchar_t* text;
        unsigned images;
        const wchar_t* logged;  // or null for none
    } cases[] = {
        {L"<img fileId=77 size=(8,8)>", 1, nullptr},
        {L"<img fileId=78 size=(8,8)>", 0, L"file ID 78 does not exist"},
        {L"<img fileId=4261478400 size=(8,8)>", 0, L"file ID 4261478400 does not exist"},
        {L"<img fileId=4261478401 size=(8,8)>", 0, L"file ID 4261478401 does not exist"},
        {L"<img fileId=0xffffffff size=(8,8)>", 0, L"file ID 4294967295 does not exist"},
        {L"<img fileId=77>", 0, L"The placement size of an image tag must be specified"},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        const Walked w = Walk(c.text);
        EXPECT_EQ(w.images, c.images) << c.text;
        EXPECT_EQ(log.Count(L"CtlTextMl::"), c.logged ? 1u : 0u) << c.text;
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged)) << c.text;
        }
    }
}
// A scrolling view of a marked-up text whose image is taller than the bar's
// whole units reach (the bar's range reached the rounding's assertion): the
// bar ends at its reach, and the page scrolled to the end stops at the ends of
// its scroll offset.
TEST_F(TextMlHostile, AViewOfAHugeImageScrollsWithinReach) {
    const struct {
        const wchar_t* text;
        bool vertical;
        int16_t scrolled;  // the page's offset at the end: up for a vertical view, left for a horizontal one
    } cases[] = {
        {L"<img fileId=77 size=(8,4000000)>x", true, 32767},
        {L"<img fileId=77 size=(8,4294967295)>x", true, 32767},
        {L"<img fileId=77 size=(4294967295,8)>x", false, -32768},
    };
    for (const auto& c : cases) {
        const CtlViewChild content = {0, CtlTextMlProc, (uintptr_t)c.text};
        const unsigned styles = c.vertical ? CTL_VIEW_STYLE_SCROLL_ON_RIGHT : CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;
        const FrameId view = Make(CtlViewProc, {10, 10}, {300, 200}, styles, (uintptr_t)&content);
        DeliverDecodes();
        Render();
        Render();
        const CtlViewScrollData data = c.vertical ? CtlViewGetVertScroll(view) : CtlViewGetHorzScroll(view);
        EXPECT_EQ(data.rangeMax, 0x1FFFFF) << c.text;
        if (c.vertical)
            CtlViewSetVertScroll(view, data.rangeMax);
        else
            CtlViewSetHorzScroll(view, data.rangeMax);
        Render();
        const FrameSize16 scroll = FrameFromId(FrameGetChild(view, CTL_VIEW_CHILD_PAGE))->m_rect.m_scroll;
        EXPECT_EQ(c.vertical ? scroll.height : scroll.width, c.scrolled) << c.text;
        FrameDestroy(view);
    }
}
