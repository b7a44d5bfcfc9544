// Shared by the control tests: the frame system on the recording device, a
// parent that keeps the notifications its children raise, input sent as the
// frame system receives it, and a decoder that answers coded text when told.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/ctldef.h"
#include "engine/frame/tests/drawtest.h"

struct Notified {
    FrameId childId;
    unsigned notifyId;
    uintptr_t param;
    bool operator==(const Notified&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Notified& n) {
    return out << "{" << n.childId << ", " << n.notifyId << ", " << n.param << "}";
}

inline std::vector<Notified> g_notified;
// What the parent does with a notification besides keeping it.
inline std::function<void(const FrameMsgNotify& notify)> g_onNotify;

// A dialog parent that keeps its children's notifications (the frame
// system's own, below 6, too).
inline int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        g_notified.push_back({notify->frameId, notify->notifyId, notify->notifyParam});
        if (g_onNotify)
            g_onNotify(*notify);
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Coded text is answered when the test says, as "[coded]".
struct TestDecode {
    std::wstring coded;
    FrameTextResultFunc result;
    void* param;
};
inline std::vector<TestDecode> g_decodes;
inline void TestDecoderDecode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    g_decodes.push_back({coded, result, param});
}
inline void TestDecoderCancel(FrameTextResultFunc, void* param) {
    for (size_t i = 0; i < g_decodes.size(); ++i) {
        if (g_decodes[i].param == param) {
            g_decodes.erase(g_decodes.begin() + (long)i);
            return;
        }
    }
}
inline void DeliverDecodes() {
    std::vector<TestDecode> pending;
    pending.swap(g_decodes);
    for (const TestDecode& d : pending) {
        const std::wstring text = L"[" + d.coded + L"]";
        d.result(text.c_str(), d.param);
    }
}

class ControlTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        g_notified.clear();
        g_onNotify = nullptr;
        g_decodes.clear();
        static const FrameTextDecoder decoder = {TestDecoderDecode, TestDecoderCancel};
        FrameTextSetDecoder(&decoder);
        m_dialog = FrameCreate(0, 0, 0, ParentProc, 0);
        FrameSetRect(m_dialog, {0, 0}, {800, 600});
        // The mouse where an earlier test left it would hover a new frame.
        const FrameVec2 root = FrameGetRootSize();
        MoveTo({root.x - 1, root.y - 1});
    }
    void TearDown() override {
        g_onNotify = nullptr;
        FrameTextSetDecoder(nullptr);
        DrawTest::TearDown();
        g_decodes.clear();
    }

    FrameId Make(FrameProc proc, FrameVec2 at, FrameVec2 size, unsigned style = 0, uintptr_t param = 0,
                 FrameId parent = 0, unsigned code = 0) {
        const FrameId id = FrameCreate(parent ? parent : m_dialog, style, code, proc, param);
        FrameSetRect(id, at, size);
        return id;
    }

    // The mouse at a point of root units, as the event layer reports it.
    static EventMouseData Mouse(FrameVec2 at, unsigned button = 0, unsigned buttons = 0) {
        const FrameVec2 root = FrameGetRootSize();
        return {button, 0, at.x / root.x, at.y / root.y, buttons, 0};
    }
    static FrameRect RectOf(FrameId id) { return FrameFromId(id)->m_rect.m_frame; }  // root units
    static FrameVec2 CentreOf(FrameId id) {
        const FrameRect r = RectOf(id);
        return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    static void MoveTo(FrameVec2 at, unsigned buttons = 0) { FrameMouseOnMove(Mouse(at, 0, buttons)); }
    static void Press(FrameVec2 at, unsigned button = 0) {
        MoveTo(at);
        FrameMouseOnDown(Mouse(at, button, 1u << button));
    }
    static void Release(FrameVec2 at, unsigned button = 0) { FrameMouseOnUp(Mouse(at, button, 0)); }
    static void Click(FrameVec2 at, unsigned button = 0) {
        Press(at, button);
        Release(at, button);
    }
    static void Key(unsigned key, unsigned modifiers = 0) {
        FrameKeyOnDown({key, 0, modifiers});
        FrameKeyOnUp({key, 0, modifiers});
    }
    std::vector<unsigned> Codes(FrameId child) const {
        std::vector<unsigned> codes;
        for (const Notified& n : g_notified) {
            if (n.childId == child && n.notifyId >= FRAME_NOTIFY_EX)
                codes.push_back(n.notifyId);
        }
        return codes;
    }

    size_t Count(FrameId child, unsigned code) const {
        size_t n = 0;
        for (const Notified& x : g_notified)
            n += x.childId == child && x.notifyId == code;
        return n;
    }
    std::vector<uintptr_t> Params(FrameId child, unsigned code) const {
        std::vector<uintptr_t> params;
        for (const Notified& x : g_notified) {
            if (x.childId == child && x.notifyId == code)
                params.push_back(x.param);
        }
        return params;
    }

    FrameId m_dialog = 0;
};

// What the control answers to the measure message itself (FrameMeasure adds margins).
inline FrameVec2 MeasureMsg(FrameId id, FrameVec2 limit) {
    FrameVec2 result = {0, 0};
    FrameMsgMeasure measure = {limit.x, limit.y, &result};
    CMsgSend(FrameFromId(id), FRAME_MSG_MEASURE, &measure, nullptr);
    return result;
}
// A text model builder that keeps the colour of each line it builds.
inline std::vector<uint32_t> g_textColours;
inline HGrModel ColourKeepingTextBuilder(HGrFont, const wchar_t[], unsigned, float, const float[3],
                                         const FrameRect& box, uint32_t colour, unsigned) {
    g_textColours.push_back(colour);
    return DrawTestWhiteQuad(box);
}
inline bool LayerInvalid(FrameId id, unsigned layer) {
    return (FrameFromId(id)->m_content.m_invalid & 1u << layer) != 0;
}
