// Shared by the model and render tests: a device on the recorder, a camera
// looking down +z from the origin (far plane at 100), triangles, dynasets
// and materials that close themselves.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grmodeltest.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/tests/grmattest.h"
#include "engine/gr/tests/grrecorder.h"

// Whatever the helpers create is remembered in the member lists and closed in TearDown, so a test
// closes just what it made by other means.
class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        m_device = DeviceIndex(m_dev);
        GrTransformTestReset();
        // View and projection have to be set before a test calls Model(), which ends by taking the
        // camera for the new model.
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-10, -10, 10, 10}, 100);
        for (HGrTexture& t : m_tex)
            t = MakeTexture();
        IGrModelTestResetBadTransforms();
    }
    void TearDown() override {
        GrDeviceFlush(m_dev);  // ends the pass: nothing stays queued
        // Models go first, while the device and the materials and geometry they were built from
        // still exist. Materials are closed before the textures they were created with.
        for (HGrModel m : m_models)
            GrModelClose(m);
        GrDeviceClose(m_dev);
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrGeometry g : m_geometry)
            HandleClose(HandleToRec(g));
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
        GrTransformTestReset();
        Recorder::Reset();
    }

    // A triangle about (x, 0, z), optionally in a transform group of its own.
    HGrGeometry Triangle(float z, float x = 0) {
        // The corners are (x - 1, -1), (x - 1, 1) and (x + 1, -1), all at depth z, so z alone
        // decides the triangle's place in a depth order.
        const float p[] = {x - 1, -1, z, x - 1, 1, z, x + 1, -1, z};
        const uint16_t indices[] = {0, 1, 2};
        return Keep(GrGeometry(GrGeosetCreate(3, GR_FVF_POSITION, p, 3, indices, 0)));
    }
    // Two triangles at z 10 and 30: group 0 uses transforms {0, 1}, group 1 transform {1}.
    HGrGeometry Grouped() {
        struct Vertex {
            float p[3];
            uint32_t group;
        };
        const Vertex v[] = {{{-1, -1, 10}, 0}, {{-1, 2, 10}, 0}, {{2, -1, 10}, 0},
                            {{-1, -1, 30}, 1}, {{-1, 2, 30}, 1}, {{2, -1, 30}, 1}};
        const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
        // The counts cut the flat transform list into runs: the first two entries, {0, 1}, belong
        // to group 0 and the next one, {1}, to group 1. The counts must add up to the list's
        // length of 3.
        const uint32_t counts[] = {2, 1};
        const uint32_t transforms[] = {0, 1, 1};
        return Keep(GrGeometry(GrGeosetCreateGrouped(6, GR_FVF_POSITION | GR_FVF_GROUP, v, 6, indices,
                                                     GrGeosetGroups{2, counts, 3, transforms}, 0)));
    }
    HGrGeometry Dynaset(uint32_t fvf = GR_FVF_POSITION) {
        HGrDynaset d = GrDynasetCreate(fvf, 0);
        float* p = (float*)GrDynasetLockVertices(d, 3);
        // The vertex size in floats is the stride, so the same code serves formats with more than
        // a position. Components other than the position stay zero, a normal included.
        const unsigned floats = GrFvfGetVertexSize(fvf) / 4;
        for (unsigned i = 0; i < 3 * floats; ++i)
            p[i] = 0;
        // The corners become (0, 0, 20), (1, 0, 20) and (0, 1, 20), which are the bounds handed
        // over on unlocking. They have to be changed together.
        p[2] = p[floats + 2] = p[2 * floats + 2] = 20;
        p[floats] = p[2 * floats + 1] = 1;
        GrDynasetUnlockVertices(d, {0, 0, 20}, {1, 1, 20});
        return Keep(GrGeometry(d));
    }
    // Layer operation 0 is opaque, 7 (blend by alpha) translucent; lit
    // materials take the diffuse colour as an argument.
    HGrMaterial Material(unsigned sortOrder, int op = 0, bool lit = false, unsigned texture = 0,
                         uint32_t materialFlags = 0) {
        const uint32_t flags = lit ? GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE : 0;
        const int ops[] = {op};
        // The texture argument picks one of the four fixture textures and must be below 4.
        // Materials that differ in nothing but the texture get different material keys, which the
        // render tests use to force separate material records.
        m_materials.push_back(
            GrMaterialCreate(1, &m_tex[texture], ops, &flags, nullptr, nullptr, materialFlags, sortOrder));
        EXPECT_TRUE(m_materials.back());
        return m_materials.back();
    }
    // The submodel count comes from the geometry list alone, so there must be at least as many
    // materials.
    HGrModel Model(std::vector<HGrGeometry> geometry, std::vector<HGrMaterial> materials) {
        m_models.push_back(GrModelCreate((unsigned)geometry.size(), geometry.data(), materials.data(), nullptr,
                                         nullptr));
        EXPECT_TRUE(m_models.back());
        // Each transform of the model is set to the identity, so the z given to a triangle is also
        // its distance along the view axis.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        for (unsigned i = 0; i < IGrCombinerGetTransformCount(Ptr(m_models.back())->m_combiner); ++i)
            GrModelSetWorldTransform(m_models.back(), i);
        GrModelSetCamera(m_models.back());
        return m_models.back();
    }
    // Returns its argument so that creation can be wrapped in one expression. A failed creation is
    // reported here, close to its cause.
    HGrGeometry Keep(HGrGeometry g) {
        EXPECT_TRUE(g);
        m_geometry.push_back(g);
        return g;
    }
    static CGrModel* Ptr(HGrModel model) { return IGrModelFromHandle(model); }
    static CGrIdObject* Object(HGrGeometry g) {
        return (CGrIdObject*)HandleGetObject(HandleToRec(g), HANDLE_KEY_GRGEOMETRY);
    }
    // Drops a model this fixture would close.
    void Forget(HGrModel model) {
        // For a test that closes a model itself; if the handle stayed in the list, TearDown would
        // close it a second time.
        for (HGrModel& m : m_models)
            if (m == model)
                m = nullptr;
        std::erase(m_models, nullptr);
    }

    HGrDevice m_dev = nullptr;
    int m_device = 0;
    HGrTexture m_tex[4] = {};
    std::vector<HGrMaterial> m_materials;
    std::vector<HGrGeometry> m_geometry;
    std::vector<HGrModel> m_models;
};
