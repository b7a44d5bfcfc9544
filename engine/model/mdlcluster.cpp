// Cluster models: each file's one geoset and one texture for a caller that
// draws many small models merged, checked to be simple enough for that.
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/model/mdlcluster.h"
#include "engine/model/mdlpriv.h"

namespace {

const uint32_t TEXTURE_FLAGS = 2;
const uint32_t FVF_MORE_TEX_COORDS = 0x300;
const unsigned MAX_FILES_ON_STACK = 256;

// The texture list of one call.
struct TextureEntry {
    // Both pointers are borrowed, from the caller's file names or from a geometry's texture paths,
    // so an entry stays good only while that geometry's record is held.
    const wchar_t* base;  // the path the texture's directory comes from
    // Length of base up to its file name, separator included: 4 for Foo\Bar.blp. Only this prefix
    // of base is compared.
    unsigned directoryChars;
    const wchar_t* texture;
};

struct Key {
    explicit Key(const wchar_t fileName[]) { ModelFileNameKey(fileName, text, PATH_MAX_CHARS); }
    wchar_t text[PATH_MAX_CHARS];
};

// One geoset and one material: a layered one may only turn culling off and
// draw its first layer blended by alpha, cut out or not.
bool Mergeable(const ModelGeometry* g) {
    const MdlLayeredMtls& layered = g->m_layeredMtls;
    const MdlBinaryMtls& binary = g->m_binaryMtls;
    // Exactly one material in total, so a geometry with one layered and one binary material is
    // turned away. A lone binary material needs no further check below.
    if (g->m_geosets.Count() != 1 || layered.mtlCount + binary.mtlCount != 1 || layered.texSourceFlag ||
        binary.texSourceFlag)
        return false;
    if (!layered.mtlCount)
        return true;
    const MdlLayeredMtl& m = layered.mtls[0];
    return !(m.flags & ~GR_MATERIAL_DISABLE_CULLING) && m.layerCount &&
           !(layered.layerFlags[m.firstLayer] & ~GR_TEXFLAG_ALPHA_CUTOUT) &&
           layered.texOp[m.firstLayer] == GR_TEXOP_BLEND_ALPHA;
}

// Finds or adds the texture of one file and returns its place in the list, which is also its place
// in textures. A call adds at most one entry, so a textures array as long as the file list is
// enough.
unsigned TextureIndex(TArray<TextureEntry>* list, const wchar_t fileName[], const ModelGeometry* g,
                      HGrTexture textures[]) {
    const wchar_t* texture = g->m_texturePaths.Count() ? g->m_texturePaths.Get(0) : nullptr;
    // A relative texture path takes its directory from the model file, an absolute one from
    // itself. A geometry without a texture path also falls back to the model file.
    const wchar_t* base = !texture || PathIsRelative(texture) ? fileName : texture;
    const unsigned directory = (unsigned)(OsPathGetFileName(base) - base);
    for (unsigned i = 0; i < list->Count(); ++i) {
        const TextureEntry& e = (*list)[i];
        // Two entries without a texture match as well, since both pointers are null; one with and
        // one without never do.
        const bool sameName = e.texture && texture ? !StrCmpI(e.texture, texture) : e.texture == texture;
        if (sameName && e.directoryChars == directory && !StrCmpI(e.base, base, directory))
            return i;
    }
    const unsigned index = list->Add(TextureEntry{base, directory, texture});
    textures[index] = nullptr;
    if (texture) {
        wchar_t path[PATH_MAX_CHARS];
        if (directory) {
            wchar_t folder[PATH_MAX_CHARS];
            PathGetDirectory(folder, base, PATH_MAX_CHARS);
            PathCombine(path, folder, texture, PATH_MAX_CHARS);
        } else {
            StrCopy(path, texture, PATH_MAX_CHARS);
        }
        textures[index] = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    }
    return index;
}

}  // namespace

void ModelCreateCluster(unsigned fileCount, const wchar_t* const fileNames[], HGrGeoset geosets[],
                        unsigned* textureCount, unsigned textureIndices[], HGrTexture textures[],
                        uint32_t clusterFlags[]) {
    ASSERT_TEXT(fileCount, "fileNameCount");
    ASSERT_TEXT(fileNames, "fileNames");
    ASSERT_TEXT(geosets, "geosets");
    ASSERT_TEXT(textureCount, "textureCount");
    ASSERT_TEXT(textureIndices, "textureIndices");
    ASSERT_TEXT(textures, "textures");
    ASSERT_TEXT(clusterFlags, "clusterFlags");
    TArray<ModelGeometry*> geometries;
    geometries.SetCountExact(fileCount);
    for (unsigned i = 0; i < fileCount; ++i) {
        ModelGeometry* g = nullptr;
        ModelLoadFile(fileNames[i], &g, nullptr, nullptr);
        if (g) {
            ModelFileRecordAcquire(g);
            // A geometry without parts is given back at once and then counts as a file that did
            // not load.
            if (!g->PartCount()) {
                ModelFileRecordRelease(g, true);
                g = nullptr;
            }
        }
        geometries[i] = g;
    }
    TArray<TextureEntry> list(MAX_FILES_ON_STACK);
    for (unsigned i = 0; i < fileCount; ++i) {
        ModelGeometry* g = geometries[i];
        textureIndices[i] = 0;
        if (!g) {
            // clusterFlags is not written for such a file.
            geosets[i] = nullptr;
            continue;
        }
        if (!Mergeable(g)) {
            LogPrintf(LOG_ERROR, L"Model: GetClusterInfo failed on '%s' %S", Key(fileNames[i]).text, "(undefined)");
            continue;
        }
        if (g->m_layeredMtls.mtlCount && !(g->m_layeredMtls.mtls[0].flags & GR_MATERIAL_DISABLE_CULLING))
            LogPrintf(LOG_WARNING, L"ClusterModel '%s' doesn't use GR_MATERIAL_DISABLE_CULLING", Key(fileNames[i]).text);
        ASSERT_TEXT(g->m_geosets.Count() == 1, "m_geoCount == 1");
        ModelBuildGeosets(g);
        // The duplicate is what the caller keeps, so it does not depend on the record released at
        // the end. ModelBuildGeosets has to run first, as its result is read here.
        geosets[i] = HandleFromRec<HGrGeoset>(HandleDuplicate(HandleToRec(g->m_grGeosets[0])));
        textureIndices[i] = TextureIndex(&list, fileNames[i], g, textures);
        // The two flags are independent. Either bit of FVF_MORE_TEX_COORDS in the vertex format
        // word is enough for the second.
        clusterFlags[i] = ((g->m_geometryFlags & MODEL_GEOMETRY_FLAG_ALT_MTLS) ? MODEL_CLUSTER_ALT_MTLS : 0) |
                          ((g->m_geosets[0].head[5] & FVF_MORE_TEX_COORDS) ? MODEL_CLUSTER_TEX_COORDS : 0);
    }
    *textureCount = list.Count();
    for (unsigned i = list.Count(); i < fileCount; ++i)
        textures[i] = nullptr;
    // The records are released only after the last TextureIndex call, because the list compares
    // against path pointers that belong to them.
    for (ModelGeometry* g : geometries) {
        if (g)
            ModelFileRecordRelease(g, true);
    }
}
