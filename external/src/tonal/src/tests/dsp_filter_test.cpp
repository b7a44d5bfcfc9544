/*
 * Measures five filters against responses worked out independently in double. Two kinds of check
 * are used: Amplitude feeds a long sine and takes the settled peak, while short impulses and steps
 * expose the coefficients sample by sample. The fixture has no SetUp of its own, so each test
 * creates its filter first, and history from one run reaches into the next unless the test resets
 * it or lets it die away.
 */
#include <cmath>
#include <complex>

#include "external/src/tonal/src/tests/dsp_effect_fixture.h"

using namespace tonal;

namespace {

constexpr double PI = 3.14159265358979;

class Filter : public EffectFixture {
protected:
    // Steady-state peak of a unit sine at `hz`, after a second to settle.
    double Amplitude(double hz, int channels = 1) {
        // At 48000 this is 60000 frames: the first 48000 settle and the last 12000 are measured,
        // which still holds 7.5 cycles of a 30 Hz tone.
        const int frames = fake_.rate + fake_.rate / 4;
        std::vector<float> in(size_t(frames) * channels);
        for (int n = 0; n < frames; ++n) {
            for (int c = 0; c < channels; ++c) in[size_t(n) * channels + c] = float(sin(2 * PI * hz * n / fake_.rate));
        }
        std::vector<float> out = Run(in, channels);
        double peak = 0;
        // This is the largest sample, not the true crest. At 20000 Hz and rate 48000 the samples
        // fall on phases 30 degrees apart, so the peak can read up to 3.4 percent low.
        for (size_t i = size_t(fake_.rate) * channels; i < out.size(); ++i) peak = std::max(peak, fabs(double(out[i])));
        return peak;
    }

    struct Case { int index; float value; float back; const char* text; };
    // Cases are written in order and the last value of each parameter stays in force. Several
    // tests rely on that for the settings they measure next, so reordering a list can change later
    // results.
    void CheckParameters(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            Set(c.index, c.value);
            std::string text;
            EXPECT_FLOAT_EQ(Get(c.index, &text), c.back) << c.index << " " << c.value;
            EXPECT_EQ(text, c.text);
        }
    }
};

// |H(e^jw)| of a biquad from its coefficients, in double.
double BiquadGain(double b0, double b1, double b2, double a0, double a1, double a2, double w) {
    // z1 is a delay of one sample at w radians per sample. Dividing by the full denominator means
    // a0 need not be 1; at w = 0 the gain is the sum of the b values over the sum of the a values.
    std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    return std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
}

}  // namespace

TEST_F(Filter, ParamEqParametersAndCentreCap) {
    Create(DspParamEqGetDescription());
    EXPECT_STREQ(desc_->name, "Tonal ParamEQ");
    EXPECT_EQ(desc_->typeId, 10);
    // Set after Create, so the cap must come from the rate at the time of the write: 21950 is 100
    // below half of 44100.
    fake_.rate = 44100;
    CheckParameters({{0, 22000.0f, 21950.0f, "21950.00"}, {0, 10.0f, 20.0f, "20.00"}, {1, 0.1f, 0.2f, "0.20"},
                     {1, 6.0f, 5.0f, "5.00"}, {2, NAN, 0.05f, "0.05"}, {2, 2.5f, 2.5f, "2.50"}});
    fake_.formatResult = RESULT_OUTPUT_INIT;
    EXPECT_EQ(desc_->setParameter(state(), 0, 100.0f), RESULT_OUTPUT_INIT);
}

TEST_F(Filter, ParamEqFlatAtUnityGain) {
    Create(DspParamEqGetDescription());
    std::vector<float> in(2000);
    // Mixes a sine with a stepped ramp so that many frequencies are present; the gain is left at
    // its default.
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(sin(double(i) * 0.3) * 0.7 + (i % 13) * 0.01);
    std::vector<float> out = Run(in, 1);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-5) << i;
}

// The peaking band lifts its centre by the gain squared and leaves 0 Hz and
// the top alone: (1 + alpha A) / (1 + alpha / A) rotated onto the unit circle.
TEST_F(Filter, ParamEqLiftsItsBand) {
    Create(DspParamEqGetDescription());
    Set(0, 1000.0f);
    Set(2, 2.0f);
    // With gain A = 2 the centre ratio is alpha A over alpha / A, which is A squared, or 4.
    EXPECT_NEAR(Amplitude(1000.0), 4.0, 0.02);
    EXPECT_NEAR(Amplitude(30.0), 1.0, 0.02);
    EXPECT_NEAR(Amplitude(20000.0), 1.0, 0.02);
    // Parameter 1 stays at its default, for which alpha is sin(w) / 2, about 0.065 here.
    const double w = 2 * PI * 1000 / 48000, alpha = sin(w) / 2, c = cos(w);
    EXPECT_NEAR(Amplitude(1500.0), BiquadGain(1 + 2 * alpha, -2 * c, 1 - 2 * alpha, 1 + alpha / 2, -2 * c,
                                              1 - alpha / 2, 2 * PI * 1500 / 48000), 0.02);
}

TEST_F(Filter, HighPassBands) {
    Create(DspHighPassGetDescription());
    EXPECT_STREQ(desc_->name, "Tonal Highpass");
    EXPECT_EQ(desc_->typeId, 5);
    CheckParameters({{0, 0.5f, 1.0f, "1.00"}, {0, 30000.0f, 22000.0f, "22000.00"}, {1, 11.0f, 10.0f, "10.00"}});
    fake_.rate = 32000;
    // At this rate the cap is 10 below half the rate, 15990, and no longer the fixed 22000.
    CheckParameters({{0, 21000.0f, 15990.0f, "15990.00"}});
    // The rate goes back first, so that the next cutoff write works out its coefficients for
    // 48000.
    fake_.rate = 48000;
    Set(0, 5000.0f);
    Set(1, 2.0f);
    EXPECT_NEAR(Amplitude(5000.0), 2.0, 0.02);  // the resonance at the cutoff
    EXPECT_NEAR(Amplitude(20000.0), 1.0, 0.05);
    EXPECT_LT(Amplitude(100.0), 0.001);          // (100 / 5000)^2 down
}

TEST_F(Filter, HighPassEnds) {
    Create(DspHighPassGetDescription());
    std::vector<float> in(300);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 11) * 0.1f - 0.5f;
    // The top cutoff gives exact silence, and one just above the low end returns the input bit for
    // bit.
    Set(0, 22000.0f);
    for (float v : Run(in, 1)) ASSERT_EQ(v, 0.0f);
    Set(0, 1.5f);
    EXPECT_EQ(Run(in, 1), in);
}

TEST_F(Filter, HighPassClearsHistoryOnlyForLargeCutoffMoves) {
    Create(DspHighPassGetDescription());
    // A move of 900 Hz from 5000 must keep the history and a move of 1000 Hz must clear it.
    for (float to : {5900.0f, 6000.0f}) {
        Set(0, 5000.0f);
        Run(std::vector<float>(10, 0.0f), 1);
        // Starts each pass from empty history, so that what is left later comes from the impulse
        // alone.
        desc_->reset(state());
        Run(Impulse(3, 1, 1.0f), 1);  // history now holds the impulse
        Set(0, to);
        // The input is a single zero, so any output can come only from the history.
        float first = Run({0.0f}, 1)[0];
        if (to < 6000.0f) {
            EXPECT_GT(fabsf(first), 1e-3f);
        } else {
            EXPECT_LT(fabsf(first), 1e-12f);
        }
    }
}

TEST_F(Filter, LowPassSimpleCoefficient) {
    Create(DspLowPassSimpleGetDescription());
    EXPECT_STREQ(desc_->name, "Tonal Lowpass Simple");
    EXPECT_EQ(desc_->typeId, 19);
    CheckParameters({{0, 1.0f, 10.0f, "10.00"}, {0, 50000.0f, 22000.0f, "22000.00"}});
    std::vector<float> in(100);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i % 5) * 0.3f;
    EXPECT_EQ(Run(in, 1), in);  // 22000: exact pass-through
    // The two stages turn an impulse into a^2 first; at R / pi both formulas give 2/3.
    for (float cutoff : {float(48000 / PI), float(48000 / PI) + 0.01f}) {
        Set(0, cutoff);
        desc_->reset(state());
        EXPECT_NEAR(Run(Impulse(4), 1)[0], 4.0 / 9.0, 1e-4) << cutoff;
    }
    Set(0, 1000.0f);
    desc_->reset(state());
    const double a = (1.0 / 48000) / (1.0 / 48000 + 1 / (2 * PI * 1000));
    for (double hz : {100.0, 1000.0, 10000.0}) {
        double w = 2 * PI * hz / 48000;
        // One stage is y = a x + (1 - a) y1, a biquad with the unused terms at 0. Two equal stages
        // in a row square its gain.
        double stage = BiquadGain(a, 0, 0, 1, -(1 - a), 0, w);
        EXPECT_NEAR(Amplitude(hz), stage * stage, 0.01) << hz;
    }
}

// a, b, c of the tracker filter, worked here in double.
TEST_F(Filter, ItLowPassKnownResponse) {
    fake_.rate = 44100;
    Create(DspItLowPassGetDescription());
    EXPECT_STREQ(desc_->name, "Tonal IT Lowpass");
    EXPECT_EQ(desc_->typeId, 4);
    CheckParameters({{1, 200.0f, 127.0f, "127.00"}, {1, 0.0f, 1.0f, "1.00"}, {0, 5000.0f, 5000.0f, "5000.00"}});
    // Uses the 5000 and 1 left by the last parameter cases; the -1 in the exponent is the value of
    // parameter 1.
    const double w = 2 * PI * 5000 / 44100, d = 2 * pow(10.0, -1 * 0.1875 * 0.05);
    double e = std::min((1 - d) * w, 2.0);
    e = (d - e) / w;
    const double h = 1 / (w * w), m = h + e + 1;
    const double a = 1 / m, b = (e + 2 * h) / m, c = -h / m;
    // The numerators 1, e + 2h and -h add up to m, so the sum is 1 and a constant input settles at
    // its own level.
    EXPECT_NEAR(a + b + c, 1.0, 1e-9);
    std::vector<float> out = Run(Impulse(3), 1);
    EXPECT_NEAR(out[0], a, 1e-6);
    // The recursion is y = a x + b y1 + c y2, so an impulse gives a, then b a, then (b b + c) a:
    // about 0.150, 0.172 and 0.152. This needs empty history, so it is the first run of the test.
    EXPECT_NEAR(out[1], b * a, 1e-6);
    EXPECT_NEAR(out[2], b * b * a + c * a, 1e-6);
    std::vector<float> step = Run(std::vector<float>(4000, 1.0f), 1);
    EXPECT_NEAR(step.back(), 1.0f, 1e-4);  // unity gain at 0 Hz
}

TEST_F(Filter, LowPassButterworthBands) {
    Create(DspLowPassGetDescription());
    EXPECT_STREQ(desc_->name, "Tonal Lowpass");
    EXPECT_EQ(desc_->typeId, 3);
    EXPECT_EQ(desc_->reset, nullptr);
    CheckParameters({{0, 5.0f, 10.0f, "10.00"}, {1, 0.5f, 1.0f, "1.00"}, {1, 12.0f, 10.0f, "10.00"},
                     {1, 1.0f, 1.0f, "1.00"}, {0, 2000.0f, 2000.0f, "2000.00"}});
    std::vector<float> step = Run(std::vector<float>(4000, 1.0f), 1);
    EXPECT_NEAR(step.back(), 1.0f, 1e-4);
    EXPECT_NEAR(Amplitude(2000.0), sqrt(0.5), 0.01);  // -3 dB at the cutoff
    EXPECT_NEAR(Amplitude(200.0), 1.0, 0.01);
    // Four poles: 24 dB an octave, prewarped onto the digital axis.
    const double wc = tan(PI * 2000 / 48000), w8 = tan(PI * 8000 / 48000);
    // The tangents are about 0.132 and 0.577, a ratio of 4.39, which to the fourth power leaves an
    // amplitude near 0.0027.
    EXPECT_NEAR(Amplitude(8000.0), 1 / sqrt(1 + pow(w8 / wc, 8)), 0.002);
}

TEST_F(Filter, EveryFilterStaysInItsBuffersAndState) {
    DspDescription* (*all[])() = {DspParamEqGetDescription, DspHighPassGetDescription, DspLowPassSimpleGetDescription,
                                  DspItLowPassGetDescription, DspLowPassGetDescription};
    for (auto get : all) {
        Create(get());
        Set(0, 1000.0f);
        for (int c : {1, 2, 16, 20}) ReadGuarded(desc_, state(), c, 2000);
        // Past sixteen channels there is no history: the samples pass as they came.
        std::vector<float> in(20 * 50, 0.25f);
        std::vector<float> out = Run(in, 20);
        for (int f = 0; f < 50; ++f) {
            EXPECT_EQ(out[f * 20 + 16], 0.25f) << desc_->name;
            EXPECT_EQ(out[f * 20 + 19], 0.25f) << desc_->name;
        }
        desc_->release(state());
        // The effect was released by hand just above, so TearDown must not release it again.
        created_ = false;
    }
}
