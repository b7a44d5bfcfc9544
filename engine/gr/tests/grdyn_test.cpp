// Dynasets: filling through locks, bounds, index replacement, output to the
// back-end through its services, and the checks on misuse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grservices.h"
#include "engine/gr/grxform.h"

namespace {

// Position and normal take 12 bytes each and one texture set takes 8, which is where the literal
// 32 in these tests comes from; a change of format must change those sizes too.
const uint32_t FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);  // 32 bytes

// Owns one dynaset for the length of a test and closes its handle at the end. It must not be
// copied, since both copies would close the same handle.
struct Dyn {
    HGrDynaset handle;
    explicit Dyn(uint32_t transformIndex = 0) : handle(GrDynasetCreate(FVF, transformIndex)) {}
    ~Dyn() { GrDynasetClose(handle); }
    // Goes from handle to record to dynaset. The downcast checks nothing and holds only because
    // GrDynasetCreate made the object behind the handle.
    CGrPlainDynaset* Ptr() const {
        return static_cast<CGrPlainDynaset*>(IGrDynasetFromHandle(HandleToRec(handle)));
    }
};

TEST(Dynaset, StartsEmptyWithOneGroup) {
    Dyn d(5);
    const CGrPlainDynaset* ptr = d.Ptr();
    EXPECT_EQ(ptr->GetType(), (unsigned)DDI_DYNASET);
    // The range is the highest transform index plus one: index 5 gives 6.
    EXPECT_EQ(ptr->m_transformRange, 6u);
    EXPECT_EQ(ptr->m_groupCount, 1u);
    EXPECT_EQ(ptr->m_transformIndex[0], 5u);
    EXPECT_EQ(ptr->m_groupTransformCount[0], 1u);
    EXPECT_EQ(ptr->m_vertexSize, 32u);
    EXPECT_EQ(ptr->GetVertexCount(), 0u);
    EXPECT_EQ(ptr->GetIndexCount(), 0u);
    EXPECT_EQ(ptr->GetKindWord(), 0u);
    EXPECT_EQ(ptr->m_bound.m_sphereRadius, 0);
}

TEST(Dynaset, RefillKeepsTheAllocation) {
    Dyn d;
    // Fills 3200 bytes, far more than the later lock of 10 vertices needs, so that lock can be
    // served from the same block.
    memset(GrDynasetLockVertices(d.handle, 100), 7, 100 * 32);
    GrDynasetUnlockVertices(d.handle, {0, 0, 0}, {2, 2, 2});
    const unsigned alloc = d.Ptr()->m_vertices.Alloc();
    const uint8_t* block = d.Ptr()->m_vertices.Ptr();
    uint8_t* again = (uint8_t*)GrDynasetLockVertices(d.handle, 10);
    EXPECT_EQ(again, block);
    EXPECT_EQ(again[0], 7);  // earlier contents stay
    GrDynasetUnlockVertices(d.handle, {0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(d.Ptr()->m_vertices.Alloc(), alloc);
    EXPECT_EQ(d.Ptr()->GetVertexCount(), 10u);
    // Midpoint of the two corners given at unlock: (0 + 2) / 2.
    EXPECT_EQ(d.Ptr()->m_bound.m_centre.x, 1);
}

TEST(Dynaset, BoundsPastAMillionAreCleared) {
    Dyn d;
    GrDynasetLockVertices(d.handle, 1);
    // The limit itself is still accepted: x runs from 0 to 1e6, so the centre is 5e5.
    GrDynasetUnlockVertices(d.handle, {0, 0, 0}, {1e6f, 2, 2});
    EXPECT_EQ(d.Ptr()->m_bound.m_centre.x, 5e5f);
    GrDynasetLockVertices(d.handle, 1);
    // Near a million a float steps by 1/16, so this literal becomes 1000000.125 and does lie above
    // the limit; a much smaller excess would round back to 1e6.
    GrDynasetUnlockVertices(d.handle, {0, 0, 0}, {1000000.1f, 2, 2});
    EXPECT_EQ(d.Ptr()->m_bound.m_centre.x, 0);
    EXPECT_EQ(d.Ptr()->m_bound.m_sphereRadius, 0);
    GrDynasetLockVertices(d.handle, 1);
    // Now the minimum corner is out of range, on the negative side: the limit applies to
    // magnitudes and to both corners.
    GrDynasetUnlockVertices(d.handle, {0, -1e6f - 1, 0}, {1, 1, 1});
    EXPECT_EQ(d.Ptr()->m_bound.m_sphereRadius, 0);
    GrBound bounds[1];
    IGrDynasetGetGroupBounds(d.Ptr(), bounds);
    EXPECT_EQ(bounds[0].m_sphereRadius, 0);
}

TEST(Dynaset, OutputsThroughTheServices) {
    Dyn d;
    std::vector<uint8_t> vertices(3 * 32);
    // Gives each of the 96 bytes its own value, so a shifted or skipped byte shows in the
    // comparison.
    for (unsigned i = 0; i < vertices.size(); ++i)
        vertices[i] = (uint8_t)i;
    memcpy(GrDynasetLockVertices(d.handle, 3), vertices.data(), vertices.size());
    GrDynasetUnlockVertices(d.handle, {0, 0, 0}, {1, 1, 1});
    uint16_t* indices = GrDynasetLockIndices(d.handle, 3);
    // Descending, so that indices merely counted up from 0 would not pass for the stored ones.
    indices[0] = 2, indices[1] = 1, indices[2] = 0;
    GrDynasetUnlockIndices(d.handle);

    const DdiServices* services = IGrGetServices();
    const int id = d.Ptr()->GetId();
    EXPECT_EQ(services->dynasetGetFvf(id), FVF);
    EXPECT_EQ(services->dynasetGetVertexCount(id), 3u);
    EXPECT_EQ(services->dynasetGetIndexCount(id), 3u);
    // The output service takes the camera by id, so the snapshot is registered before its id is
    // read; the reference taken here is held until the last output call.
    CGrCameraSnapshot* camera = new CGrCameraSnapshot;
    camera->AddRef();
    camera->Register(DDI_CAMERA_SNAPSHOT);
    std::vector<uint8_t> out(3 * 32);
    uint16_t outIndices[3] = {};
    // Starts at a value that is not expected back, which proves that the call writes it.
    uint32_t preTransformed = 9;
    services->dynasetOutputVertices(3, out.data(), FVF, 3, outIndices, id, camera->GetId(), nullptr, &preTransformed,
                                    0);
    EXPECT_EQ(out, vertices);
    EXPECT_EQ(outIndices[0], 2);
    EXPECT_EQ(outIndices[2], 0);
    EXPECT_EQ(preTransformed, 0u);

    // Replacing the indices needs no lock; none at all frees the array and
    // the dynaset is drawn without indices.
    const uint16_t six[] = {0, 1, 2, 2, 1, 0};
    GrDynasetSetIndices(d.handle, 6, six);
    EXPECT_EQ(services->dynasetGetIndexCount(id), 6u);
    GrDynasetSetIndices(d.handle, 0, nullptr);
    EXPECT_EQ(services->dynasetGetIndexCount(id), 0u);
    EXPECT_EQ(d.Ptr()->m_index.Alloc(), 0u);
    services->dynasetOutputVertices(3, out.data(), FVF, 0, nullptr, id, camera->GetId(), nullptr, &preTransformed, 0);

    // The failing calls run in a child process, so the dynaset and the camera stay usable here
    // afterwards. Three vertices are stored and two are asked for.
    EXPECT_EXIT(services->dynasetOutputVertices(2, out.data(), FVF, 0, nullptr, id, camera->GetId(), nullptr,
                                                &preTransformed, 0),
                testing::ExitedWithCode(1), "vertexCount == m_vertexCount");
    // A plain dynaset does not convert: even a format that is a subset of the stored one is
    // refused.
    EXPECT_EXIT(services->dynasetOutputVertices(3, out.data(), GR_FVF_POSITION, 0, nullptr, id, camera->GetId(),
                                                nullptr, &preTransformed, 0),
                testing::ExitedWithCode(1), "vertexFvf == m_vertexFvf");
    camera->Release();
}

TEST(Dynaset, MisuseIsFatal) {
    Dyn d;
    GrDynasetLockVertices(d.handle, 1);
    EXPECT_EXIT(GrDynasetLockVertices(d.handle, 1), testing::ExitedWithCode(1), "!m_verticesLocked");
    // Vertices and indices have separate lock flags; the vertex lock still held here does not
    // count for the indices.
    EXPECT_EXIT(GrDynasetUnlockIndices(d.handle), testing::ExitedWithCode(1), "m_indicesLocked");
    // A geoset shares the geometry key but is not a dynaset.
    const float p[] = {0, 0, 0};
    HGrGeoset geoset = GrGeosetCreate(1, GR_FVF_POSITION, p, 0, nullptr, 0);
    EXPECT_EXIT(GrDynasetLockIndices((HGrDynaset)geoset, 3), testing::ExitedWithCode(1), "ptr->m_type == type");
    GrGeosetClose(geoset);
}

// A kind of its own with transform groups, as cloth makes them.
class CGroupedKind : public CGrDynaset {
public:
    uint32_t GetVertexFvf() const override { return GR_FVF_POSITION; }
    // Writes no vertices and reports 1, where the plain dynaset reports 0.
    void OutputVertices(unsigned, void*, uint32_t, unsigned, uint16_t*, const GrMatrix*, const CGrCameraSnapshot*,
                        uint32_t* preTransformed, uint32_t) override {
        *preTransformed = 1;
    }
    unsigned GetVertexCount() const override { return 0; }
};

TEST(Dynaset, KindsWithGroups) {
    CGroupedKind* kind = new CGroupedKind;
    // This reference keeps the object alive until the Release at the end; no handle owns it.
    kind->AddRef();
    const uint32_t counts[] = {1, 3};
    const uint32_t transforms[] = {2, 9, 4};
    IGrDynasetInitGrouped(kind, GrGeosetGroups{2, counts, 3, transforms});
    EXPECT_EQ(kind->m_groupCount, 2u);
    // Highest index listed, 9, plus one; the order of the list does not matter.
    EXPECT_EQ(kind->m_transformRange, 10u);
    EXPECT_EQ(kind->m_transformIndex.Count(), 3u);
    const TArray<uint32_t>*gotCounts, *gotIndices;
    IGrDynasetGetTransforms(kind, &gotCounts, &gotIndices);
    EXPECT_EQ((*gotCounts)[1], 3u);
    EXPECT_EQ(IGrGetServices()->dynasetGetIndexCount(kind->GetId()), 0u);  // the base's answer
    // Group 1 has no transform, which the check refuses for any group.
    const uint32_t zero[] = {1, 0};
    EXPECT_EXIT(IGrDynasetInitGrouped(kind, GrGeosetGroups{2, zero, 0, nullptr}), testing::ExitedWithCode(1),
                "m_groupTransformCount\\[group\\]");
    kind->Release();
}

}  // namespace
