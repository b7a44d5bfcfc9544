// Model files: the generated models read from disk and from the archive into
// records with the values the generator wrote, shared by name in any letter
// case, released into the unused list and purged on its clock; the collision
// container.
#include <windows.h>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/exetimetest.h"
#include "base/rtl/exe/file.h"
#include "engine/model/tests/mdltest.h"

namespace {

using namespace mdltest;

class ModelFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        CLogLines::Get().Take();
    }
    void TearDown() override {
        for (ModelFileRecord* r : m_held)
            ModelFileRecordRelease(r, false);
        ForgetRecords();
    }
    // Loads both records of a file and holds them for the test.
    void Load(const std::wstring& name, ModelGeometry** g, ModelSkeleton** s, HFile* file = nullptr) {
        ModelLoadFile(name.c_str(), g, s, file);
        m_held.push_back(*g);
        m_held.push_back(*s);
        ModelFileRecordAcquire(*g);
        ModelFileRecordAcquire(*s);
    }

    std::vector<ModelFileRecord*> m_held;
};

TEST_F(ModelFile, RichModelFromDiskHasTheGeneratedValues) {
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Models().Path("rich.mdl"), &g, &s);
    EXPECT_TRUE(CLogLines::Get().Take().empty());

    // Geometry: parts, materials and what the loader derives from them.
    ASSERT_EQ(g->m_geosets.Count(), 3u);
    EXPECT_EQ(g->m_geosets[0].head[1], 36u);
    EXPECT_EQ(g->m_geosets[0].head[2], 24u);
    EXPECT_EQ(g->m_geosets[0].head[3], 12u);
    EXPECT_EQ(g->m_geosets[0].head[5], 0x105u);  // model format 0x15 as the graphics layer's
    EXPECT_EQ(g->m_geosets[1].head[5], 0x107u);
    EXPECT_EQ(g->m_geosets[1].indices[1].Count(), 0u);  // repeated levels share the first list
    EXPECT_EQ(g->m_geosets[2].MaterialIndex(), 2u);
    EXPECT_EQ(g->m_clouds.Count(), 1u);
    EXPECT_EQ(g->m_cloths.Count(), 1u);
    EXPECT_EQ(g->m_lightning.Count(), 1u);
    EXPECT_EQ(g->m_streaks.Count(), 1u);
    EXPECT_EQ(g->m_lights.Count(), 2u);
    EXPECT_EQ(g->m_collision.Count(), 1u);
    EXPECT_EQ(g->m_visLists.Count(), 1u);
    EXPECT_EQ(g->m_boneCount, 2u);
    EXPECT_EQ(g->m_classFlags, 0x100u);
    EXPECT_EQ(g->m_skelSignature, 0x5EED0001u);
    EXPECT_EQ(g->m_geometryFlags, MODEL_GEOMETRY_FLAG_ROOT_PARTS | MODEL_GEOMETRY_FLAG_EFFECTS |
                                      MODEL_GEOMETRY_FLAG_DISK_FILE);
    ASSERT_EQ(g->m_texturePaths.Count(), 1u);
    EXPECT_STREQ(g->m_texturePaths.Get(0), L"rich.dds");
    // Emitters sorted by their sort key: the second one written comes first, in cloud 0.
    ASSERT_EQ(g->m_emitters.Count(), 2u);
    EXPECT_EQ(g->m_emitters.Rec(0)[16], 1);
    EXPECT_EQ(g->m_emitterIndex[0], 0);
    EXPECT_EQ(g->m_emitterIndex[1], 1);
    EXPECT_EQ(g->m_extraKinds[0], 0u);  // kind 7 is none of 0..3
    // Materials: layer flags 0x9 convert to 0x21; the cloud's material draws late and translucent.
    const MdlLayeredMtls& l = g->m_layeredMtls;
    ASSERT_EQ(l.mtlCount, 2u);
    EXPECT_EQ(l.layerFlags[0], 0x21u);
    EXPECT_EQ(l.mtls[0].flags, 0x80u);
    EXPECT_EQ(l.mtls[0].flags2, 0x1u);
    EXPECT_EQ(l.mtls[0].sortOrder, 1u);
    EXPECT_EQ(l.mtls[1].sortOrder, 15u);
    EXPECT_EQ(l.mtls[1].flags2, 0x9u);
    EXPECT_EQ(l.texOp[1], 7u);
    EXPECT_EQ(l.texSource[0], 6u);
    ASSERT_EQ(g->m_binaryMtls.mtlCount, 1u);
    EXPECT_EQ(g->m_binaryMtls.mtls[0].flags, 0x20000u);
    EXPECT_EQ(g->m_binaryMtls.layers[0].texSource, 3u);
    EXPECT_STREQ(g->m_binaryMtls.consts[0].name, "rimColor");

    // Skeleton: bounds matched by index, attach points, sequences, flags.
    EXPECT_EQ(s->m_seqCount, 2u);
    EXPECT_EQ(s->m_attachPoints.Count(), 4u);
    EXPECT_EQ(s->m_bounds[0].y, 40);
    EXPECT_EQ(s->m_bounds[1].y, 40);  // no record 1: the first record
    EXPECT_EQ(s->m_bounds[2].x, 30);
    EXPECT_EQ(s->m_linkKey, LINK_KEY);
    EXPECT_EQ(s->m_classFlags, 0x8u);
    EXPECT_EQ(s->m_skeletonFlags, MODEL_SKELETON_FLAG_IMPOSTOR | MODEL_SKELETON_FLAG_ANIMATED);
    EXPECT_EQ(s->m_impostorDistance, 3000);  // 40 x 5.2083335 / 0.767327 raised to the least
    EXPECT_EQ(s->m_soundPaths.Count(), 2u);
    EXPECT_EQ(s->m_actions[1].time, 0.5f);
}

TEST_F(ModelFile, MinimalModelIsStillAndKeepsDefaultBounds) {
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Models().Path("minimal.mdl"), &g, &s);
    EXPECT_EQ(g->m_geosets.Count(), 1u);
    EXPECT_EQ(g->m_geometryFlags, MODEL_GEOMETRY_FLAG_DISK_FILE);
    EXPECT_EQ(s->m_skeletonFlags, 0u);
    EXPECT_EQ(s->m_bounds[0].x, 36);
    EXPECT_EQ(s->m_bounds[0].y, 72);
    // 72 x 5.2083335 / 0.767327 is about 488.7, raised to 3000.
    EXPECT_EQ(s->m_impostorDistance, 3000);
}

TEST_F(ModelFile, SmallAndFlatModelsAreNotDrawnAsPictures) {
    struct Case {
        const char* file;
        bool impostor;
    };
    // One part: below 300 indices in the last level it is not worth it, and neither is a flat model.
    for (const Case& c : {Case{"impostor-299.mdl", false}, Case{"impostor-300.mdl", true},
                          Case{"impostor-flat.mdl", false}}) {
        ModelGeometry* g;
        ModelSkeleton* s;
        Load(Models().Path(c.file), &g, &s);
        EXPECT_EQ((s->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) != 0, c.impostor) << c.file;
    }
    // A single bound record of index 1 gives every vector its values.
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Models().Path("impostor-300.mdl"), &g, &s);
    for (const Coord3f& b : s->m_bounds) {
        EXPECT_EQ(b.x, 36);
        EXPECT_EQ(b.y, 72);
    }
}

TEST_F(ModelFile, NamesInAnyLetterCaseShareRecordsAndCachedRecordsReadNoFile) {
    ModelGeometry *g1, *g2;
    ModelSkeleton *s1, *s2;
    Load(Models().Path("rich.mdl"), &g1, &s1);
    std::wstring upper = Models().Path("rich.mdl");
    CharUpperBuffW(upper.data(), (DWORD)upper.size());
    HFile file = (HFile)1;
    Load(upper, &g2, &s2, &file);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(g1->m_instanceCount, 2);
}

TEST_F(ModelFile, ReleasedRecordsWaitForThePurge) {
    ModelGeometry* g;
    ModelSkeleton* s;
    ModelLoadFile(Models().Path("minimal.mdl").c_str(), &g, &s, nullptr);
    ModelFileRecordAcquire(g);
    ModelFileRecordAcquire(s);
    ModelFileRecordRelease(g, false);
    ModelFileRecordRelease(s, false);
    ModelFilePurgeUnused();  // not 125 ms yet
    ModelGeometry* again;
    ModelLoadFile(Models().Path("minimal.mdl").c_str(), &again, nullptr, nullptr);
    EXPECT_EQ(again, g);
    ModelFileRecordAcquire(again);
    EXPECT_EQ(again->m_instanceCount, 1);
    ModelFileRecordRelease(again, false);
    ExeTimeTestSetMs(ExeTimeGetMs() + 140);  // past the 125 ms released records wait
    ModelFilePurgeUnused();
    // Both records went: a request reads the file again into new ones.
    ModelGeometry* fresh;
    ModelSkeleton* freshSkeleton;
    Load(Models().Path("minimal.mdl"), &fresh, &freshSkeleton);
    EXPECT_EQ(fresh->m_instanceCount, 1);
    EXPECT_EQ(freshSkeleton->m_instanceCount, 1);
    EXPECT_EQ(fresh->m_geosets.Count(), 1u);
}

TEST_F(ModelFile, TheModelClockPurgesEveryTenSeconds) {
    const int64_t start = ModelGetClock();
    ModelAdvanceTime(0.000004f);  // less than a tick
    EXPECT_EQ(ModelGetClock(), start);
    // A file that is gone once its records are loaded: only the cache still has it.
    ASSERT_TRUE(Models().folder.Write("clock.mdl", Models().minimal.data(), Models().minimal.size()));
    const std::wstring path = Models().Path("clock.mdl");
    ModelGeometry* g;
    ModelLoadFile(path.c_str(), &g, nullptr, nullptr);
    ModelFileRecordAcquire(g);
    ModelFileRecordRelease(g, false);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ExeTimeTestSetMs(ExeTimeGetMs() + 140);  // past the 125 ms released records wait
    for (int frame = 0; frame < 9; ++frame)
        ModelAdvanceTime(1.0f);
    EXPECT_EQ(ModelGetClock(), start + 900000);
    ModelGeometry* cached;
    ModelLoadFile(path.c_str(), &cached, nullptr, nullptr);
    EXPECT_EQ(cached->m_geosets.Count(), 1u);
    EXPECT_TRUE(CLogLines::Get().Take().empty());
    ModelAdvanceTime(1.0f);  // 10 s of model time: the purge runs
    ModelGeometry* reread;
    ModelLoadFile(path.c_str(), &reread, nullptr, nullptr);
    m_held.push_back(reread);
    ModelFileRecordAcquire(reread);
    EXPECT_EQ(reread->m_geosets.Count(), 0u);
    EXPECT_EQ(CLogLines::Get().Count(L"could not be opened"), 1u);
}

TEST_F(ModelFile, MissingFilesAndWrongContainersLeaveEmptyRecordsAndALogLine) {
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Models().Path("absent.mdl"), &g, &s);
    EXPECT_EQ(g->PartCount(), 0u);
    EXPECT_FALSE(s->IsValid());
    EXPECT_EQ(CLogLines::Get().Count(L"could not be opened"), 1u);

    std::vector<uint8_t> wrong = Models().minimal;
    wrong[4] = 3;  // a map's container type
    ASSERT_TRUE(Models().folder.Write("wrong.mdl", wrong.data(), wrong.size()));
    Load(Models().Path("wrong.mdl"), &g, &s);
    EXPECT_FALSE(s->IsValid());
    EXPECT_EQ(CLogLines::Get().Count(L"Model: invalid model file"), 1u);
}

class ModelArchive : public ModelFile {
protected:
    void SetUp() override {
        ModelFile::SetUp();
        ASSERT_TRUE(DefaultArchive());
    }
    static std::wstring Pseudo(unsigned fileId) {
        wchar_t path[16];
        ArchiveFileIdToPath(fileId, path, 16);
        return path;
    }
};

TEST_F(ModelArchive, RichModelFromItsBloatedStream) {
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Pseudo(RICH_FILE_ID), &g, &s);
    EXPECT_TRUE(CLogLines::Get().Take().empty());
    EXPECT_EQ(g->m_geosets.Count(), 3u);
    EXPECT_EQ(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE, 0u);
    EXPECT_EQ(s->m_seqCount, 2u);
}

TEST_F(ModelArchive, AMissingBloatedStreamIsNotMadeOfAFileThatIsNoModel) {
    ModelGeometry* g;
    ModelSkeleton* s;
    Load(Pseudo(1), &g, &s);  // the settings profile: no stream 2, and stream 0 is no model file
    EXPECT_FALSE(s->IsValid());
    const std::vector<std::wstring> lines = CLogLines::Get().Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"Model: file '0x000001' could not be opened"), std::wstring::npos) << lines[0];
}

TEST_F(ModelArchive, CollisionContainer) {
    HFile file = ModelLoadCollisionFile(Pseudo(RICH_FILE_ID).c_str(), nullptr);
    ASSERT_TRUE(file);
    uint32_t skeletonFlags = 1, geometryFlags = 1;
    TArray<ModelCollisionShape> shapes;
    TArray<ModelCylinder> cylinders;
    ModelLoadCollision(file, &skeletonFlags, &geometryFlags, &shapes, &cylinders);
    EXPECT_EQ(skeletonFlags, 0x8u);
    EXPECT_EQ(geometryFlags, 0x100u);
    ASSERT_EQ(shapes.Count(), 1u);
    EXPECT_EQ(shapes[0].bytes[15], 15);
    ASSERT_EQ(cylinders.Count(), 2u);
    EXPECT_EQ(cylinders[1].index, 2u);
    EXPECT_EQ(cylinders[1].z, 5.0f);
    TArray<uint8_t> flags;
    TArray<uint32_t> counts;
    TArray<float> planes;
    ModelLoadSightPlanes(file, &flags, &counts, &planes);
    ASSERT_EQ(flags.Count(), 2u);
    EXPECT_EQ(flags[0], 12);
    EXPECT_EQ(flags[1], 4);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(planes.Count(), 12u);
    EXPECT_EQ(planes[7], 5.0f);
    HandleClose(HandleToRec(file));

    EXPECT_FALSE(ModelLoadCollisionFile(Pseudo(MINIMAL_FILE_ID).c_str(), nullptr));
    EXPECT_EQ(CLogLines::Get().Count(L"Model: collision data for model file '0x010001' could not be opened"), 1u);
}

}  // namespace
