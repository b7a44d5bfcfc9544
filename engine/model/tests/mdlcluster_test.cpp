// Cluster models: each file's one geoset and its texture's place in a list
// shared by textures of one folder and name in any letter case, the files
// that cannot be merged logged and left as the caller set them.
#include <string>
#include <vector>

#include "engine/gr/grgeo.h"
#include "engine/gr/grtexture.h"
#include "engine/model/mdlcluster.h"
#include "engine/model/tests/mdlfixture.h"
#include "testpaths.h"

namespace {

// The generator's two folders of cluster models (one per set).
struct Folders {
    HostFolder a{"qm-cluster-a"}, b{"qm-cluster-b"};
    bool ok = false;
};

Folders& Generated() {
    static Folders* s_folders = [] {
        Folders* f = new Folders;
        auto run = [](const HostFolder& folder, const char set[]) {
            return folder.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/clustergen' --out '" +
                              folder.Unix("") + "' --set " + set + " >'" + folder.Unix("gen.log") + "' 2>&1");
        };
        f->ok = run(f->a, "a") && run(f->b, "b");
        return f;
    }();
    return *s_folders;
}

std::wstring Path(const HostFolder& folder, const char name[]) {
    const std::string path = folder.Win(name);
    return std::wstring(path.begin(), path.end());
}

class ModelCluster : public mdltest::CModelFixture {
protected:
    // The call's outputs, every entry cleared first as its callers clear them.
    struct Result {
        std::vector<HGrGeoset> geosets;
        std::vector<unsigned> indices;
        std::vector<HGrTexture> textures;
        std::vector<uint32_t> flags;
        unsigned textureCount = 0;
    };
    Result Create(const std::vector<std::wstring>& paths) {
        std::vector<const wchar_t*> names;
        for (const std::wstring& p : paths)
            names.push_back(p.c_str());
        Result r;
        const size_t n = paths.size();
        r.geosets.assign(n, nullptr);
        r.indices.assign(n, 99);
        r.textures.assign(n, nullptr);
        r.flags.assign(n, 0xFF);
        ModelCreateCluster((unsigned)n, names.data(), r.geosets.data(), &r.textureCount, r.indices.data(),
                           r.textures.data(), r.flags.data());
        m_results.push_back(r);
        return r;
    }
    void TearDown() override {
        for (const Result& r : m_results) {
            for (HGrGeoset g : r.geosets)
                HandleCloseSafe(HandleToRec(g));
            for (HGrTexture t : r.textures)
                HandleCloseSafe(HandleToRec(t));
        }
        CModelFixture::TearDown();
    }
    std::vector<Result> m_results;
};

TEST_F(ModelCluster, TexturesOfOneFolderAndNameAreShared) {
    const Folders& f = Generated();
    ASSERT_TRUE(f.ok);
    const Result r = Create({Path(f.a, "one.mdl"), Path(f.a, "two.mdl"), Path(f.b, "three.mdl")});
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.geosets[i]) << i;
        EXPECT_EQ(r.flags[i], MODEL_CLUSTER_TEX_COORDS) << i;
    }
    // "Leaf.tga" and "LEAF.TGA" beside each other are one texture; "leaf.tga" of the other folder another.
    EXPECT_EQ(r.textureCount, 2u);
    EXPECT_EQ(r.indices[0], 0u);
    EXPECT_EQ(r.indices[1], 0u);
    EXPECT_EQ(r.indices[2], 1u);
    EXPECT_TRUE(r.textures[0]);
    EXPECT_TRUE(r.textures[1]);
    EXPECT_FALSE(r.textures[2]);
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(r.geosets[0])), 4u);
}

TEST_F(ModelCluster, OneTextureForThreeFilesLeavesTheRestNull) {
    const Folders& f = Generated();
    ASSERT_TRUE(f.ok);
    const Result r = Create({Path(f.a, "one.mdl"), Path(f.a, "two.mdl"), Path(f.a, "culled.mdl")});
    EXPECT_EQ(r.textureCount, 1u);
    EXPECT_TRUE(r.textures[0]);
    EXPECT_FALSE(r.textures[1]);
    EXPECT_FALSE(r.textures[2]);
}

TEST_F(ModelCluster, FilesThatCannotBeMergedAreLogged) {
    const Folders& f = Generated();
    ASSERT_TRUE(f.ok);
    mdltest::CLogLines::Get().Take();
    const Result r = Create({Path(f.a, "double.mdl"), Path(f.a, "culled.mdl"), Path(f.a, "blend.mdl"),
                             Path(f.a, "missing.mdl")});
    std::vector<std::wstring> lines = mdltest::CLogLines::Get().Take();
    auto count = [&](const std::wstring& text) {
        size_t n = 0;
        for (const std::wstring& line : lines)
            n += line.find(text) != std::wstring::npos;
        return n;
    };
    // Two geosets, and a layer that adds the diffuse colour: refused, their outputs left alone.
    EXPECT_EQ(count(L"Model: GetClusterInfo failed on '" + Path(f.a, "double.mdl") + L"' (undefined)"), 1u);
    EXPECT_EQ(count(L"Model: GetClusterInfo failed on '" + Path(f.a, "blend.mdl") + L"' (undefined)"), 1u);
    for (unsigned i : {0u, 2u}) {
        EXPECT_FALSE(r.geosets[i]);
        EXPECT_EQ(r.indices[i], 0u);
        EXPECT_EQ(r.flags[i], 0xFFu);
    }
    // A material that culls is warned about and used.
    EXPECT_EQ(count(L"ClusterModel '" + Path(f.a, "culled.mdl") + L"' doesn't use GR_MATERIAL_DISABLE_CULLING"), 1u);
    EXPECT_TRUE(r.geosets[1]);
    EXPECT_EQ(r.indices[1], 0u);
    EXPECT_EQ(r.textureCount, 1u);
    // A file that does not open: a null geoset and index 0.
    EXPECT_FALSE(r.geosets[3]);
    EXPECT_EQ(r.indices[3], 0u);
}

}  // namespace
