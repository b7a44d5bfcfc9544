// The display controls: static text (coded and plain, colours, effect word,
// kept models), the image control's fit modes, measuring and point mapping,
// and the image-list control.
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/frame/frmimglist.h"

namespace {

std::wstring Text(const TArray<wchar_t>& text) {
    return text.Count() ? std::wstring(text.Ptr()) : L"<none>";
}

std::wstring DisplayText(FrameId id) {
    TArray<wchar_t> text;
    CtlTextGetText(id, &text);
    return Text(text);
}

std::wstring CodedText(FrameId id) {
    TArray<wchar_t> text;
    CtlTextGetCodedText(id, &text);
    return Text(text);
}

// Where each text model's first line starts.
std::vector<FrameVec2> s_origins;
HGrModel OriginKeepingTextBuilder(HGrFont, const wchar_t[], unsigned, float, const float origin[3],
                                  const FrameRect& box, uint32_t, unsigned) {
    s_origins.push_back({origin[0], origin[1]});
    return DrawTestWhiteQuad(box);
}

}  // namespace

TEST_F(ControlTest, ACodedTextShowsOnceDecodedAndDecodesAgainOnAScaleChange) {
    const FrameId id = Make(CtlTextProc, {10, 10}, {300, 30}, 0, (uintptr_t)L"greeting");
    Render();
    EXPECT_TRUE(Layer(id, FRAME_LAYER_TEXT).empty());
    EXPECT_EQ(DisplayText(id), L"") << "pending";
    EXPECT_EQ(CodedText(id), L"greeting");
    EXPECT_EQ(MeasureMsg(id, {300, 30}), (FrameVec2{0, 0}));
    const size_t changes = Count(id, FRAME_NOTIFY_SIZE_CHANGED);
    DeliverDecodes();
    EXPECT_GT(Count(id, FRAME_NOTIFY_SIZE_CHANGED), changes) << "the size changed";
    EXPECT_EQ(Params(id, CTLTEXT_NOTIFY_READY), (std::vector<uintptr_t>{0}));
    EXPECT_EQ(DisplayText(id), L"[greeting]");
    Render();
    EXPECT_FALSE(Layer(id, FRAME_LAYER_TEXT).empty());

    // The payload's flag word comes back as the request's param.
    FrameSetUiScale(0, 3);
    EXPECT_EQ(DisplayText(id), L"") << "pending again";
    EXPECT_EQ(CodedText(id), L"greeting");
    DeliverDecodes();
    EXPECT_EQ(Params(id, CTLTEXT_NOTIFY_READY), (std::vector<uintptr_t>{0, 1}));
    EXPECT_EQ(DisplayText(id), L"[greeting]");

    // A plain text is left alone by a scale change and has no coded text.
    CtlTextSetText(id, L"plain");
    FrameSetUiScale(0, 3);
    EXPECT_TRUE(g_decodes.empty());
    EXPECT_EQ(DisplayText(id), L"plain");
    EXPECT_EQ(CodedText(id), L"");
}

TEST_F(ControlTest, TheTextControlTakesNoMouseInput) {
    const FrameId id = Make(CtlTextProc, {10, 10}, {300, 30});
    EXPECT_EQ(FrameFromId(id)->m_mouse.m_flags, 0u);
}

// Colour and effect change the text only when they differ; the effect
// word reaches measuring as it reaches drawing.
TEST_F(ControlTest, TheTextControlRebuildsOnlyForANewColourOrEffect) {
    const FrameId id = Make(CtlTextProc, {10, 10}, {300, 30});
    CtlTextSetText(id, L"Colours");
    Render();
    const uint32_t red = 0xFFFF0000;
    CtlSendMsg74Arg(id, (uintptr_t)&red);
    EXPECT_TRUE(LayerInvalid(id, FRAME_LAYER_TEXT));
    uint32_t colour = 0;
    FrameSendMsg(id, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
    EXPECT_EQ(colour, red);
    Render();
    CtlSendMsg74Arg(id, (uintptr_t)&red);
    EXPECT_FALSE(LayerInvalid(id, FRAME_LAYER_TEXT)) << "the same colour again";
    CtlSendMsg75Arg(id, 0);
    EXPECT_FALSE(LayerInvalid(id, FRAME_LAYER_TEXT)) << "the same effect again";
    const unsigned effect = 0x100;
    CtlSendMsg75Arg(id, effect);
    EXPECT_TRUE(LayerInvalid(id, FRAME_LAYER_TEXT));
    EXPECT_EQ(MeasureMsg(id, {300, 30}),
              FrameMeasureText(id, L"Colours", 0, {0, 0, 300, 30}, FRAME_TEXT_STYLE_DEFAULT, nullptr, effect));
    EXPECT_DEATH(FrameSendMsg(id, CTLTEXT_MSG_GET_COLOR, nullptr, nullptr), "color");
}

// Each style bit lays the text out as its layout flag does.
TEST_F(ControlTest, TextStylesBecomeLayoutFlags) {
    const struct {
        unsigned style, flag;
    } cases[] = {
        {0, 0},
        {0x4000, FRAME_TEXT_CENTRE},
        {0x8000, FRAME_TEXT_RIGHT},
        {0x20000, FRAME_TEXT_VCENTRE},
        {0x10000, FRAME_TEXT_BOTTOM},
        {0x80000, FRAME_TEXT_ONE_LINE},
    };
    FrameTextSetModelBuilder(OriginKeepingTextBuilder);
    const wchar_t* words = L"a few words that do not fit on one line";
    for (const auto& c : cases) {
        const FrameId id = Make(CtlTextProc, {10, 10}, {120, 80}, c.style);
        CtlTextSetText(id, words);
        s_origins.clear();
        Render();
        const std::vector<FrameVec2> control = s_origins;
        s_origins.clear();
        TArray<HGrModel> models;
        FrameBuildText(id, words, c.flag, {0, 0, 120, 80}, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &models);
        for (HGrModel model : models)
            GrModelClose(model);
        EXPECT_EQ(control, s_origins) << std::hex << c.style;
        EXPECT_EQ(MeasureMsg(id, {120, 80}),
                  FrameMeasureText(id, words, c.flag, {0, 0, 120, 80}, FRAME_TEXT_STYLE_DEFAULT))
            << std::hex << c.style;
        FrameDestroy(id);
    }
    FrameTextSetModelBuilder(nullptr);
    // Empty, a one-line text is a line high; any other is nothing.
    const FrameId oneLine = Make(CtlTextProc, {10, 10}, {120, 80}, CTLTEXT_STYLE_ONE_LINE);
    EXPECT_EQ(MeasureMsg(oneLine, {120, 80}), (FrameVec2{0, FrameGetFontHeight(oneLine)}));
}

// The model kind keeps its text models and colours them without a rebuild.
TEST_F(ControlTest, TheModelKindColoursItsKeptModels) {
    const FrameId id = Make(CtlTextProc, {10, 10}, {300, 30}, CTLTEXT_STYLE_MODEL);
    CtlTextSetText(id, L"Kept");
    Render();
    const std::vector<HGrModel> models = Layer(id, FRAME_LAYER_TEXT);
    ASSERT_FALSE(models.empty());
    EXPECT_EQ(Colour(models[0]), 0xFFFFFFFFu) << "white at creation";
    const uint32_t green = 0xFF00FF00;
    FrameSendMsg(id, CTLTEXT_MSG_MODEL_COLOR, (void*)&green, nullptr);
    EXPECT_EQ(Colour(models[0]), green);
    EXPECT_FALSE(LayerInvalid(id, FRAME_LAYER_TEXT));
    // A rebuild colours the new models too.
    CtlTextSetText(id, L"Kept again");
    Render();
    const std::vector<HGrModel> rebuilt = Layer(id, FRAME_LAYER_TEXT);
    ASSERT_FALSE(rebuilt.empty());
    EXPECT_EQ(Colour(rebuilt[0]), green);

    const FrameId plain = Make(CtlTextProc, {10, 50}, {300, 30});
    EXPECT_DEATH(FrameSendMsg(plain, CTLTEXT_MSG_MODEL_COLOR, (void*)&green, nullptr),
                 "FrameTestStyles\\(hdr.frameId, CTLTEXT_STYLE_MODEL\\)");
}

namespace {

class ImageControl : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_texture = GrTextureCreateSolid(0xFF336699);
    }
    void TearDown() override {
        HandleClose(HandleToRec(m_texture));
        ControlTest::TearDown();
    }
    // An image of 200 x 100 whose texture is the whole of it.
    FrameId Image(unsigned style, FrameVec2 size = {100, 100}, FrameVec2 at = {10, 10}) {
        const CtlImgImage image = {m_texture, {0, 0}, {1, 1}, {200, 100}};
        return Make(CtlImgProc, at, size, style, (uintptr_t)&image);
    }
    static FrameVec2 Map(FrameId id, unsigned msgId, FrameVec2 p) {
        FrameVec2 out = {-1, -1};
        CtlImgMapPoint map = {p.x, p.y, &out};
        FrameSendMsg(id, msgId, &map, nullptr);
        return out;
    }
    // The quad's corners and texture coordinates: {x0, y0, x1, y1}, {u0, v0, u1, v1}.
    static std::pair<FrameRect, FrameRect> Quad(FrameId id) {
        const std::vector<HGrModel> models = Layer(id, 5);
        if (models.size() != 1)
            return {};
        const std::vector<FrameModelVertex> v = Vertices(models[0]);
        return {{v[0].x, v[0].y, v[3].x, v[3].y}, {v[0].u, v[3].v, v[3].u, v[0].v}};
    }
    HGrTexture m_texture = nullptr;
};

}  // namespace

// The natural size, shrunk to the limit with its shape kept.
TEST_F(ImageControl, MeasuresItsNaturalSizeWithinTheLimit) {
    const FrameId id = Image(0);
    const struct {
        FrameVec2 limit, size;
    } cases[] = {
        {{500, 500}, {200, 100}},
        {{100, 100}, {100, 50}},
        {{500, 40}, {80, 40}},
        {{100, 20}, {40, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasureMsg(id, c.limit), c.size) << c.limit.x << " x " << c.limit.y;
}

// 200 x 100 in a square of 100: stretched over it, letterboxed to 100 x 50
// in its middle, or filling it with the middle half (or the first half) of
// the image's width; the recorded destination is where the whole image went.
TEST_F(ImageControl, FitsByItsStyle) {
    const struct {
        unsigned style;
        FrameRect quad, uv, destination;
    } cases[] = {
        {0, {0, 0, 100, 100}, {0, 0, 1, 1}, {0, 0, 100, 100}},
        {CTL_IMG_STYLE_FIT, {0, 25, 100, 75}, {0, 0, 1, 1}, {0, 25, 100, 75}},
        {CTL_IMG_STYLE_CROP_CENTER, {0, 0, 100, 100}, {0.25f, 0, 0.75f, 1}, {-50, 0, 150, 100}},
        {CTL_IMG_STYLE_CROP_ORIGIN, {0, 0, 100, 100}, {0, 0, 0.5f, 1}, {0, 0, 200, 100}},
    };
    for (const auto& c : cases) {
        const FrameId id = Image(c.style);
        Render();
        const auto [quad, uv] = Quad(id);
        EXPECT_EQ(quad, c.quad) << std::hex << c.style;
        EXPECT_EQ(uv, c.uv) << std::hex << c.style;
        // The destination's corners: image (0, 0) is its upper left, (1, 1) its lower right.
        EXPECT_EQ(Map(id, CTL_IMG_MSG_IMAGE_TO_FRAME, {0, 0}), (FrameVec2{c.destination.x0, c.destination.y1}));
        EXPECT_EQ(Map(id, CTL_IMG_MSG_IMAGE_TO_FRAME, {1, 1}), (FrameVec2{c.destination.x1, c.destination.y0}));
        const FrameVec2 middle = Map(id, CTL_IMG_MSG_IMAGE_TO_FRAME, {0.5f, 0.5f});
        EXPECT_EQ(Map(id, CTL_IMG_MSG_FRAME_TO_IMAGE, middle), (FrameVec2{0.5f, 0.5f})) << std::hex << c.style;
        FrameDestroy(id);
    }
}

TEST_F(ImageControl, MapsToTheOriginBeforeItsFirstDrawing) {
    const FrameId id = Image(0);
    EXPECT_EQ(Map(id, CTL_IMG_MSG_FRAME_TO_IMAGE, {30, 40}), (FrameVec2{0, 0}));
    EXPECT_EQ(Map(id, CTL_IMG_MSG_IMAGE_TO_FRAME, {0.5f, 0.5f}), (FrameVec2{0, 0}));
}

// Without a texture nothing is drawn; a new image lets go of the old texture.
TEST_F(ImageControl, KeepsADuplicateOfItsTexture) {
    const FrameId id = Image(0);
    CHandleObject* object = HandleGetObject(HandleToRec(m_texture), HANDLE_KEY_GRTEXTURE);
    EXPECT_EQ(object->RefCount(), 2);
    Render();
    EXPECT_EQ(Layer(id, 5).size(), 1u);
    CtlImgSetImage(id, nullptr, {200, 100}, {0, 0}, {1, 1});
    Render();
    EXPECT_TRUE(Layer(id, 5).empty());
    EXPECT_EQ(object->RefCount(), 1) << "the test's own handle alone";
}

// Transforms of the texture reach the quad's texture slots.
TEST_F(ImageControl, GivesItsQuadTheTextureTransforms) {
    const FrameId id = Image(0);
    const CtlImgTexTransform shift = {1, {{1, 0, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0}}};
    const CtlImgTexTransforms list = {1, &shift};
    FrameSendMsg(id, CTL_IMG_MSG_SET_TRANSFORMS, (void*)&list, nullptr);
    Render();
    const std::vector<HGrModel> models = Layer(id, 5);
    ASSERT_EQ(models.size(), 1u);
    const CGrModel* model = IGrModelFromHandle(models[0]);
    ASSERT_GT(model->m_texTransform.Count(), 1u);
    EXPECT_EQ(model->m_texTransform[1].m[0][3], 0.5f);
    EXPECT_EQ(model->m_texTransform[1].m[1][3], 0.25f);
}

// No mouse input until asked for; then presses and hover go to the parent.
// The image control has no base, so a click never moves the focus.
TEST_F(ImageControl, ReportsPressesAndHoverOnceGivenMouseFlags) {
    const FrameId id = Image(CTL_STYLE_TABSTOP);
    Render();
    Click(CentreOf(id));
    EXPECT_TRUE(Codes(id).empty());
    FrameSetMouseFlags(id, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
    MoveTo({790, 590});
    Click(CentreOf(id));
    MoveTo({790, 590});
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{CTL_IMG_NOTIFY_MOUSE_OVER, CTL_IMG_NOTIFY_MOUSE_DOWN,
                                                CTL_IMG_NOTIFY_MOUSE_OVER}));
    EXPECT_EQ(Params(id, CTL_IMG_NOTIFY_MOUSE_OVER), (std::vector<uintptr_t>{1, 0}));
    EXPECT_NE(FrameGetFocus(), id);
}

namespace {

class ImageListControl : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        const FrameImageLayer argb = {GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0};
        m_list = FrameImageListCreateEmpty(argb, {16, 8});
        HGrTexture source = GrTextureCreateSolid(0xFF00FF00);
        m_index = FrameImageListAddImage(m_list, source, {0, 0}, 0);
        HandleClose(HandleToRec(source));
    }
    void TearDown() override {
        HandleClose(HandleToRec(m_list));
        ControlTest::TearDown();
    }
    HFrameImageList m_list = nullptr;
    unsigned m_index = 0;
};

}  // namespace

TEST_F(ImageListControl, ShowsOneImageOfItsList) {
    const CtlImageListImage image = {m_list, m_index};
    const FrameId id = Make(CtlImageListProc, {10, 10}, {32, 32}, 0, (uintptr_t)&image);
    EXPECT_EQ(FrameFromId(id)->m_mouse.m_flags, 0u);
    Render();
    EXPECT_EQ(Layer(id, 5).size(), 1u);
    EXPECT_EQ(MeasureMsg(id, {100, 100}), (FrameVec2{16, 8}));
    HFrameImageList list = nullptr;
    unsigned index = 0;
    CtlImageListGetImage(id, &list, &index);
    EXPECT_EQ(HandleGetObject(HandleToRec(list), 0), HandleGetObject(HandleToRec(m_list), 0));
    EXPECT_NE(list, m_list) << "a handle of the caller's own";
    HandleClose(HandleToRec(list));
    EXPECT_EQ(index, m_index);

    // Index -1 shows nothing and measures nothing.
    FrameSendMsg(id, CTL_IMAGELIST_MSG_SET_INDEX, (void*)(uintptr_t)-1, nullptr);
    EXPECT_TRUE(LayerInvalid(id, 5));
    Render();
    EXPECT_TRUE(Layer(id, 5).empty());
    EXPECT_EQ(MeasureMsg(id, {100, 100}), (FrameVec2{0, 0}));
    EXPECT_EQ(CtlImageListGetImageIndex(id), (unsigned)-1);
    CtlImageListSetImage(id, m_list, m_index);
    Render();
    EXPECT_EQ(Layer(id, 5).size(), 1u);
}

TEST_F(ImageListControl, WithoutAListSettingAnIndexAsserts) {
    const FrameId id = Make(CtlImageListProc, {10, 10}, {32, 32});
    Render();
    EXPECT_TRUE(Layer(id, 5).empty());
    EXPECT_EQ(MeasureMsg(id, {100, 100}), (FrameVec2{0, 0}));
    HFrameImageList list = m_list;
    unsigned index = 0;
    CtlImageListGetImage(id, &list, &index);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(index, (unsigned)-1);
    EXPECT_DEATH(FrameSendMsg(id, CTL_IMAGELIST_MSG_SET_INDEX, (void*)(uintptr_t)0, nullptr), "m_imageList");
}
