// The account features summary's sentence and what an unlock can be paid
// with: the types joined from the last one back, the type of the page's
// kind highlighted, a feature paying whatever the points.
#include <gtest/gtest.h>

#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uihooks.h"

namespace {

// Checks the account features sentence, the choice of feature type for an unlock kind, and whether
// a reward can be paid for. UiSetHooks routes the window's feature queries to the real account
// store and its feature names to FeatureText, which gives each feature its own text id. The
// fixture's helpers build the expected coded string from the same text ids, and the tests compare
// it whole with the output of VnFeaturesSentence.
unsigned FeatureText(unsigned feature) {
    return 900 + feature;
}

class VnFeatures : public testing::Test {
protected:
    void SetUp() override {
        UiHooks hooks = {};
        hooks.accountFeatureAvailable = AccountCliGetFeatureAvailable;
        hooks.accountFeatureText = FeatureText;
        UiSetHooks(&hooks);
    }
    // Features, points and hooks are global, so each is put back to empty; otherwise a feature set
    // by one test would show up in the next one's sentence.
    void TearDown() override {
        AccountCliFeatureClear();
        CharCliStatSet(VN_STAT_REWARD_POINTS, 0);
        const UiHooks none = {};
        UiSetHooks(&none);
    }
    // One type's words as the sentence holds them.
    static std::wstring Type(unsigned count, unsigned feature, bool highlighted = false) {
        TArray<wchar_t> t;
        // 900 + feature has to match FeatureText, or the expected words name another text than the
        // built ones. The empty last entry closes the list.
        const TextParam params[] = {{TEXT_PARAM_NUM1, count}, {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(900 + feature)}, {}};
        if (highlighted)
            TextBufferAppendCoded(&t, TextEncodeLiteral(L"<c=@Quest>"));
        TextBufferAppendParams(&t, 1065, params);
        if (highlighted)
            TextBufferAppendCoded(&t, TextEncodeLiteral(L"</c>"));
        // The returned wstring copies the characters before the local array is freed.
        return t.Ptr();
    }
    static std::wstring Joined(unsigned text, const std::wstring& a, const std::wstring& b) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, a.c_str()}, {TEXT_PARAM_SEGMENT1 + 1, 0, b.c_str()}, {}};
        return TextEncodeParams(text, params);
    }
    static std::wstring Sentence(const std::wstring& inner) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, inner.c_str()}, {}};
        return TextEncodeParams(1066, params);
    }
    // UI_UNLOCK_TYPES as highlightType matches no type, so nothing is highlighted.
    static std::wstring Built(unsigned highlightType) {
        TArray<wchar_t> out;
        VnFeaturesSentence(&out, highlightType);
        return out.Ptr();
    }
};

}  // namespace

TEST_F(VnFeatures, TypesJoinFromTheLastBack) {
    // Types 4 (feature 3), 2 (feature 4) and 0 (feature 5).
    AccountCliFeatureSet(3, ACCOUNT_FEATURE_SLOT_COUNT, 1);
    AccountCliFeatureSet(4, ACCOUNT_FEATURE_SLOT_COUNT, 2);
    AccountCliFeatureSet(5, ACCOUNT_FEATURE_SLOT_COUNT, 3);
    // The joins nest to the right: 1069 ties the final pair, and 1068 puts the first type in front
    // of it. With just two types a single 1067 is used instead.
    EXPECT_EQ(Built(UI_UNLOCK_TYPES), Sentence(Joined(1068, Type(1, 3), Joined(1069, Type(2, 4), Type(3, 5)))));
    // Two types: one join; the skill kind's type highlighted.
    AccountCliFeatureSet(5, ACCOUNT_FEATURE_SLOT_COUNT, 0);
    // Kind 3 maps to type 4, which is feature 3, so the first part carries the highlight.
    EXPECT_EQ(Built(VnFeaturesTypeOfKind(3)), Sentence(Joined(1067, Type(1, 3, true), Type(2, 4))));
}

// No feature is set here, and text 3 still goes through the outer text 1066 instead of standing
// alone.
TEST_F(VnFeatures, NothingLeftReadsAsNoneInsideTheSentence) {
    EXPECT_EQ(Built(UI_UNLOCK_TYPES), Sentence(TextEncodeId(3)));
}

TEST_F(VnFeatures, KindsChooseTheirTypes) {
    // Kinds 0 and 1 share type 1 as fallback: kind 0 prefers type 0 once feature 5 is available,
    // and kind 1 prefers type 2 once feature 4 is. Kinds 2 and 3 give 3 and 4 with neither of
    // their features set.
    EXPECT_EQ(VnFeaturesTypeOfKind(0), 1u);  // none of type 0
    AccountCliFeatureSet(5, ACCOUNT_FEATURE_SLOT_COUNT, 1);
    EXPECT_EQ(VnFeaturesTypeOfKind(0), 0u);
    EXPECT_EQ(VnFeaturesTypeOfKind(1), 1u);
    AccountCliFeatureSet(4, ACCOUNT_FEATURE_SLOT_COUNT, 1);
    EXPECT_EQ(VnFeaturesTypeOfKind(1), 2u);
    EXPECT_EQ(VnFeaturesTypeOfKind(2), 3u);
    EXPECT_EQ(VnFeaturesTypeOfKind(3), 4u);
    EXPECT_EQ(VnFeaturesTypeOfKind(VN_UNLOCK_KIND_NONE), UI_UNLOCK_TYPES);
}

// Points equal to the price are enough: 1000 pays and 999 does not. Without a kind the answer is
// no, even with 5000 points and the feature.
TEST_F(VnFeatures, AFeaturePaysWhateverThePoints) {
    const struct {
        unsigned kind;
        uint32_t points;
        bool skillFeature, afford;
    } cases[] = {
        {2, 999, false, false}, {2, 1000, false, true}, {2, 0, true, true},
        {3, 2999, true, false},  // the skill feature is not the elite one
        {VN_UNLOCK_KIND_NONE, 5000, true, false},
    };
    for (const auto& c : cases) {
        CharCliStatSet(VN_STAT_REWARD_POINTS, c.points);
        // Written for every row, with 0 too, so a feature from the row before cannot pay for this
        // one.
        AccountCliFeatureSet(2, ACCOUNT_FEATURE_SLOT_COUNT, c.skillFeature ? 1 : 0);
        EXPECT_EQ(VnRewardCanAfford(c.kind, c.kind == 3 ? 3000 : 1000), c.afford) << c.kind << " " << c.points;
    }
}
