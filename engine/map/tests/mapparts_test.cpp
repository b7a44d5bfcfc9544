// The map's smaller parts in the map object: the generator's map with cube
// maps and occluders loads, the occluders near the eye reach the culling of
// the render's camera, and the map's accessors answer for its parts.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "engine/map/mapint.h"
#include "engine/map/occluders/occludersapi.h"
#include "engine/map/tests/mapparts.h"

namespace {

class MapParts : public mapparts::CPartsTest {
protected:
    // One frame with the eye at the point, target 1000 north of it.
    static TArray<HGrModel> Frame(const float eye[3]) {
        const float target[3] = {eye[0], eye[1] + 1000, 0}, up[3] = {0, 0, -1};
        float viewDir[3];
        MapUpdate(0.02f, eye, target, up, viewDir);
        mapparts::WideCamera();
        TArray<HGrModel> models;
        MapRender(0.02f, &models, nullptr, nullptr, nullptr);
        return models;
    }
    static unsigned OccluderPlanes() { return GrTransformGetCurrent()->m_occluders.Count(); }
};

// Five planes an occluder within 20000 of the eye: at the origin occluders 1
// (exactly 20000 east), 3 and 7; 25000 east, 1 alone.
TEST_F(MapParts, OccludersNearTheEyeReachTheCulling) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    const float origin[3] = {0, 0, 0};
    Frame(origin);
    EXPECT_EQ(OccluderPlanes(), 15u);
    // Occluder 1 stands in the plane y = 0: its own plane's normal is the y
    // axis (normalised by the fast estimate).
    const GrPlane& own = GrTransformGetCurrent()->m_occluders[0];
    EXPECT_NEAR(std::fabs(own.v[1]), 1.0f, 1e-3f);
    EXPECT_NEAR(own.v[0], 0.0f, 1e-5f);
    const float east[3] = {25000, 0, 0};
    Frame(east);
    EXPECT_EQ(OccluderPlanes(), 5u);
}

TEST_F(MapParts, MapWithoutOccludersHandsNone) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float eye[3] = {1500, 1500, -500};
    Frame(eye);
    EXPECT_EQ(OccluderPlanes(), 0u);
    CLogCapture log;
    MapOccludersDrawDebug();
    EXPECT_TRUE(log.Saw(L"Occlusion plane rendering is only enabled for Dev. build versions."));
}

TEST_F(MapParts, CubeMapsOfTheMap) {
    EXPECT_FALSE(MapGetCubeMapTexture(1));  // no map
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float a[3] = {0, 0, 0}, b[3] = {900, 0, 0};
    const HGrTextureCube grey = MapGetNearestCubeMap(a);
    ASSERT_TRUE(grey);
    EXPECT_EQ(MapGetNearestCubeMap(b), grey);
    EXPECT_FALSE(MapGetCubeMapTexture(1));
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    EXPECT_NE(MapGetNearestCubeMap(a), MapGetNearestCubeMap(b));
    const HGrTextureCube general = MapGetCubeMapTexture(1);
    EXPECT_TRUE(general);
    HandleCloseSafe(HandleToRec(general));
    EXPECT_FALSE(MapGetCubeMapTexture(0));
}

}  // namespace
