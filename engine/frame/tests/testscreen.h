// A test screen that uses every way a frame draws: layer fills, an art
// border and an art quad, an outline, an image-list image, text, a focused
// frame's caret, a fading frame and a modal dialog over its dimmer.
#pragma once

#include <cstdio>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmtext.h"

// 64 x 32 border art as an uncompressed TGA: a light frame two pixels wide
// around a dark centre, written to the working folder.
inline const wchar_t* TestScreenWriteArt() {
    static const wchar_t name[] = L"qm_frame_border.tga";
    const unsigned w = 64, h = 32;
    std::vector<uint8_t> file(18 + w * h * 4);
    file[2] = 2;  // true colour, uncompressed
    LePut16(&file[12], (uint16_t)w);
    LePut16(&file[14], (uint16_t)h);
    file[16] = 32;
    file[17] = 0x28;  // 8 alpha bits, rows from the top
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            LePut32(&file[18 + 4 * (y * w + x)], edge ? 0xFFE0C080 : 0xFF302820);
        }
    }
    FILE* out = _wfopen(name, L"wb");
    if (out) {
        fwrite(file.data(), 1, file.size(), out);
        fclose(out);
    }
    return name;
}

// Where the frames are asked to be: offsets from the parent's lower left
// corner and sizes, in root units. The dialog asks for a place, but a modal
// popup is centred on the root whatever it asks.
const FrameVec2 TEST_SCREEN_PANEL_AT = {40, 40}, TEST_SCREEN_PANEL_SIZE = {480, 320};
const FrameVec2 TEST_SCREEN_LABEL_AT = {24, 240}, TEST_SCREEN_LABEL_SIZE = {300, 24};
const FrameVec2 TEST_SCREEN_EDIT_AT = {24, 200}, TEST_SCREEN_EDIT_SIZE = {200, 24};
const FrameVec2 TEST_SCREEN_FADING_AT = {24, 40}, TEST_SCREEN_FADING_SIZE = {120, 120};
const FrameVec2 TEST_SCREEN_DIALOG_AT = {600, 300}, TEST_SCREEN_DIALOG_SIZE = {240, 160};
// Not black, so that a screen it does not cover shows.
const uint32_t TEST_SCREEN_BACKGROUND = 0x203448;

struct TestScreen {
    FrameId background, panel, label, edit, fading, dialog;
    HFrameImageList images;
    unsigned image;
};

inline int TestScreenProc(const FrameMsgHdr* hdr, void* p1, void* p2);

inline TestScreen* g_testScreen;
inline const wchar_t* g_testScreenArt;

inline void TestScreenBuild(FrameId id, const FrameMsgBuildContent& msg) {
    const TestScreen& s = *g_testScreen;
    const unsigned layers = msg.invalidLayers;
    if (id == s.background) {
        if (layers & 1u << 1) {
            HGrTexture slate = GrTextureCreateSolid(0xFF000000 | TEST_SCREEN_BACKGROUND);
            FrameAddTexture(id, msg.frame, slate, {0, 0}, {1, 1}, 1);
            HandleClose(HandleToRec(slate));
        }
    } else if (id == s.panel) {
        if (layers & 1u << 1)
            FrameAddArtBorderThirds(id, msg.frame, g_testScreenArt, {64, 32}, GR_TEXOP_BLEND_ALPHA, 0, 1);
        if (layers & 1u << 2)
            FrameAddColorRect(id, {4, 4, msg.frame.x1 - 4, msg.frame.y1 - 4}, 0xFFFFFF00, 0x0F0F0F0F, 2);
    } else if (id == s.label) {
        if (layers & 1u << 4)
            FrameAddImage(id, {0, 0, 16, 16}, s.images, s.image, 4);
        if (layers & 1u << FRAME_LAYER_TEXT)
            FrameAddText(id, L"Quillmoor frames", 0, {20, 0, msg.client.x1, msg.client.y1}, 0, 0xFFFFFFFF, nullptr,
                         FRAME_LAYER_TEXT);
    } else if (id == s.edit) {
        if (layers & 1u << FRAME_LAYER_CARET)
            FrameAddColorRect(id, {4, 2, 6, msg.client.y1 - 2}, 0xFFFFFFFF, 0xFFFFFFFF, FRAME_LAYER_CARET);
    } else if (id == s.fading) {
        if (layers & 1u << 3) {
            HGrTexture red = GrTextureCreateSolid(0xFFFF0000);
            FrameAddTexture(id, msg.frame, red, {0, 0}, {1, 1}, 3);
            HandleClose(HandleToRec(red));
        }
    } else if (id == s.dialog) {
        if (layers & 1u << 3)
            FrameAddArtFile(id, {8, 8, 72, 40}, g_testScreenArt, {64, 32}, {{0, 0}, {64, 32}, GR_TEXOP_BLEND_ALPHA, 0},
                            3);
    }
}

inline int TestScreenProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && g_testScreen)
        TestScreenBuild(hdr->frameId, *(const FrameMsgBuildContent*)p1);
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// On a started frame system; the caller keeps the record until the frames go.
inline void TestScreenCreate(TestScreen* s) {
    g_testScreen = s;
    g_testScreenArt = TestScreenWriteArt();
    const FrameImageLayer argb = {GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0};
    s->images = FrameImageListCreateEmpty(argb, {16, 16});
    const std::vector<uint32_t> blue(16 * 16, 0xFF40A0FF);
    const void* bits[] = {blue.data()};
    HGrTexture source = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {16, 16}, 1, 0);
    s->image = FrameImageListAddImage(s->images, source, {0, 0}, 0);
    HandleClose(HandleToRec(source));

    auto make = [](FrameId parent, unsigned style, FrameVec2 offset, FrameVec2 size) {
        const FrameId id = FrameCreate(parent, style, 0, TestScreenProc, 0);
        FrameSetRect(id, offset, size);
        return id;
    };
    // Behind everything, in a depth layer of its own.
    s->background = make(0, 0, {0, 0}, FrameGetRootSize());
    FrameSetDepthLayer(s->background, -1);
    s->panel = make(0, 0, TEST_SCREEN_PANEL_AT, TEST_SCREEN_PANEL_SIZE);
    s->label = make(s->panel, 0, TEST_SCREEN_LABEL_AT, TEST_SCREEN_LABEL_SIZE);
    s->edit = make(s->panel, 0, TEST_SCREEN_EDIT_AT, TEST_SCREEN_EDIT_SIZE);
    s->fading = make(s->panel, 0, TEST_SCREEN_FADING_AT, TEST_SCREEN_FADING_SIZE);
    FrameFadeOpacity(s->fading, 0, 1, 1, FRAME_FADE_FROM_SOURCE);
    FrameSetFocus(s->edit);
    s->dialog = make(0, FRAME_STYLE_POPUP | FRAME_STYLE_MODAL, TEST_SCREEN_DIALOG_AT, TEST_SCREEN_DIALOG_SIZE);
}

inline void TestScreenDestroy(TestScreen* s) {
    if (s->images)
        HandleClose(HandleToRec(s->images));
    s->images = nullptr;
    g_testScreen = nullptr;
}
