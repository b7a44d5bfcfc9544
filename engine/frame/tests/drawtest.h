// Shared by the drawing tests: the frame system started on a device of the
// recording back-end, frames whose content the test builds, and renders
// driven without an event context.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "engine/frame/frmcachetest.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/tests/frmtest.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/tests/grrecorder.h"

// A quad of solid white over the box: what the text tests plug in for a text renderer.
inline HGrModel DrawTestWhiteQuad(const FrameRect& box) {
    HGrTexture texture = GrTextureCreateSolid(0xFFFFFFFF);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(HandleToRec(texture));
    HGrModel model = FrModelCreateQuad(box, {0, 0}, {1, 1}, material);
    GrMaterialClose(material);
    return model;
}

// Where each device record of what was sent starts: a draw batch's records
// count as one, its size in its fourth word.
inline std::vector<size_t> DrawTestRecords(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> records;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = LeGet32(&bytes[at]);
        const uint32_t type = LeGet32(&bytes[at + 4]);
        records.push_back(at);
        const size_t step = type == DDI_CMD_DRAW_BATCH ? LeGet32(&bytes[at + 12]) : size;
        if (!step)
            break;
        at += step;
    }
    return records;
}

inline std::vector<uint32_t> DrawTestRecordTypes(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> types;
    for (size_t at : DrawTestRecords(bytes))
        types.push_back(LeGet32(&bytes[at + 4]));
    return types;
}

using BuildFunc = std::function<void(FrameId id, const FrameMsgBuildContent& msg)>;

inline bool operator==(const FrameDrawCommand& a, const FrameDrawCommand& b) {
    return a.type == b.type && a.index == b.index && a.count == b.count;
}
inline std::ostream& operator<<(std::ostream& out, const FrameDrawCommand& c) {
    return out << "{" << c.type << ", " << c.index << ", " << c.count << "}";
}

class DrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() { W9xInstall(); }  // art files load on the file workers
    void SetUp() override {
        g_seen.clear();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void*, int*) {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                m_built[hdr->frameId].push_back(*(const FrameMsgBuildContent*)p1);
                auto it = m_builders.find(hdr->frameId);
                if (it != m_builders.end() && it->second)
                    it->second(hdr->frameId, *(const FrameMsgBuildContent*)p1);
            } else if (hdr->msgId == FRAME_MSG_VIEWPORT) {
                m_viewports.push_back({hdr->frameId, *(const FrameMsgViewport*)p1});
            } else if (hdr->msgId == FRAME_MSG_RENDER) {
                m_renderElapsed.push_back(*(const float*)p1);
            }
            return false;
        };
        FrameSetHooks(nullptr);
        m_dev = CreateQuietDevice();
        Recorder::s_adapterCaps = 0x40;  // a hardware cursor: no software cursor models
        FrSysStart(m_dev, 1024, 768);
        m_root = FrameGetRootId();
    }
    void TearDown() override {
        FrameShutdown();
        g_script = nullptr;
        m_builders.clear();
        GrDeviceFlush(m_dev);
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }

    // A frame at offset (from the parent's lower-left corner) with a size.
    FrameId Box(FrameVec2 offset, FrameVec2 size, FrameId parent = 0, unsigned style = 0, BuildFunc build = {}) {
        const FrameId id = FrameCreate(parent, style, 0, PlainProc, 0);
        FrameSetRect(id, offset, size);
        m_builders[id] = std::move(build);
        return id;
    }

    // One tick and render of the frame system, as the event context runs them.
    void Render(unsigned ms = 16) {
        FrSysTick(ms);
        EventRenderOut out = {};
        FrSysRender(&out);
    }

    // What one render sends to the device.
    std::vector<uint8_t> RenderSent(unsigned ms = 16) {
        GrDeviceFlush(m_dev);
        Recorder::Reset();
        Render(ms);
        GrDeviceFlush(m_dev);
        return Recorder::Sent(DeviceIndex(m_dev));
    }

    static std::vector<FrameDrawCommand> Commands() {
        const TArray<FrameDrawCommand>& c = FrCacheGetCommands();
        return std::vector<FrameDrawCommand>(c.begin(), c.end());
    }
    static std::vector<HGrModel> Models() {
        const TArray<HGrModel>& m = FrCacheGetModels();
        return std::vector<HGrModel>(m.begin(), m.end());
    }
    static std::vector<HGrModel> Layer(FrameId id, unsigned layer) {
        const CFrameContent& c = FrameFromId(id)->m_content;
        if (layer >= c.m_layers.Count())
            return {};
        return std::vector<HGrModel>(c.m_layers[layer].begin(), c.m_layers[layer].end());
    }
    static uint32_t Colour(HGrModel model) { return IGrModelFromHandle(model)->m_submodel[0].colour; }
    static uint32_t Visible(HGrModel model) { return IGrModelFromHandle(model)->m_submodel[0].visible; }
    static std::vector<FrameModelVertex> Vertices(HGrModel model) {
        const GrGeosetData* data = IGrModelFromHandle(model)->m_submodel[0].geoset->m_data;
        std::vector<FrameModelVertex> v(data->m_vertexCount);
        memcpy(v.data(), data->m_vertices.Ptr(), v.size() * sizeof(FrameModelVertex));
        return v;
    }
    static std::vector<uint16_t> Indices(HGrModel model) {
        const GrGeosetData* data = IGrModelFromHandle(model)->m_submodel[0].geoset->m_data;
        return std::vector<uint16_t>(data->m_indices.begin(), data->m_indices.end());
    }

    HGrDevice m_dev = nullptr;
    FrameId m_root = 0;
    std::map<FrameId, BuildFunc> m_builders;
    std::map<FrameId, std::vector<FrameMsgBuildContent>> m_built;
    std::vector<std::pair<FrameId, FrameMsgViewport>> m_viewports;
    std::vector<float> m_renderElapsed;
};
