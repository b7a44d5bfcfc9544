// A model system for the tests, over the graphics layer's models: any file
// name makes a model whose parts are flat quads of one colour each, upright
// in the x-z plane facing the y axis; every animation step hands out a new
// reference to each part. The calls are kept for the tests to read.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/ctlmodel.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"

struct TestModelQuad {
    float x0, z0, x1, z1;
    uint32_t colour;          // ARGB
    uint32_t texFlags = 0;  // with the diffuse colour as an argument: lit by its zones' lights
};

struct TestModelCalls {
    std::vector<std::wstring> created;
    float position[3];  // of the last create
    unsigned value, flags;
    std::vector<float> animated;  // seconds
    std::vector<HGrModel> parts;  // what the last step handed out
    std::vector<std::pair<unsigned, unsigned>> played;
    unsigned destroyed;
};
inline TestModelCalls g_modelCalls;
// What the next model is made of; none makes a model without parts.
inline std::vector<TestModelQuad> g_modelQuads;
// Where each animation step puts the parts.
inline Coord3f g_modelAt;

// A quad of solid colour, both faces drawn.
inline HGrModel TestModelMakeQuad(const TestModelQuad& q) {
    const float vertices[4][5] = {
        {q.x0, 0, q.z0, 0, 0}, {q.x1, 0, q.z0, 1, 0}, {q.x0, 0, q.z1, 0, 1}, {q.x1, 0, q.z1, 1, 1}};
    static const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
    HGrTexture texture = GrTextureCreateSolid(q.colour);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &texOp, &q.texFlags, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, 0);
    HandleClose(HandleToRec(texture));
    HGrGeometry geometry = GrGeometry(geoset);
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrMaterialClose(material);
    GrGeosetClose(geoset);
    return model;
}

class TestModel : public CHandleObject {
public:
    TestModel() {
        for (const TestModelQuad& q : g_modelQuads)
            m_parts.push_back(TestModelMakeQuad(q));
    }
    ~TestModel() override {
        for (HGrModel part : m_parts)
            GrModelClose(part);
        ++g_modelCalls.destroyed;
    }
    std::vector<HGrModel> m_parts;
};

inline HModel TestModelCreate(const wchar_t fileName[], const float position[3], unsigned value, unsigned flags) {
    g_modelCalls.created.push_back(fileName);
    for (unsigned i = 0; i < 3; ++i)
        g_modelCalls.position[i] = position[i];
    g_modelCalls.value = value;
    g_modelCalls.flags = flags;
    return HandleFromRec<HModel>(HandleCreate(new TestModel, "HModel", HANDLE_KEY_MODEL, nullptr, nullptr));
}

inline TestModel* TestModelFrom(HModel model) {
    return static_cast<TestModel*>(HandleGetObject(HandleToRec(model), HANDLE_KEY_MODEL));
}

inline void TestModelAnimate(HModel model, float seconds, TArray<HGrModel>* parts, unsigned) {
    g_modelCalls.animated.push_back(seconds);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, g_modelAt);
    g_modelCalls.parts.clear();
    for (HGrModel part : TestModelFrom(model)->m_parts) {
        GrModelSetWorldTransform(part, 0);
        parts->Add(HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(part))));
        g_modelCalls.parts.push_back(*parts->Top());
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

inline void TestModelPlayDefault(HModel, unsigned a, unsigned b) {
    g_modelCalls.played.push_back({a, b});
}

inline const CtlModelSystem g_testModelSystem = {TestModelCreate, TestModelAnimate, TestModelPlayDefault};

// Installed for the life of a test, with no calls kept yet.
class TestModelSystemInstalled {
public:
    explicit TestModelSystemInstalled(std::vector<TestModelQuad> quads) {
        g_modelCalls = {};
        g_modelQuads = std::move(quads);
        g_modelAt = {0, 0, 0};
        CtlModelSetSystem(&g_testModelSystem);
    }
    ~TestModelSystemInstalled() { CtlModelSetSystem(nullptr); }
    TestModelSystemInstalled(const TestModelSystemInstalled&) = delete;
    TestModelSystemInstalled& operator=(const TestModelSystemInstalled&) = delete;
};
