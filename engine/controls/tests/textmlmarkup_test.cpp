// The marked-up text language: tags, values, coordinates, the text state and
// the walk's placement, through callbacks that record what they are handed.
// Each character of the recording layout is 10 units wide; lines never wrap.
#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/tests/ctltest.h"

using namespace CtlTextMl;

namespace {

const float FONT = 16;
const float CHAR_WIDTH = 10;

struct Snippet {
    std::wstring text;
    TextState state;
    FrameRect box;
    FrameVec2 pen;  // as handed in
};
struct Image {
    const CHandleObject* image;  // the walk closes its reference after the call
    FrameVec2 position;
    FrameVec2 size;
    FrameVec2 viewSize;
};

struct Recording {
    std::vector<Snippet> snippets;
    std::vector<Image> images;
    FrameRect bounds = {};
};

void RecordSnippet(const TextState* state, const FrameRect& box, FrameVec2* pen, FrameRect* bounds, unsigned* count,
                   const wchar_t text[], void* user) {
    Recording* r = (Recording*)user;
    r->snippets.push_back({std::wstring(text, *count), *state, box, *pen});
    const float x0 = box.x0 + pen->x, y1 = box.y1 + pen->y;
    *bounds = {x0, y1 - FONT, x0 + CHAR_WIDTH * (float)*count, y1};
    pen->x += CHAR_WIDTH * (float)*count;
}

void RecordImage(const TextState*, HGrTexture image, FrameVec2 position, FrameVec2 size, FrameVec2, FrameVec2,
                 FrameVec2 viewSize, void* user) {
    ((Recording*)user)->images.push_back({HandleToRec(image)->object, position, size, viewSize});
}

bool SameImage(const CHandleObject* seen, HGrTexture image) {
    return seen == HandleToRec(image)->object;
}

const TextState BASE = {0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, -1, 0, 0, {}};

class Markup : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_log = LogQueueCreate(0);
        Logged();
    }
    void TearDown() override {
        LogQueueDestroy(m_log);
        CtlTextMlSetBulletArt(nullptr, {}, {}, {}, {});
        ControlTest::TearDown();
    }

    Recording Walk(const wchar_t text[], const HGrTexture* images = nullptr, unsigned imageCount = 0,
                   FrameRect rect = {0, 0, 400, 300}, bool withImages = true) {
        Recording r;
        CtlTextMl::Markup(BASE, FONT, rect, &r.bounds, text, images, imageCount, withImages ? RecordImage : nullptr,
                          RecordSnippet, &r);
        return r;
    }
    // The lines logged since the last call.
    std::vector<std::wstring> Logged() {
        std::vector<std::wstring> lines;
        int severity;
        while (const wchar_t* line = LogQueueGet(m_log, &severity))
            if (!wcsncmp(line, L"CtlTextMl::", 11))
                lines.push_back(line);
        return lines;
    }
    bool LoggedWith(const std::wstring& part) {
        for (const std::wstring& line : Logged())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    LogQueue* m_log = nullptr;
};

}  // namespace

// Breaks move down by the font height (one and a half for <brx>, two for
// <p>), not the line height; tag names ignore case; <bold> is the bold tag
// with a parameter named "old", which is logged.
TEST_F(Markup, BreaksAndTagNames) {
    const struct {
        const wchar_t* text;
        float drop;
    } cases[] = {{L"a<br>b", FONT}, {L"a<BR>b", FONT}, {L"a<brx>b", 24}, {L"a<p>b", 2 * FONT}};
    for (const auto& c : cases) {
        const Recording r = Walk(c.text);
        ASSERT_EQ(r.snippets.size(), 2u) << c.text;
        EXPECT_EQ(r.snippets[0].box.y1 - r.snippets[1].box.y1, c.drop) << c.text;
        EXPECT_EQ(r.snippets[1].pen.x, 0) << c.text;
    }
    const Recording bold = Walk(L"<bold>x");
    ASSERT_EQ(bold.snippets.size(), 1u);
    EXPECT_EQ(bold.snippets[0].state.effectFlags, 0x1u);
    EXPECT_TRUE(LoggedWith(L"Invalid parameter name detected. Context: \"old>"));
}

TEST_F(Markup, TextColours) {
    const struct {
        const wchar_t* text;
        uint32_t colour;
        const wchar_t* logged;
    } cases[] = {
        {L"<c=@ItemRare>x</c>", 0xFFFFD24F, nullptr},
        {L"<c=#32F00d>x", 0xFF32F00D, nullptr},
        {L"<c>x", 0xFFFFFFFF, nullptr},
        {L"<c=@Nothing>x", 0xFFFFFFFF, L"Invalid unsigned integer detected"},
        {L"<c=#12345>x", 0xFFFFFFFF, L"A non-hex character"},
        {L"<c=0xFF00FF00>x", 0xFF00FF00, nullptr},
        {L"<c=$NoSuchStyle>x", 0xFFFFFFFF, L"Invalid unsigned integer detected"},
    };
    for (const auto& c : cases) {
        const Recording r = Walk(c.text);
        ASSERT_EQ(r.snippets.size(), 1u) << c.text;
        EXPECT_EQ(r.snippets[0].state.textColor, c.colour) << c.text;
        EXPECT_EQ(r.snippets[0].text, L"x");
        if (c.logged)
            EXPECT_TRUE(LoggedWith(c.logged)) << c.text;
        else
            EXPECT_TRUE(Logged().empty()) << c.text;
    }
    EXPECT_EQ(Walk(L"<c=#ff8000>x</c>y").snippets[1].state.textColor, 0u) << "closed: the style's colour";
}

TEST_F(Markup, AnchorsAndTheirHoverColours) {
    const struct {
        const wchar_t* text;
        int32_t id;
        uint32_t colour, hover;
    } cases[] = {
        {L"<a=4 color=#F0F0F0>x", 4, 0xFFF0F0F0, 0xFFFFFFFF},
        {L"<a color=#102030>x", -1, 0xFF102030, 0xFF2E3E4E},
        {L"<a=2 color=#102030 hoverColor=#0000ff>x", 2, 0xFF102030, 0xFF0000FF},
        {L"<a=3>x", 3, BASE.anchorColor, BASE.anchorHoverColor},
    };
    for (const auto& c : cases) {
        const Recording r = Walk(c.text);
        ASSERT_EQ(r.snippets.size(), 1u) << c.text;
        const TextState& s = r.snippets[0].state;
        EXPECT_EQ(s.anchorActive, 1u);
        EXPECT_EQ(s.anchorId, c.id) << c.text;
        EXPECT_EQ(s.anchorColor, c.colour) << c.text;
        EXPECT_EQ(s.anchorHoverColor, c.hover) << c.text;
    }
    const Recording text = Walk(L"<a=1 text=guild:Moor Wardens>x</a>y");
    EXPECT_STREQ(text.snippets[0].state.anchorText, L"guild:Moor Wardens");
    EXPECT_EQ(text.snippets[1].state.anchorActive, 0u);
    // The unnamed parameter twice: a warning, then the second value read as a name; the id stays 1.
    const Recording twice = Walk(L"<a=1 =2>x");
    EXPECT_EQ(twice.snippets[0].state.anchorId, 1);
    const std::vector<std::wstring> lines = Logged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(L"Redundant tag parameter found and ignored"), std::wstring::npos);
    EXPECT_NE(lines[1].find(L"Invalid parameter name detected. Context: \"2>"), std::wstring::npos);
}

// A closing tag removes the topmost entry of its kind, even beneath another.
TEST_F(Markup, ClosingTagsRemoveTheirOwnEntry) {
    const Recording r = Walk(L"<b><c=#FF0000>x</b>y</c>z<u><s>w</u>v");
    ASSERT_EQ(r.snippets.size(), 5u);
    EXPECT_EQ(r.snippets[0].state.effectFlags, 0x1u);
    EXPECT_EQ(r.snippets[0].state.textColor, 0xFFFF0000u);
    EXPECT_EQ(r.snippets[1].state.effectFlags, 0u);
    EXPECT_EQ(r.snippets[1].state.textColor, 0xFFFF0000u);
    EXPECT_EQ(r.snippets[2].state.textColor, 0u);
    EXPECT_EQ(r.snippets[3].state.effectFlags, 0x180u);
    EXPECT_EQ(r.snippets[4].state.effectFlags, 0x80u);
    EXPECT_EQ(Walk(L"</b></c>x").snippets[0].state.effectFlags, 0u) << "closing what is not open";
}

TEST_F(Markup, QuotedText) {
    const Recording r = Walk(L"<quote=3><b>x");
    ASSERT_EQ(r.snippets.size(), 2u);
    EXPECT_EQ(r.snippets[0].text, L"<b>");
    EXPECT_EQ(r.snippets[1].text, L"x");
    EXPECT_EQ(r.snippets[1].state.effectFlags, 0u);
    const Recording all = Walk(L"a<quote><b>x</b>");
    ASSERT_EQ(all.snippets.size(), 2u);
    EXPECT_EQ(all.snippets[1].text, L"<b>x</b>");
}

TEST_F(Markup, Coordinates) {
    float xy[2];
    const wchar_t same[] = L"(32,32)", spaced[] = L"( 32 , 32 )>";
    EXPECT_EQ(ConvertParamCoordinateFloat(same, 2, xy), same + 7);
    EXPECT_EQ(xy[0], 32);
    EXPECT_EQ(xy[1], 32);
    EXPECT_EQ(ConvertParamCoordinateFloat(spaced, 2, xy), spaced + 11);
    EXPECT_EQ(xy[1], 32);
    EXPECT_TRUE(Logged().empty());
    const wchar_t open[] = L"(8, 9>";
    EXPECT_EQ(ConvertParamCoordinateFloat(open, 2, xy), open + 5) << "the tag's end is left for the series";

    EXPECT_EQ(ConvertParamCoordinateFloat(L"(32,)", 2, xy), nullptr);
    EXPECT_EQ(xy[0], 32);
    EXPECT_EQ(xy[1], 0);
    EXPECT_TRUE(LoggedWith(L"2 dimensions were expected, but only 1 dimension(s) could be parsed out"));
    EXPECT_EQ(ConvertParamCoordinateFloat(L"(32)", 2, xy), nullptr);
    EXPECT_TRUE(LoggedWith(L"A dimension delimeter was expected"));
    EXPECT_EQ(ConvertParamCoordinateFloat(L"32,32", 2, xy), nullptr);
    EXPECT_TRUE(LoggedWith(L"Coordinates must begin with a left parenthesis"));
    EXPECT_EQ(ConvertParamCoordinateFloat(L"(1,2,3)", 2, xy), nullptr);
    EXPECT_TRUE(LoggedWith(L"the coordinate's end was not found after 2 dimensions"));
}

TEST_F(Markup, UnsignedValues) {
    uint32_t v = 0;
    const wchar_t thousand[] = L"1,000";
    EXPECT_EQ(ConvertParamUnsigned(thousand, &v, true), thousand + 1);
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(LoggedWith(L"An unexpected digit separator"));
    EXPECT_EQ(ConvertParamUnsigned(thousand, &v, false), thousand + 1);
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(*ConvertParamUnsigned(L"0x1fz", &v, true), L'z');
    EXPECT_EQ(v, 0x1Fu);
    EXPECT_EQ(*ConvertParamUnsigned(L"0x123456789", &v, true), L'9') << "at most 8 digits";
    EXPECT_EQ(v, 0x12345678u);
    EXPECT_EQ(*ConvertParamUnsigned(L"@Quest>", &v, true), L'>');
    EXPECT_EQ(v, 0xFF00FF00u);
    EXPECT_EQ(ConvertParamUnsigned(L"-1", &v, true), nullptr);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // The separator in a tag: a value of 1, and the rest read as a parameter name.
    const Recording r = Walk(L"<a=1,000>x");
    EXPECT_EQ(r.snippets[0].state.anchorId, 1);
    EXPECT_TRUE(LoggedWith(L"Invalid parameter name detected. Context: \",000>"));
}

TEST_F(Markup, ImageTags) {
    HGrTexture images[2] = {GrTextureCreateSolid(0xFF0000FF), GrTextureCreateSolid(0xFF00FF00)};
    const Recording r = Walk(L"<img=1 size=(32,20)>x", images, 2);
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_TRUE(SameImage(r.images[0].image, images[1]));
    EXPECT_EQ(r.images[0].position, (FrameVec2{0, 280}));
    EXPECT_EQ(r.images[0].viewSize, (FrameVec2{32, 20}));
    ASSERT_EQ(r.snippets.size(), 1u);
    EXPECT_EQ(r.snippets[0].box.x0, 32) << "left-aligned: the text flows beside it";

    EXPECT_TRUE(Walk(L"<img=3 size=(8,8)>x", images, 2).images.empty());
    EXPECT_TRUE(LoggedWith(L"The image index of an image tag is 3, but only 2 image filenames have been specified "
                           L"(max image index = 1)"));
    const Recording both = Walk(L"<img=0 fileId=77 size=(8,8)>", images, 2);
    ASSERT_EQ(both.images.size(), 1u);
    EXPECT_TRUE(SameImage(both.images[0].image, images[0]));
    EXPECT_TRUE(LoggedWith(L"specify both an image index and a file ID"));
    const struct {
        const wchar_t* text;
        const wchar_t* logged;
    } refused[] = {
        {L"<img=0>", L"The placement size of an image tag must be specified"},
        {L"<img size=(8,8)>", L"Either the image index or file ID"},
        {L"<img fileId=0 size=(8,8)>", L"file ID 0 does not exist"},
        {L"<img=0 size=(8,0)>", L"greater than zero"},
        {L"<img=0 size=(8,8) artSize=(0,4)>", L"greater than zero"},
        {L"<img=4294967295 size=(8,8)>", L"is 4294967295"},
    };
    for (const auto& c : refused) {
        const Recording bad = Walk(c.text, images, 2);
        EXPECT_TRUE(bad.images.empty()) << c.text;
        EXPECT_TRUE(LoggedWith(c.logged)) << c.text;
    }
    EXPECT_TRUE(Walk(L"<img=0 size=(8,8)>", images, 2, {0, 0, 400, 300}, false).images.empty())
        << "without an image callback images are left out";
    // Centred: the text goes on below the image.
    const Recording centred = Walk(L"<img=0 size=(40,40) halign=center>x", images, 2);
    EXPECT_EQ(centred.images[0].position, (FrameVec2{180, 260}));
    EXPECT_EQ(centred.snippets[0].box.y1, 260);
    for (HGrTexture t : images)
        HandleClose(HandleToRec(t));
}

// A run ending in a line feed: the covered rectangle reaches one line
// height lower and the next run starts at the left one line height lower.
TEST_F(Markup, LineFeedsAndListItems) {
    const Recording r = Walk(L"ab\n<b>cd");
    ASSERT_EQ(r.snippets.size(), 2u);
    EXPECT_EQ(r.snippets[0].box.y1 - r.snippets[1].box.y1, FONT + 2);
    EXPECT_EQ(r.snippets[1].pen.x, 0);
    EXPECT_EQ(r.bounds.y0, 300 - FONT - (FONT + 2));

    CtlTextMlSetBulletArt(L"bullet.tga", {16, 16}, {0, 0}, {16, 16}, {0, 3});
    const Recording list = Walk(L"x<li>item</li>");
    ASSERT_EQ(list.images.size(), 1u);
    EXPECT_EQ(list.images[0].size, (FrameVec2{16, 16}));
    // The bullet ends half a font height left of the new indent, its top at the line's top, moved by the offset.
    EXPECT_EQ(list.images[0].position, (FrameVec2{3 * FONT - 16 - FONT / 2, 300 - FONT - 16 + 3}));
    EXPECT_EQ(list.snippets[1].box.x0, 3 * FONT);
    EXPECT_EQ(list.snippets[1].state.indentLevel, 1u);
    EXPECT_EQ(Walk(L"<li size=(8,8)>item").images[0].size, (FrameVec2{8, 8}));
}

// Text from servers and players: whatever it holds, the walk logs, skips and
// ends inside the text.
TEST_F(Markup, BadInputIsLoggedAndSkipped) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> shown;
    } cases[] = {
        {L"a<unknown tag>b", {L"a", L"b"}},
        {L"a<b", {L"a"}},
        {L"a<", {L"a"}},
        {L"<c=#12", {}},
        {L"<c=@NoSuchColourAtAllIsHereAndThisNameIsLongerThanSeventyNineCharactersSoItIsCutThereAndFails>x", {L"x"}},
        {L"<img size=(", {}},
        {L"<a text=", {}},
        {L"<b><b><b>x", {L"x"}},
        {L"<font=4294967295>x", {L"x"}},
    };
    for (const auto& c : cases) {
        const Recording r = Walk(c.text);
        std::vector<std::wstring> shown;
        for (const Snippet& s : r.snippets)
            shown.push_back(s.text);
        EXPECT_EQ(shown, c.shown) << c.text;
    }
    // A text parameter past 127 characters is cut and logged.
    const std::wstring longText = L"<a=1 text=" + std::wstring(300, L'q') + L">x";
    const Recording cut = Walk(longText.c_str());
    ASSERT_EQ(cut.snippets.size(), 1u);
    EXPECT_EQ(std::wstring(cut.snippets[0].state.anchorText), std::wstring(127, L'q'));
    EXPECT_EQ(cut.snippets[0].state.anchorId, 1);
    EXPECT_TRUE(LoggedWith(L"Invalid text param"));
    // Nested too deep: the tags past the limit are left out, and their closing
    // tags take the open ones from the top.
    std::wstring deep;
    for (int i = 0; i < 100; ++i)
        deep += L"<indent>";
    deep += L"x";
    const Recording nested = Walk(deep.c_str(), nullptr, 0, {0, 0, 100000, 300});
    ASSERT_EQ(nested.snippets.size(), 1u);
    EXPECT_EQ(nested.snippets[0].state.indentLevel, 64u);
    EXPECT_TRUE(LoggedWith(L"Tags are nested too deep"));
    // A context is the text up to the end of the tag, however long the rest.
    Walk((L"<zz>" + std::wstring(5000, L'y')).c_str());
    const std::vector<std::wstring> lines = Logged();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<zz>");
}

// A megabyte of tags from a hostile sender: opening tags nested far past the
// cap among unknown tags and bad values, then closed from deep down around
// images and text. The walk keeps at most MAX_TAG_DEPTH open tags (half of
// them indents here, each an indent level of the state the text is handed),
// so every tag costs at most that much, and it hands each run of text over
// once: the work grows with the text, not with its square.
TEST_F(Markup, AMegabyteOfNestedTagsKeepsTheNestingCapped) {
    std::wstring text;
    unsigned runs = 0;
    for (; text.size() < 512 * 1024; ++runs)
        text += L"<indent><c=#10zz30><x=1><a=5 color=@Nope>y</a>";
    for (; text.size() < 1024 * 1024; ++runs)
        text += L"</indent><img=0 size=(1,1)>z</c>";
    HGrTexture image = GrTextureCreateSolid(0xFFFFFFFF);
    const Recording r = Walk(text.c_str(), &image, 1, {0, 0, 1e9f, 1e9f});
    uint32_t deepest = 0;
    for (const Snippet& s : r.snippets)
        deepest = std::max(deepest, s.state.indentLevel);
    EXPECT_EQ(deepest, MAX_TAG_DEPTH / 2);
    EXPECT_EQ(r.snippets.size(), runs);
    EXPECT_EQ(r.snippets.back().state.indentLevel, 0u) << "closed as far as it was opened";
    EXPECT_GT(r.images.size(), 0u);
    HandleClose(HandleToRec(image));
}

// Images that text flows beside are kept up to a cap: a megabyte of images
// with no text to pass them places that many and refuses the rest.
TEST_F(Markup, AMegabyteOfImagesKeepsTheFloatsCapped) {
    std::wstring text;
    while (text.size() < 1024 * 1024)
        text += L"<img=0 size=(1,1)>";
    HGrTexture image = GrTextureCreateSolid(0xFFFFFFFF);
    const Recording r = Walk(text.c_str(), &image, 1, {0, 0, 1e9f, 1e9f});
    EXPECT_EQ(r.images.size(), MAX_IMAGE_FLOATS);
    EXPECT_TRUE(r.snippets.empty());
    HandleClose(HandleToRec(image));
}
