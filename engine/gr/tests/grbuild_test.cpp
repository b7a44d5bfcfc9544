// Geometry builders: vertex and index layouts against the tables they were
// built from, retyped here corner by corner; and the vertex writers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grvwrite.h"
#include "engine/gr/tests/grmodeltest.h"

namespace {

// Mirrors the builders' vertex: position, normal and one texture coordinate pair, eight floats or
// 32 bytes without padding. Raw vertex memory is cast to this type and ExpectVertex walks it as an
// array, so the order and type of the members must not change.
struct V {
    float x, y, z, nx, ny, nz, u, v;
};

// Owns a geoset handle for the length of a test and closes it on leaving scope, even when an
// ASSERT returns early. A null handle is skipped on closing, but the accessors need a real one,
// and references they return must not outlive this object.
struct Built {
    HGrGeoset handle;
    explicit Built(HGrGeoset h) : handle(h) {}
    ~Built() {
        if (handle)
            GrGeosetClose(handle);
    }
    const GrGeosetData& Data() const { return *IGrGeosetFromHandle(handle)->m_data; }
    unsigned VertexCount() const { return Data().m_vertexCount; }
    // The index steps by 32 bytes, which is right only for geosets with exactly one texture
    // coordinate pair.
    const V& Vertex(unsigned i) const { return ((const V*)Data().m_vertices.Ptr())[i]; }
    std::vector<uint16_t> Indices() const {
        return std::vector<uint16_t>(Data().m_indices.Ptr(), Data().m_indices.Ptr() + Data().m_indices.Count());
    }
};

// Compares the eight components one by one, so a failure names the vertex and the component. The
// tolerance is absolute: from 16 to 32 neighbouring floats are about 1.9e-6 apart, so there the
// expected value has to match exactly.
void ExpectVertex(const V& got, const V& want, unsigned i) {
    const float* g = &got.x;
    const float* w = &want.x;
    for (unsigned c = 0; c < 8; ++c)
        EXPECT_NEAR(g[c], w[c], 1e-6f) << "vertex " << i << " component " << c;
}

TEST(GrBuild, BoxFollowsItsTable) {
    // The six bounds all differ, so a swapped axis or corner shows up. The cap centres are the
    // midpoints: (-1 + 5) / 2 = 2 and (2 + 4) / 2 = 3.
    const float x0 = -1, y0 = 2, z0 = 3, x1 = 5, y1 = 4, z1 = 7, cx = 2, cy = 3;
    Built box(GrBuildBoxGeoset({x0, y0, z0}, {x1, y1, z1}));
    EXPECT_EQ(box.Data().m_fvf, 0x105u);
    EXPECT_EQ(box.Data().m_vertexSize, 32u);
    // Two caps of a centre and four corners, then four sides of four corners: 10 + 16 = 26. Faces
    // share no vertices, since a corner needs another normal on each face. Along the sides u grows
    // by 0.25 per face, so the edge at x0, y0 appears with u 0 on the first side and u 1 on the
    // last.
    const V want[26] = {
        {cx, cy, z0, 0, 0, -1, 0, 0},        {x0, y0, z0, 0, 0, -1, 0, 0.25f},   {x1, y0, z0, 0, 0, -1, 0.25f, 0.25f},
        {x1, y1, z0, 0, 0, -1, 0.5f, 0.25f}, {x0, y1, z0, 0, 0, -1, 0.75f, 0.25f}, {cx, cy, z1, 0, 0, 1, 0, 1},
        {x0, y0, z1, 0, 0, 1, 0, 0.75f},     {x1, y0, z1, 0, 0, 1, 0.25f, 0.75f}, {x1, y1, z1, 0, 0, 1, 0.5f, 0.75f},
        {x0, y1, z1, 0, 0, 1, 0.75f, 0.75f}, {x0, y0, z0, 0, -1, 0, 0, 0.25f},   {x1, y0, z0, 0, -1, 0, 0.25f, 0.25f},
        {x0, y0, z1, 0, -1, 0, 0, 0.75f},    {x1, y0, z1, 0, -1, 0, 0.25f, 0.75f}, {x1, y0, z0, 1, 0, 0, 0.25f, 0.25f},
        {x1, y1, z0, 1, 0, 0, 0.5f, 0.25f},  {x1, y0, z1, 1, 0, 0, 0.25f, 0.75f}, {x1, y1, z1, 1, 0, 0, 0.5f, 0.75f},
        {x1, y1, z0, 0, 1, 0, 0.5f, 0.25f},  {x0, y1, z0, 0, 1, 0, 0.75f, 0.25f}, {x1, y1, z1, 0, 1, 0, 0.5f, 0.75f},
        {x0, y1, z1, 0, 1, 0, 0.75f, 0.75f}, {x0, y1, z0, -1, 0, 0, 0.75f, 0.25f}, {x0, y0, z0, -1, 0, 0, 1, 0.25f},
        {x0, y1, z1, -1, 0, 0, 0.75f, 0.75f}, {x0, y0, z1, -1, 0, 0, 1, 0.75f},
    };
    ASSERT_EQ(box.VertexCount(), 26u);
    for (unsigned i = 0; i < 26; ++i)
        ExpectVertex(box.Vertex(i), want[i], i);
    // Each cap is a fan of four triangles and each side has two, so 24 + 24 = 48 indices. The caps
    // run in opposite directions: in every triangle the cross product of the edges from its first
    // corner to the second and third points along the face normal.
    const std::vector<uint16_t> indices = {0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,  5,  6,  7,  5,
                                           7,  8,  5,  8,  9,  5,  9,  6,  10, 11, 12, 12, 11, 13, 14, 15,
                                           16, 16, 15, 17, 18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25};
    EXPECT_EQ(box.Indices(), indices);
}

// Equal corners pass the order checks, which allow equality. The box then keeps its full vertex
// and index counts, with all positions in one place.
TEST(GrBuild, BoxOfOnePointIsStillAGeoset) {
    Built box(GrBuildBoxGeoset({1, 1, 1}, {1, 1, 1}));
    ASSERT_EQ(box.VertexCount(), 26u);
    EXPECT_EQ(box.Indices().size(), 48u);
    for (unsigned i = 0; i < 26; ++i) {
        EXPECT_EQ(box.Vertex(i).x, 1);
        EXPECT_EQ(box.Vertex(i).z, 1);
    }
}

// Each call breaks the order on one axis only, so the pattern shows which check stopped it. The
// calls run in child processes.
TEST(GrBuild, BoxCornersOutOfOrderAreFatal) {
    EXPECT_DEATH(GrBuildBoxGeoset({1, 0, 0}, {0, 1, 1}), "maxPoint.x >= minPoint.x");
    EXPECT_DEATH(GrBuildBoxGeoset({0, 0, 2}, {1, 1, 1}), "maxPoint.z >= minPoint.z");
}

TEST(GrBuild, CylinderOfThreeSides) {
    const float r = 2, z0 = 1, z1 = 5;
    Built cyl(GrBuildCylinderGeoset(10, 20, r, z0, z1, 3));
    // Each cap has a centre and 3 + 1 rim vertices, and the side has 3 + 1 pairs: 2 * 5 + 8 = 18.
    // The indices are 9 for each cap and 6 for each of the three sides, 36 in all.
    ASSERT_EQ(cyl.VertexCount(), 18u);
    const std::vector<uint16_t> indices = cyl.Indices();
    ASSERT_EQ(indices.size(), 36u);
    // Half height 2 over radius 2: the side subtends a quarter turn from the axis.
    const float p = 0.25f, q = 0.75f;
    ExpectVertex(cyl.Vertex(0), {10, 20, z1, 0, 0, 1, 0.5f, 1}, 0);
    ExpectVertex(cyl.Vertex(5), {10, 20, z0, 0, 0, -1, 0.5f, 0}, 5);
    // One step more than there are sides: the last rim vertex repeats the first with u = 1, so the
    // texture does not run backwards across the closing side. Top rim vertices start at 1, bottom
    // ones at 6, and side pairs at 10 with the top vertex first.
    for (unsigned i = 0; i <= 3; ++i) {
        // The closing angle is set to 0 instead of a full turn, whose sine in floats is not
        // exactly 0. The exact comparison of the seam positions below depends on this.
        const float a = i == 3 ? 0 : (float)i * (6.2831855f / 3), c = cosf(a), s = sinf(a), u = i / 3.0f;
        ExpectVertex(cyl.Vertex(1 + i), {10 + r * c, 20 + r * s, z1, 0, 0, 1, u, q}, 1 + i);
        ExpectVertex(cyl.Vertex(6 + i), {10 + r * c, 20 + r * s, z0, 0, 0, -1, u, p}, 6 + i);
        ExpectVertex(cyl.Vertex(10 + 2 * i), {10 + r * c, 20 + r * s, z1, c, s, 0, u, q}, 10 + 2 * i);
        ExpectVertex(cyl.Vertex(11 + 2 * i), {10 + r * c, 20 + r * s, z0, c, s, 0, u, p}, 11 + 2 * i);
    }
    // The seam: the same place, u 0 and 1.
    EXPECT_EQ(cyl.Vertex(10).x, cyl.Vertex(16).x);
    EXPECT_EQ(cyl.Vertex(10).y, cyl.Vertex(16).y);
    EXPECT_EQ(cyl.Vertex(10).u, 0);
    EXPECT_EQ(cyl.Vertex(16).u, 1);
    // The bottom fan names its rim vertices in reverse order to the top one, so that both caps
    // face outwards. Side triangles alternate between the two rims and end on the repeated pair
    // 16, 17.
    const std::vector<uint16_t> want = {0,  1,  2,  0,  2,  3,  0,  3,  4,      // top fan
                                        5,  7,  6,  5,  8,  7,  5,  9,  8,      // bottom fan
                                        10, 11, 12, 12, 11, 13, 12, 13, 14,     // sides
                                        14, 13, 15, 14, 15, 16, 16, 15, 17};
    EXPECT_EQ(indices, want);
}

// Swapping the two heights moves positions only. The vertex at index 0 still belongs to the second
// height, now 0, and keeps its normal of +1. Eight sides give 2 * (1 + 9) + 2 * 9 = 38 vertices
// and 48 + 48 = 96 indices.
TEST(GrBuild, CylinderUpsideDownKeepsCapNormalsAndTextureRange) {
    Built up(GrBuildCylinderGeoset(0, 0, 1, 0, 3, 8)), down(GrBuildCylinderGeoset(0, 0, 1, 3, 0, 8));
    ASSERT_EQ(down.VertexCount(), 38u);
    EXPECT_EQ(down.Indices().size(), 96u);
    EXPECT_EQ(down.Vertex(0).z, 0);
    EXPECT_EQ(down.Vertex(0).nz, 1);
    for (unsigned i = 0; i < 38; ++i) {
        EXPECT_EQ(down.Vertex(i).v, up.Vertex(i).v) << i;
        EXPECT_EQ(down.Vertex(i).nz, up.Vertex(i).nz) << i;
    }
}

TEST(GrBuild, TooFewSidesAreFatal) {
    EXPECT_DEATH(GrBuildCylinderGeoset(0, 0, 1, 0, 1, 2), "rings >= 3");
    EXPECT_DEATH(GrBuildDiscGeoset({0, 0, 0}, 1, 2, GR_BUILD_TEX_UNIT), "rings >= 3");
}

// The signed mode uses the cosine and sine directly, with 0 at the centre. The unit mode maps them
// into 0 to 1 and turns v over, so a point at the greatest y has v = 0.
TEST(GrBuild, DiscTextureModes) {
    for (unsigned mode : {GR_BUILD_TEX_SIGNED, GR_BUILD_TEX_UNIT}) {
        SCOPED_TRACE(mode);
        Built disc(GrBuildDiscGeoset({1, 2, 3}, 4, 6, mode));
        // Six rim vertices and a centre. No rim vertex is repeated, unlike on the cylinder,
        // because the coordinates here return to their start after a full turn.
        ASSERT_EQ(disc.VertexCount(), 7u);
        const float centre = mode == GR_BUILD_TEX_UNIT ? 0.5f : 0;
        ExpectVertex(disc.Vertex(0), {1, 2, 3, 0, 0, -1, centre, centre}, 0);
        float a = 0;
        // The angle is summed step by step, whereas the cylinder test multiplies. The two can
        // round differently in the last bits, which counts against a tolerance of 1e-6.
        for (unsigned i = 0; i < 6; ++i, a += 6.2831855f / 6) {
            const float c = cosf(a), s = sinf(a);
            const V want = mode == GR_BUILD_TEX_UNIT
                               ? V{1 + 4 * c, 2 + 4 * s, 3, 0, 0, -1, 0.5f + 0.5f * c, 0.5f - 0.5f * s}
                               : V{1 + 4 * c, 2 + 4 * s, 3, 0, 0, -1, c, s};
            ExpectVertex(disc.Vertex(1 + i), want, 1 + i);
        }
        // The last triangle returns to vertex 1 to close the disc. The winding is reversed to suit
        // the normal of -1 in z.
        const std::vector<uint16_t> want = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4, 0, 6, 5, 0, 1, 6};
        EXPECT_EQ(disc.Indices(), want);
    }
}

TEST(GrBuild, QuadTextureModes) {
    // The order is low x, low y, high x, high y. The vertices come out column by column: both y
    // values at low x first, then both at high x.
    const float rect[4] = {-2, -3, 4, 5};
    Built unit(GrBuildQuadGeoset(rect, 7, GR_BUILD_TEX_UNIT)), signedQuad(GrBuildQuadGeoset(rect, 7, GR_BUILD_TEX_SIGNED));
    ASSERT_EQ(unit.VertexCount(), 4u);
    const V wantUnit[4] = {{-2, -3, 7, 0, 0, -1, 0, 1},
                           {-2, 5, 7, 0, 0, -1, 0, 0},
                           {4, -3, 7, 0, 0, -1, 1, 1},
                           {4, 5, 7, 0, 0, -1, 1, 0}};
    const float wantSigned[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (unsigned i = 0; i < 4; ++i) {
        ExpectVertex(unit.Vertex(i), wantUnit[i], i);
        // Position and normal must be the same in both modes, so only the texture coordinates are
        // replaced.
        V s = wantUnit[i];
        s.u = wantSigned[i][0];
        s.v = wantSigned[i][1];
        ExpectVertex(signedQuad.Vertex(i), s, i);
    }
    EXPECT_EQ(unit.Indices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST(GrVertexWriter, EightWritersInterleaveAndNegate) {
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    const float normals[6] = {0, 0.5f, -1, 1, 0, -0.25f};
    // Room for the largest case: two vertices with four pairs each. Smaller cases read a tightly
    // packed front part of the same array.
    float texCoords[16];
    for (unsigned i = 0; i < 16; ++i)
        texCoords[i] = 10.0f + (float)i;
    // Writers exist for one to four texture coordinate sets, and either side of that range must
    // give null.
    EXPECT_EQ(GrVertexWriterFind(0, false), nullptr);
    EXPECT_EQ(GrVertexWriterFind(5, false), nullptr);
    for (unsigned sets = 1; sets <= 4; ++sets) {
        for (bool negate : {false, true}) {
            SCOPED_TRACE(testing::Message() << sets << " sets, negate " << negate);
            const FGrVertexWrite write = GrVertexWriterFind(sets, negate);
            ASSERT_NE(write, nullptr);
            // Three position floats, three normal floats and two per set: four sets make 14 floats
            // or 56 bytes, which must agree with the size computed from the format flags.
            const unsigned floats = 6 + 2 * sets;
            EXPECT_EQ(floats * 4, GrFvfGetVertexSize(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(sets)));
            // The extra float at the end is a marker that the writer must leave alone.
            std::vector<float> out(2 * floats + 1, -99.0f);
            write(out.data(), positions, normals, texCoords, 2);
            for (unsigned i = 0; i < 2; ++i) {
                const float* v = &out[i * floats];
                for (unsigned c = 0; c < 3; ++c) {
                    EXPECT_EQ(v[c], positions[3 * i + c]);
                    // Equality treats +0 and -0 as the same, so this line cannot tell how a zero
                    // was negated. The sign test at the end covers that.
                    EXPECT_EQ(v[3 + c], negate ? 0 - normals[3 * i + c] : normals[3 * i + c]);
                }
                for (unsigned t = 0; t < 2 * sets; ++t)
                    EXPECT_EQ(v[6 + t], texCoords[2 * sets * i + t]);
            }
            EXPECT_EQ(out[2 * floats], -99.0f);  // nothing past the last vertex
        }
    }
    // Negation writes 0 - c: a zero component stays +0, not -0.
    float out[8];
    // The first normal component is 0 and lands in out[3], after the three position floats. 0 - 0
    // gives +0, where a unary minus would give -0.
    GrVertexWriterFind(1, true)(out, positions, normals, texCoords, 1);
    EXPECT_FALSE(std::signbit(out[3]));
}

// The model variants: one submodel over the builder's geoset, which the model
// alone holds, with the material given.
class GrBuildModel : public ModelTest {
protected:
    // Stores the handle in m_models before returning it, so the model is not lost when the call is
    // nested in a larger expression. A null handle is reported here but does not stop the test.
    HGrModel KeepModel(HGrModel model) {
        EXPECT_TRUE(model);
        m_models.push_back(model);
        return model;
    }
    // Checks ownership before returning the data: the reference count must equal that of a model
    // whose geoset handle has been closed, so a builder that keeps a handle open fails. The
    // returned reference is good only while the model holds the geoset.
    const GrGeosetData& Geoset(HGrModel model, HGrMaterial material) {
        const CGrModel* ptr = Ptr(model);
        EXPECT_EQ(ptr->m_submodel.Count(), 1u);
        EXPECT_EQ(ptr->m_submodel[0].material, IGrMaterialFromHandle(material));
        EXPECT_EQ(ptr->m_submodel[0].geoset->RefCount(), ModelOnlyRefCount());
        return *ptr->m_submodel[0].geoset->m_data;
    }
    // What a model holds of a geoset whose handle is gone.
    int ModelOnlyRefCount() {
        // The count is measured on a throwaway model instead of being written as a number. The
        // geometry is irrelevant, so one triangle with all corners at the origin will do.
        const float p[9] = {};
        const uint16_t indices[] = {0, 1, 2};
        HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION, p, 3, indices, 0);
        const HGrGeometry geometry = GrGeometry(geoset);
        const HGrMaterial material = Material(0);
        HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        // The handle has to be closed before counting, or its own reference would be included, and
        // the count must be read before the model goes.
        GrGeosetClose(geoset);
        const int count = Ptr(model)->m_submodel[0].geoset->RefCount();
        GrModelClose(model);
        return count;
    }
    static const V& Vertex(const GrGeosetData& data, unsigned i) { return ((const V*)data.m_vertices.Ptr())[i]; }
};

TEST_F(GrBuildModel, QuadModelFollowsItsTable) {
    const float rect[4] = {1, 2, 3, 5};
    const HGrMaterial material = Material(0);
    const GrGeosetData& data = Geoset(KeepModel(GrBuildQuadModel(rect, 7, GR_BUILD_TEX_UNIT, material)), material);
    // The format is checked before the vertices are read, because Vertex casts the raw bytes to V.
    EXPECT_EQ(data.m_fvf, GR_BUILD_FVF);
    ASSERT_EQ(data.m_vertexCount, 4u);
    const V want[4] = {{1, 2, 7, 0, 0, -1, 0, 1},
                       {1, 5, 7, 0, 0, -1, 0, 0},
                       {3, 2, 7, 0, 0, -1, 1, 1},
                       {3, 5, 7, 0, 0, -1, 1, 0}};
    for (unsigned i = 0; i < 4; ++i)
        ExpectVertex(Vertex(data, i), want[i], i);
    EXPECT_EQ(std::vector<uint16_t>(data.m_indices.begin(), data.m_indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST_F(GrBuildModel, CylinderAndDiscModelCounts) {
    // Three sides give the same 18 vertices and 36 indices as the geoset test above. A disc of
    // five has 1 + 5 vertices and 5 * 3 indices.
    const HGrMaterial material = Material(0);
    const GrGeosetData& cylinder = Geoset(KeepModel(GrBuildCylinderModel(0, 0, 1, 0, 2, 3, material)), material);
    EXPECT_EQ(cylinder.m_vertexCount, 18u);
    EXPECT_EQ(cylinder.m_indices.Count(), 36u);
    const GrGeosetData& disc =
        Geoset(KeepModel(GrBuildDiscModel({1, 1, 1}, 2, 5, GR_BUILD_TEX_UNIT, material)), material);
    EXPECT_EQ(disc.m_vertexCount, 6u);
    EXPECT_EQ(disc.m_indices.Count(), 15u);
    ExpectVertex(Vertex(disc, 0), {1, 1, 1, 0, 0, -1, 0.5f, 0.5f}, 0);
    // The first rim vertex lies at angle 0: x = 1 + 2 = 3, u = 0.5 + 0.5 = 1 and v stays at 0.5.
    ExpectVertex(Vertex(disc, 1), {3, 1, 1, 0, 0, -1, 1, 0.5f}, 1);
}

// Each call has a single bad argument, two rings or a null material, so the pattern proves which
// check ended the process.
TEST_F(GrBuildModel, DiscModelNeedsRingsAndAMaterial) {
    const HGrMaterial material = Material(0);
    EXPECT_DEATH(GrBuildDiscModel({}, 1, 2, 0, material), "rings >= 3");
    EXPECT_DEATH(GrBuildDiscModel({}, 1, 8, 0, nullptr), "materialPtr");
}

}  // namespace
