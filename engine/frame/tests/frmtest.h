// Shared by the tests: procedures that keep what they saw and let a test
// script their answers, and a fixture with a root frame on a 1024 x 768 screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "engine/frame/frmint.h"
#include "engine/gr/grimage.h"

struct SeenMsg {
    FrameProc proc;
    FrameId frameId;
    unsigned msgId;
    unsigned index;  // the class index in the header
    uintptr_t p1;
    bool operator==(const SeenMsg&) const = default;
};

inline std::vector<SeenMsg> g_seen;
// The test's answer for a message; unset or returning false passes it down.
inline std::function<bool(const FrameMsgHdr* hdr, void* p1, void* p2, int* result)> g_script;

inline bool Scripted(const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
    return g_script && g_script(hdr, p1, p2, result);
}

// A class that names its base in message 4 and keeps every message.
inline int Keeping(FrameProc self, FrameProc base, const FrameMsgHdr* hdr, void* p1, void* p2) {
    g_seen.push_back({self, hdr->frameId, hdr->msgId, hdr->reserved, (uintptr_t)p1});
    int result = 0;
    if (Scripted(hdr, p1, p2, &result))
        return result;
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = base;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Three classes: TopProc over MidProc over FrameDefProc.
inline int MidProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return Keeping(MidProc, FrameDefProc, hdr, p1, p2);
}
inline int TopProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return Keeping(TopProc, MidProc, hdr, p1, p2);
}
// One class over FrameDefProc, for frames whose stack does not matter.
inline int PlainProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return Keeping(PlainProc, FrameDefProc, hdr, p1, p2);
}

inline std::vector<unsigned> SeenIds(unsigned msgId) {
    std::vector<unsigned> ids;
    for (const SeenMsg& seen : g_seen) {
        if (seen.msgId == msgId)
            ids.push_back(seen.frameId);
    }
    return ids;
}

inline unsigned CountSeen(FrameId frameId, unsigned msgId) {
    unsigned n = 0;
    for (const SeenMsg& seen : g_seen)
        n += seen.frameId == frameId && seen.msgId == msgId;
    return n;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_script = nullptr;
        FrameSetHooks(nullptr);
        FrameCoreStart(1024, 768);
        m_root = FrameGetRootId();
    }
    void TearDown() override {
        g_script = nullptr;
        FrameCoreStop();
        FrameSetHooks(nullptr);
    }

    FrameId Create(FrameId parent = 0, unsigned style = 0, unsigned code = 0, const wchar_t* name = nullptr) {
        return FrameCreate(parent, style, code, PlainProc, 0, name);
    }

    // A frame at the root's lower-left corner with a size, laid out.
    FrameId CreateBox(FrameVec2 size, FrameId parent = 0, unsigned style = 0) {
        FrameId id = Create(parent, style);
        FrameSetRect(id, {0, 0}, size);
        FrameLayoutPass();
        return id;
    }

    FrameId m_root = 0;
};

// Frames that answer the measure message with a size of the test's choosing.
class FrameLayoutTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void* p2, int*) {
            if (hdr->msgId == FRAME_MSG_MEASURE && m_sizes.count(hdr->frameId)) {
                auto* measure = (FrameMsgMeasure*)p1;
                m_limits[hdr->frameId] = {measure->innerWidth, measure->innerHeight};
                *measure->result = m_sizes[hdr->frameId];
                return true;
            }
            if (hdr->msgId == FRAME_MSG_GET_MARGINS && m_margins.count(hdr->frameId)) {
                *(FrameRect*)p2 = m_margins[hdr->frameId];
                return true;
            }
            return false;
        };
    }

    FrameVec2 Position(FrameId id) {
        FrameVec2 position;
        FrameGetGeometry(id, &position, nullptr, nullptr, nullptr);
        return position;
    }
    FrameVec2 Size(FrameId id) {
        FrameVec2 size;
        FrameGetGeometry(id, nullptr, &size, nullptr, nullptr);
        return size;
    }

    std::map<FrameId, FrameVec2> m_sizes;
    std::map<FrameId, FrameVec2> m_limits;
    std::map<FrameId, FrameRect> m_margins;
};

inline bool operator==(const FrameVec2& a, const FrameVec2& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const FrameRect& a, const FrameRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline std::ostream& operator<<(std::ostream& out, const FrameVec2& v) {
    return out << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const FrameRect& r) {
    return out << "{" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << "}";
}

// A 32 x 32 cursor image whose pixels the tests never look at.
inline HGrTexture CursorTestTexture() {
    void** bits = GrImageAlloc(GR_FORMAT_DXT1, Coord2u(32, 32), 1, nullptr);
    memset(bits[0], 0x5A, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, Coord2u(32, 32), 0));
    HGrTexture texture =
        GrTextureCreate(bits, GR_FORMAT_DXT1, Coord2u(32, 32), 1, GR_TEXTURE_CURSOR | GR_TEXTURE_ENABLE_MODIFICATION);
    GrImageFree(bits);
    return texture;
}
