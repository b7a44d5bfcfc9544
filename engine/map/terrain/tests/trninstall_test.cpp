/*
 * Checks how InstallModel turns a chunk's pending texture and geoset into the model that is drawn,
 * and when it holds them back. The fixture brings a terrain of one chunk's size to rest and takes
 * texture and model away from the chunk. PendTexture and PendGeoset then supply pieces by hand,
 * and after InstallModel the tests look at the handle slots and at Submodel. Both helpers write
 * the same detail flag, so the later call decides its value.
 */
#include <gtest/gtest.h>

#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

using namespace ITerrain;

class TrnInstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        // Standard detail next to the camera.
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        // The preference outlives the terrain, so TearDown puts the old value back. It is set
        // before the terrain is updated, so that the first geoset already has standard detail.
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        terrain = TrnCreateDefault({0, 0, TRN_CHUNK_DIST, TRN_CHUNK_DIST}, 0);
        const float camera[3] = {TRN_CHUNK_DIST / 2, TRN_CHUNK_DIST / 2, -100};
        UpdateFrame(terrain, camera, camera, 1);
        // Runs the queue until it is empty, so that no waiting task can refill the slots cleared
        // below.
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
        chunk = terrain->chunkMgr.Lookup({0, 0});
        ASSERT_TRUE(chunk);
        // The texturing has given the chunk its texture and model: the cases
        // start from a chunk without them.
        for (unsigned slot : {HANDLE_MODEL, HANDLE_TEXTURE, HANDLE_PENDING_TEXTURE}) {
            HandleCloseSafe(chunk->handles[slot]);
            chunk->handles[slot] = nullptr;
        }
    }
    // gtest calls this even after the ASSERT in SetUp has failed, so the preference is restored
    // then too. The chunk belongs to the terrain and is not released separately.
    void TearDown() override {
        TrnDestroy(terrain);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    void PendTexture(bool hires) {
        const HGrTexture solid = GrTextureCreateSolid(hires ? 0xFF00FF00 : 0xFF808080);
        const int op = GR_TEXOP_LOAD;
        // The pending texture is a whole material with the solid colour as its one texture, not a
        // bare texture handle.
        const HGrMaterial texture = GrMaterialCreate(1, &solid, &op, nullptr, nullptr, nullptr, 0, GR_SORT_DEFAULT);
        HandleClose(HandleToRec(solid));
        if (hires)
            chunk->FlagSet(CHUNK_FLAG_HIRES);
        else
            chunk->FlagClear(CHUNK_FLAG_HIRES);
        // The local handle is closed right after this, so the slot has to hold a reference of its
        // own.
        chunk->SetPendingTexture(HandleToRec(texture));
        HandleClose(HandleToRec(texture));
    }
    void PendGeoset(bool hires) {
        // Both details use the same template vertices here; only the flag tells them apart.
        const HGrGeoset geoset =
            GrGeosetCreate(TEMPLATE_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL | 0x100, terrain->update.vertexTemplate, 0, nullptr, 0);
        if (hires)
            chunk->FlagSet(CHUNK_FLAG_HIRES);
        else
            chunk->FlagClear(CHUNK_FLAG_HIRES);
        chunk->SetPendingGeoset(HandleToRec(geoset));
        GrGeosetClose(geoset);
    }
    // Needs an installed model. The reference points into the current one, so it must be fetched
    // again after an install that may replace it.
    const GrSubmodel& Submodel() {
        return IGrModelFromHandle(HandleFromRec<HGrModel>(chunk->handles[HANDLE_MODEL]))->m_submodel[0];
    }
    Terrain* terrain = nullptr;
    Chunk* chunk = nullptr;
    unsigned savedQuality = 0;
};

// The model waits for a texture; then it draws the chunk's geoset, which
// holds the chunk's index list, in the terrain's render pass.
TEST_F(TrnInstallTest, ModelComesWithGeosetAndTexture) {
    EXPECT_EQ(chunk->handles[HANDLE_MODEL], nullptr);
    ASSERT_NE(chunk->handles[HANDLE_GEOSET], nullptr);
    PendTexture(false);
    InstallModel(chunk, terrain);
    ASSERT_NE(chunk->handles[HANDLE_MODEL], nullptr);
    EXPECT_EQ(chunk->handles[HANDLE_PENDING_TEXTURE], nullptr);
    const CGrGeoset* geoset = IGrGeosetFromHandle(HandleFromRec<HGrGeoset>(chunk->handles[HANDLE_GEOSET]));
    EXPECT_EQ(Submodel().geoset, geoset);
    EXPECT_EQ(IGrModelFromHandle(HandleFromRec<HGrModel>(chunk->handles[HANDLE_MODEL]))->m_renderPass, 5u);
    // Three indices per triangle: the chunk's count and the geoset's list must agree.
    EXPECT_EQ(geoset->m_data->m_indices.Count(), 3 * chunk->triangleCount);
    EXPECT_GT(chunk->triangleCount, 0u);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED));
}

// A geoset of the other detail waits for a texture of that detail; the two
// then come in together with a new model.
TEST_F(TrnInstallTest, DetailChangeWaitsForBothPieces) {
    PendTexture(false);
    InstallModel(chunk, terrain);
    const HandleRec* firstModel = chunk->handles[HANDLE_MODEL];
    ASSERT_NE(firstModel, nullptr);

    // The finer geoset alone must change nothing that is drawn: the old model stays and the geoset
    // goes on waiting.
    PendGeoset(true);
    InstallModel(chunk, terrain);
    EXPECT_NE(chunk->handles[HANDLE_PENDING_GEOSET], nullptr);
    EXPECT_EQ(chunk->handles[HANDLE_MODEL], firstModel);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED));

    // A standard texture still replaces the material at once.
    PendTexture(false);
    // The installed geoset still has standard detail, so a standard texture fits it and need not
    // wait for the pending geoset.
    const CGrMaterial* material = Submodel().material;
    InstallModel(chunk, terrain);
    EXPECT_EQ(chunk->handles[HANDLE_PENDING_TEXTURE], nullptr);
    EXPECT_NE(Submodel().material, material);
    EXPECT_NE(chunk->handles[HANDLE_PENDING_GEOSET], nullptr);

    PendTexture(true);
    InstallModel(chunk, terrain);
    EXPECT_EQ(chunk->handles[HANDLE_PENDING_GEOSET], nullptr);
    EXPECT_EQ(chunk->handles[HANDLE_PENDING_TEXTURE], nullptr);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED));
    // Full detail is two triangles for each of the chunk's 32 x 32 tiles.
    EXPECT_EQ(chunk->triangleCount, 2048u);
    ASSERT_NE(chunk->handles[HANDLE_MODEL], nullptr);
    EXPECT_EQ(Submodel().geoset, IGrGeosetFromHandle(HandleFromRec<HGrGeoset>(chunk->handles[HANDLE_GEOSET])));
}

}  // namespace
