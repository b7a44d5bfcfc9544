// The map view layer, driven by the window's camera and the character
// client's notifications, and the full-map image layer of whole-map mode.
#include "qm/ui/game/map/gmmaplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charcliquest.h"

namespace {

// Two layers of the map window work over one camera, which they point to but do not own, so it
// must outlive them. The view layer hands the camera's visible rectangle and player position to
// its CMapView on each update and turns client notifications into marker and explored changes. The
// image layer cuts a DXT1 picture into blocks, makes each a texture of one tile-grid model, and
// lays an edge mask over it that is rebuilt when the view leaves the rectangle last covered.
const unsigned IMAGE_BLOCK = 256;                          // texels of a block's side
const unsigned IMAGE_BLOCK_DXT = IMAGE_BLOCK / 4;          // DXT blocks of its side
const unsigned IMAGE_BLOCK_BYTES = IMAGE_BLOCK_DXT * IMAGE_BLOCK_DXT * 8;
const unsigned IMAGE_EDGE_CELL = 32;

}  // namespace

CMapViewLayer::CMapViewLayer(CMapCamera* camera, bool trail, CMapChunkIo* io) : m_camera(camera) {
    // Init comes first because it resets the bounds, amount and transparency set below; it leaves
    // the transparency at 0, which would draw everything with alpha 0. The map rectangle must be
    // in before SetChallenge, since the view works out a marker angle from it.
    m_view.Init(camera->World(), 0, io);
    m_view.SetMapRect(camera->MapRect());
    const GmMapRect& b = camera->PanBounds();
    const float bounds[4] = {(float)b.x0, (float)b.y0, (float)b.x1, (float)b.y1};
    m_view.SetBounds(bounds);
    m_view.EnableTrail(trail);
    m_view.SetAmount(1);
    m_view.SetTransparency(1);
    int32_t challenge = -1;
    AgentPoint location = {};
    // Picks up a challenge that is already current; later changes arrive through OnBroadcast.
    if (CharCliChallengeGetCurrent(&challenge, &location, nullptr))
        SetChallenge(challenge, location.x, location.y);
}

CMapViewLayer::~CMapViewLayer() {
    m_view.Destroy();
}

void CMapViewLayer::Update(float seconds) {
    float r[4];
    m_camera->VisibleRect(r);
    // The window and the player go in before the view's own Update, which requests chunks for that
    // window.
    m_view.SetViewRect(r);
    m_view.SetRenderRect(r);
    m_view.SetPlayerPosition(m_camera->m_player);
    m_view.Update(seconds);
}

void CMapViewLayer::SetChallenge(int32_t id, float x, float y) {
    GmMapPoint p = {x, y};
    // An infinite x stands for no location. It skips the conversion, so the view still finds it
    // infinite and hides the marker.
    if (!std::isinf(x))
        p = GmMapPointToWorld(m_camera->MapRect(), x, y);
    // The first slot stays empty, so the view falls back to the second, the one that turns.
    const float none = std::numeric_limits<float>::infinity();
    m_view.SetMarkers(id, {none, none}, p);
}

void CMapViewLayer::OnBroadcast(unsigned id, const void* data) {
    const CharCliChallengeNote* note = (const CharCliChallengeNote*)data;
    switch (id) {
    case UI_MSG_MAP_EXPLORED: {
        // The note is not read here: a player at (100, 200) gives about (47.9, 147.9, 152.1,
        // 252.1).
        const GmMapPoint p = m_camera->m_player;
        const float r = GM_MAP_EXPLORED_REACH;
        const float rect[4] = {p.x - r, p.y - r, p.x + r, p.y + r};
        m_view.UpdateExplored(rect);
        break;
    }
    case UI_MSG_CHALLENGE_ADDED:
    case UI_MSG_CHALLENGE_LOCATED:
    case UI_MSG_CHALLENGE_ACTIVE:
    case UI_MSG_CHALLENGE_NOTED: {
        if (!note)
            break;
        int32_t active = -1;
        // With no current challenge the notified one is shown; otherwise only a note about the
        // current one may move the marker.
        if (!CharCliChallengeGetCurrent(&active, nullptr, nullptr) || active == note->challenge)
            SetChallenge(note->challenge, note->location.x, note->location.y);
        break;
    }
    case UI_MSG_CHALLENGE_REMOVED:
        // The marker's kind is the id given by SetChallenge, so removing another challenge leaves
        // the marker alone.
        if (note && m_view.MarkerKind() == note->challenge)
            m_view.ClearMarkers();
        break;
    case UI_MSG_CHALLENGE_CLEARED: m_view.ClearMarkers(); break;
    default: break;
    }
}

GmMapImageBlocks GmMapCutImage(const uint8_t* dxt1, unsigned width, unsigned height) {
    GmMapImageBlocks out;
    // Partial blocks count as whole ones: 600 texels give (600 + 255) / 256 = 3 columns.
    out.columns = (width + IMAGE_BLOCK - 1) / IMAGE_BLOCK;
    out.rows = (height + IMAGE_BLOCK - 1) / IMAGE_BLOCK;
    const unsigned sourceRow = width / 4, sourceRows = height / 4;
    for (unsigned r = 0; r < out.rows; ++r)
        for (unsigned c = 0; c < out.columns; ++c) {
            // Zero filled, so what the image does not reach decodes as opaque black in DXT1.
            std::vector<uint8_t> block(IMAGE_BLOCK_BYTES, 0);
            for (unsigned line = 0; line < IMAGE_BLOCK_DXT; ++line) {
                const unsigned y = r * IMAGE_BLOCK_DXT + line, x = c * IMAGE_BLOCK_DXT;
                // The test on x also keeps the unsigned sourceRow - x below from wrapping.
                if (y >= sourceRows || x >= sourceRow)
                    continue;
                const unsigned count = std::min(IMAGE_BLOCK_DXT, sourceRow - x);
                // Lines are 512 bytes apart in the block and 8 * sourceRow in the image. At a
                // width of 600 the third column starts at 128 of 150 DXT blocks, so 22 of them,
                // 176 bytes, are copied.
                memcpy(block.data() + 8 * IMAGE_BLOCK_DXT * line, dxt1 + 8 * ((size_t)y * sourceRow + x), 8 * count);
            }
            out.blocks.push_back(std::move(block));
        }
    return out;
}

CMapImageLayer::CMapImageLayer(CMapCamera* camera, uint32_t imageFile) : m_camera(camera) {
    void** bits = nullptr;
    EGrFormat format = GR_FORMATS;
    Coord2u dims = {};
    unsigned levels = 0;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    if (imageFile) {
        ArchiveFileIdToPath(imageFile, 0, path, FILE_PSEUDO_PATH_CHARS);
        if (!GrImageLoadFromFile(path, &bits, nullptr, &format, &dims, &levels))
            bits = nullptr;
    }
    // GmMapCutImage counts on 8-byte DXT blocks, and a side under 4 texels has no whole one.
    if (bits && (format != GR_FORMAT_DXT1 || dims.x < 4 || dims.y < 4)) {
        LogPrintf(LOG_ERROR, "MapWindow: the full-map image %#x is not a DXT1 image; nothing drawn", imageFile);
        GrImageFree(bits);
        bits = nullptr;
    }
    if (bits) {
        const GmMapImageBlocks cut = GmMapCutImage((const uint8_t*)bits[0], dims.x, dims.y);
        GrImageFree(bits);
        std::vector<HGrMaterial> materials;
        const Coord2u side = {IMAGE_BLOCK, IMAGE_BLOCK};
        for (const std::vector<uint8_t>& block : cut.blocks) {
            // The texture takes this allocation over, so it is not freed here.
            void** image = GrImageAlloc(GR_FORMAT_DXT1, side, 1, nullptr);
            memcpy(image[0], block.data(), block.size());
            HGrTexture texture =
                GrTextureCreate(image, GR_FORMAT_DXT1, side, 1, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_MIPMAPS);
            const int op = 7;
            const uint32_t layer = 410;
            materials.push_back(GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x3E0, 0));
            if (texture)
                HandleClose(HandleToRec(texture));
        }
        // Model space has y negated: 3 columns and 2 rows span (0, -512, 768, 0). The materials
        // are row-major, as the cut made them.
        const float rect[4] = {0, -(float)(IMAGE_BLOCK * cut.rows), (float)(IMAGE_BLOCK * cut.columns), 0};
        m_image = MapBuildTileGridModel(rect, cut.columns, cut.rows, IMAGE_BLOCK, IMAGE_BLOCK, false, materials.data());
        for (HGrMaterial m : materials)
            if (m)
                GrMaterialClose(m);
        if (m_image) {
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetWorldTransform(m_image, 0);
        }
    }
    // Builds the edge mask at once, from the camera as it stands.
    Update(0);
}

CMapImageLayer::~CMapImageLayer() {
    if (m_edge)
        GrModelClose(m_edge);
    if (m_image)
        GrModelClose(m_image);
}

void CMapImageLayer::Update(float) {
    const float z = m_camera->GetZoom();
    const float* size = m_camera->VisibleSize();
    const float e[2] = {size[0] / z, size[1] / z};
    const GmMapPoint c = m_camera->Centre();
    // The visible rectangle in model space. A size of 800 x 600 at zoom 2 around (1000, 500) gives
    // (800, -650, 1200, -350).
    const float v[4] = {c.x - e[0] / 2, -c.y - e[1] / 2, c.x + e[0] / 2, -c.y + e[1] / 2};
    const float* k = m_covered;
    // Panning or zooming inside the covered rectangle costs nothing. The build count forces the
    // first build, as m_covered starts out all zero.
    if (m_edgeBuilds && v[0] >= k[0] && v[1] >= k[1] && v[2] <= k[2] && v[3] <= k[3])
        return;
    std::copy(v, v + 4, m_covered);
    const GmMapRect& b = m_camera->PanBounds();
    // Negating y swaps the two edges, so y1 gives the lower bound.
    const float bounds[4] = {(float)b.x0, -(float)b.y1, (float)b.x1, -(float)b.y0};
    ++m_edgeBuilds;
    if (m_edge)
        MapUpdateEdgeMaskModel(m_edge, bounds, IMAGE_EDGE_CELL, v);
    else if ((m_edge = MapCreateEdgeMaskModel(bounds, IMAGE_EDGE_CELL, v))) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(m_edge, 0);
    }
}

void CMapImageLayer::Render() {
    // Without an image the edge mask is not drawn either.
    if (!m_image)
        return;
    m_camera->ApplyTransforms();
    // The mask comes second, over the image; a count of 1 leaves a null mask out.
    HGrModel models[2] = {m_image, m_edge};
    const unsigned count = m_edge ? 2 : 1;
    GrModelSetCameraArray(count, models);
    GrDeviceRender(nullptr, count, models, 0);
}
