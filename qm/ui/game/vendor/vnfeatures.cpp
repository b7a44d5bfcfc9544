// The account features summary of the unlock pages: which features the
// account still has to pay for an unlock in place of points, as one
// sentence; the type that would pay for the page's selection is
// highlighted. Rebuilt when a feature's count changes.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/uidistrict.h"

namespace {

// Turns the account's counts of unlock features into a sentence, a cost text and an affordability
// answer. VnFeaturesTypeOfKind maps a page's kind to the feature type that would pay, and the
// control's highlight, the afford test and the cost text all use it, so they agree. The control
// keeps only its kind and rebuilds the sentence when the kind changes or a feature broadcast
// arrives. Counts are asked for afresh on each call, so there is no cached copy to go stale.
const unsigned CHILD_TEXT = 0;
const unsigned TEXT_NONE = 100298, TEXT_NOTHING = 3, TEXT_TYPE = 1065, TEXT_SENTENCE = 1066, TEXT_TWO = 1067,
               TEXT_JOIN = 1068, TEXT_JOIN_LAST = 1069;

// The markup pieces go in as coded literals, which the text shows as markup.
void AppendMarkup(TArray<wchar_t>* out, const wchar_t* piece) {
    TextBufferAppendCoded(out, TextEncodeLiteral(piece));
}

// One type's words: its count and the feature's name, highlighted when asked.
void TypeText(TArray<wchar_t>* out, unsigned type, bool highlighted) {
    ASSERT_TEXT(type < UI_UNLOCK_TYPES, "accountUnlockType < ACCOUNT_UNLOCK_TYPES");
    // A type without a name comes back as TEXT_NONE; the nothing text stands in for it below.
    const unsigned name = UiUnlockTypeGetNameId(type);
    // The empty entry ends the list, since the text calls are given no count.
    const TextParam params[] = {{TEXT_PARAM_NUM1, UiAccountFeatureGetCount(type)},
                                {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(name == TEXT_NONE ? TEXT_NOTHING : name)},
                                {}};
    if (highlighted)
        AppendMarkup(out, L"<c=@Quest>");
    TextBufferAppendParams(out, TEXT_TYPE, params);
    if (highlighted)
        AppendMarkup(out, L"</c>");
}

// first and second are themselves coded texts, nested as segments; this is how a sentence of any
// length grows out of two-part joins.
void Join(TArray<wchar_t>* out, unsigned text, const wchar_t* first, const wchar_t* second) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, first}, {TEXT_PARAM_SEGMENT1 + 1, 0, second}, {}};
    TextBufferEncodeParams(out, text, params);
}

class CVnFeatures : public CUiCtl {
public:
    void OnCreate(void*) override {
        ASSERT_TEXT(FrameTestStyles(m_frameId, VN_FEATURES_STYLE_INCLUDE_ALL),
                    "style & ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_ALL");
        // Marked up: the highlighted type's colour is markup.
        FrameCreate(m_frameId, 0, CHILD_TEXT, CtlTextMlProc, 0, L"TxtFeatures");
        FrameRegisterBroadcast(m_frameId, UI_MSG_ACCOUNT_FEATURE);
        Rebuild();
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(FrameGetChild(m_frameId, CHILD_TEXT), {m.innerWidth, 0});
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_TEXT), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }
    void SetKind(unsigned kind) {
        if (kind == m_kind)
            return;
        m_kind = kind;
        Rebuild();
    }
    // The kind is mapped to a type again on every rebuild, because the answer moves with the
    // counts: when type 0 runs out, kind 0 moves its highlight to type 1. The new text may need
    // another height, hence the new layout.
    void Rebuild() {
        TArray<wchar_t> sentence;
        VnFeaturesSentence(&sentence, VnFeaturesTypeOfKind(m_kind));
        CtlTextMlSetCodedText(FrameGetChild(m_frameId, CHILD_TEXT), sentence.Ptr());
        FrameInvalidateLayout(m_frameId);
    }

private:
    unsigned m_kind = VN_UNLOCK_KIND_NONE;
};

}  // namespace

// Kinds 0 and 1 prefer their own type, 0 or 2, and fall back to type 1 when that count is zero.
// The fallback is returned without a look at its count, so callers must check the count themselves
// before treating the type as payment.
unsigned VnFeaturesTypeOfKind(unsigned kind) {
    switch (kind) {
    case 0: return UiAccountFeatureGetCount(0) ? 0 : 1;
    case 1: return UiAccountFeatureGetCount(2) ? 2 : 1;
    case 2: return 3;
    case 3: return 4;
    // One past the last type: it equals no type in the sentence, so nothing is highlighted.
    case VN_UNLOCK_KIND_NONE: return UI_UNLOCK_TYPES;
    default: ASSERT_TEXT(false, "No valid case for switch variable '\"\"'"); return UI_UNLOCK_TYPES;
    }
}

// Collects the types with a count from the highest down, then builds the sentence from its end.
// With counts on types 0, 1 and 3 it starts with type 0, joins 1 before it with TEXT_JOIN_LAST,
// then 3 before that with TEXT_JOIN. Exactly two types use TEXT_TWO, and none gives the nothing
// text.
void VnFeaturesSentence(TArray<wchar_t>* out, unsigned highlightType) {
    unsigned types[UI_UNLOCK_TYPES], count = 0;
    // The test comes before the decrement, so the unsigned counter visits type 0 and stops without
    // wrapping into the body.
    for (unsigned type = UI_UNLOCK_TYPES; type-- > 0;)
        if (UiAccountFeatureGetCount(type))
            types[count++] = type;
    TArray<wchar_t> built;
    if (!count) {
        TextBufferEncodeId(&built, TEXT_NOTHING);
    } else {
        TypeText(&built, types[count - 1], types[count - 1] == highlightType);
        for (unsigned i = count - 1; i-- > 0;) {
            // The join goes to its own buffer because built is one of its inputs; it is copied
            // back only afterwards.
            TArray<wchar_t> one, joined;
            TypeText(&one, types[i], types[i] == highlightType);
            Join(&joined, count == 2 ? TEXT_TWO : i == count - 2 ? TEXT_JOIN_LAST : TEXT_JOIN, one.Ptr(), built.Ptr());
            built = joined;
        }
    }
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, built.Ptr()}, {}};
    out->Clear();
    TextBufferEncodeParams(out, TEXT_SENTENCE, params);
}

int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Writes 1 through p2 only when every type's count is zero. It reads the counts directly and
    // needs nothing from the control's instance.
    case VN_FEATURES_MSG_DEPLETED: {
        ASSERT_TEXT(p2, "featuresAreDepleted");
        uint32_t depleted = 1;
        for (unsigned type = 0; type < UI_UNLOCK_TYPES; ++type)
            if (UiAccountFeatureGetCount(type))
                depleted = 0;
        *(uint32_t*)p2 = depleted;
        return 0;
    }
    case VN_FEATURES_MSG_SET_KIND: UiCtlInstance::Ptr<CVnFeatures>(*hdr)->SetKind((unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_ACCOUNT_FEATURE: UiCtlInstance::Ptr<CVnFeatures>(*hdr)->Rebuild(); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnFeatures>(hdr, p1, p2);
}

bool VnRewardCanAfford(unsigned kind, uint32_t cost) {
    // Tested first because VnFeaturesTypeOfKind asserts on a kind it does not know.
    if (kind >= VN_UNLOCK_KIND_NONE)
        return false;
    const unsigned type = VnFeaturesTypeOfKind(kind);
    // A feature count pays whatever the cost is; otherwise the points must reach it, and points
    // equal to the cost are enough.
    return (type < UI_UNLOCK_TYPES && UiAccountFeatureGetCount(type)) || CharCliStatGet(VN_STAT_REWARD_POINTS) >= cost;
}

// Follows the same order as VnRewardCanAfford, a feature first and points second, so the text
// names what would be used. Kind 0 at a cost of 500 gives text 1074 with the number 1 while type 0
// or 1 has a count, and text 1075 with 500 otherwise.
void VnRewardCostText(TArray<wchar_t>* out, unsigned kind, uint32_t cost) {
    out->Clear();
    if (kind >= VN_UNLOCK_KIND_NONE) {
        TextBufferEncodeId(out, TEXT_NOTHING);
        return;
    }
    // Kinds 0 and 1 share one pair of texts; the other kinds use the second pair.
    const bool items = kind <= 1;
    const unsigned type = VnFeaturesTypeOfKind(kind);
    if (type < UI_UNLOCK_TYPES && UiAccountFeatureGetCount(type)) {
        const unsigned name = UiUnlockTypeGetNameId(type);
        const TextParam params[] = {{TEXT_PARAM_NUM1, 1},
                                    {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(name == TEXT_NONE ? TEXT_NOTHING : name)},
                                    {}};
        TextBufferEncodeParams(out, items ? 1074 : 1080, params);
        return;
    }
    const TextParam params[] = {{TEXT_PARAM_NUM1, cost}, {}};
    TextBufferEncodeParams(out, items ? 1075 : 1081, params);
}
