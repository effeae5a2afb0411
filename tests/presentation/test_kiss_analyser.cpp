// Tests of the spectrum analyser Kiss: window, data round trip, odd sizes, band filter, transforms.
#include "presentation/Kiss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using quelvane::Kiss;
using quelvane::KissRef;

namespace {

// Fills a block of n floats uniformly in [-1, 1) from a fixed seed, so each test sees the same
// samples on every run and a failure can be reproduced.
std::vector<float> noise(int32_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}

// Reference one-sided DFT in double precision of the windowed block, scaled as Kiss scales it.
void referenceSpectrum(const Kiss& kiss, const std::vector<float>& x, std::vector<double>& re,
                       std::vector<double>& im)
{
    // Computes a direct DFT of the windowed block, one bin at a time over all n samples. It is
    // slow but independent of KISS FFT, which makes it a fair yardstick for computeSpectrum.
    const int32_t n = kiss.sampleCount();
    const int32_t bins = kiss.binCount();
    // For a tone of amplitude A, the windowed sum puts about A * windowSum / 2 into its bin.
    // Multiplying by 2 / windowSum brings the peak back to A.
    const double scale = 2.0 / kiss.windowSum();
    const double twoPi = 2.0 * 3.14159265358979323846;
    re.assign(bins, 0.0);
    im.assign(bins, 0.0);
    for (int32_t k = 0; k < bins; ++k) {
        double sr = 0.0, si = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double v = static_cast<double>(kiss.window()[i]) * x[i];
            // The product i * k is reduced modulo n in 64-bit arithmetic before dividing. This
            // keeps the angle in [0, 2π), so cos and sin lose no precision on large arguments and
            // the product cannot overflow.
            const double phase = twoPi * static_cast<double>((static_cast<int64_t>(i) * k) % n) / n;
            sr += v * std::cos(phase);
            // Subtracting the sine term gives the e^(-iθ) sign convention of a forward transform.
            si -= v * std::sin(phase);
        }
        re[k] = sr * scale;
        im[k] = si * scale;
    }
}

} // namespace

TEST(KissAnalyser, CreationWith2500Samples)
{
    // An even size of 2500 gives n / 2 + 1 = 1251 bins and both forward and inverse
    // configurations.
    KissRef kiss = Kiss::create(2500);
    EXPECT_EQ(kiss->sampleCount(), 2500);
    EXPECT_EQ(kiss->binCount(), 1251);
    EXPECT_TRUE(kiss->hasPlans());
    // The window is a half sine over i / (n - 1). Index 0 is exactly zero, but index 2499 is
    // sin(π) rounded, so only nearness is checked there.
    EXPECT_EQ(kiss->window()[0], 0.0f);
    EXPECT_NEAR(kiss->window()[1249], 1.0f, 1e-6f);
    EXPECT_NEAR(kiss->window()[1250], 1.0f, 1e-6f);
    EXPECT_NEAR(kiss->window()[2499], 0.0f, 1e-6f);
    // The mean of a half sine is 2/pi.
    EXPECT_NEAR(kiss->windowSum(), 2500.0 * 2.0 / 3.14159265358979, 1.0);
    // The default band of 0 to 1 covers every bin, so nothing is filtered.
    EXPECT_EQ(kiss->bandLow(), 0.0f);
    EXPECT_EQ(kiss->bandHigh(), 1.0f);
}

TEST(KissAnalyser, WindowFollowsTheSinglePrecisionFormula)
{
    // 40000 samples run the window loop on the worker threads.
    for (int32_t n : {2500, 40000}) {
        // Recomputes each value exactly as Kiss is expected to: the float π widened to double,
        // divided by n - 1, rounded to float, then the float sin. ASSERT_EQ therefore demands
        // bit-identical results.
        KissRef kiss = Kiss::create(n);
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const float arg = static_cast<float>(static_cast<double>(i) * static_cast<double>(3.1415927f) / (n - 1));
            ASSERT_EQ(kiss->window()[i], std::sin(arg)) << "n=" << n << " i=" << i;
            sum += std::sin(arg);
        }
        // The sum is only compared within a relative 1e-5, because Kiss may add the terms in a
        // different order or precision.
        EXPECT_NEAR(kiss->windowSum(), sum, sum * 1e-5) << "n=" << n;
    }
}

TEST(KissAnalyser, SetDataThenGetDataReturnsTheInputExactly)
{
    for (int32_t n : {2500, 8, 9, 40000}) {
        KissRef kiss = Kiss::create(n);
        std::vector<float> in = noise(n, 7);
        // A huge first sample, where the window is zero, shows that setData stores the block
        // untouched rather than windowed or scaled.
        in[0] = 1e30f;
        kiss->setData(in.data());
        const float* out = kiss->getData();
        EXPECT_EQ(std::memcmp(out, in.data(), sizeof(float) * n), 0) << "n=" << n;
        // Reading again changes nothing.
        EXPECT_EQ(std::memcmp(kiss->getData(), in.data(), sizeof(float) * n), 0) << "n=" << n;
    }
}

TEST(KissAnalyser, BeforeAnyDataTheBlockIsZero)
{
    // A fresh analyser holds a zero block, so its spectrum must come out all zero as well.
    KissRef kiss = Kiss::create(64);
    const float* out = kiss->getData();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(out[i], 0.0f);
    }
    kiss->computeSpectrum();
    for (int i = 0; i < kiss->binCount(); ++i) {
        EXPECT_EQ(kiss->realParts()[i], 0.0f);
    }
}

TEST(KissAnalyser, SizesAndConfigurations)
{
    struct Case {
        int32_t n;
        int32_t bins;
        bool plans;
    };
    // The bin count is n / 2 + 1 with integer division (8 and 9 both give 5). Configurations exist
    // only for even sizes.
    for (const Case& c : {Case{8, 5, true}, Case{9, 5, false}, Case{2, 2, true}, Case{1, 1, false}}) {
        KissRef kiss = Kiss::create(c.n);
        EXPECT_EQ(kiss->binCount(), c.bins) << "n=" << c.n;
        EXPECT_EQ(kiss->hasPlans(), c.plans) << "n=" << c.n;
    }
    // Zero and negative sizes are rejected at creation with KissInvalidSizeExc.
    EXPECT_THROW(Kiss::create(0), quelvane::KissInvalidSizeExc);
    EXPECT_THROW(Kiss::create(-4), quelvane::KissInvalidSizeExc);
}

TEST(KissAnalyser, OddSizeNeverRunsATransform)
{
    KissRef kiss = Kiss::create(9);
    std::vector<float> in = noise(9, 3);
    kiss->setData(in.data());
    // Without configurations computeSpectrum has nothing to run, so every bin stays zero.
    kiss->computeSpectrum();
    for (int32_t i = 0; i < kiss->binCount(); ++i) {
        EXPECT_EQ(kiss->realParts()[i], 0.0f);
        EXPECT_EQ(kiss->imagParts()[i], 0.0f);
    }
    // The filter pass cannot rebuild the block, so it leaves it as it was.
    const float* out = kiss->filterData();
    // memcmp checks the block bit for bit, not merely within a tolerance.
    EXPECT_EQ(std::memcmp(out, in.data(), sizeof(float) * 9), 0);
}

TEST(KissAnalyser, FilterBandEdges)
{
    struct Case {
        int32_t mode;
        float value;
        int32_t firstKept; // -1: nothing kept
        int32_t lastKept;
    };
    // binCount 1251: 0.2 * 1251 = 250.2, 0.5 * 1251 = 625.5 (not an index).
    const Case cases[] = {
        {0, 0.7f, 0, 1250},
        {1, 0.2f, 0, 250},
        {2, 0.5f, 626, 1250},
        {3, 0.5f, -1, -1},
        {3, 0.2f, -1, -1},
    };
    // The same noise feeds every case, so only the filter setting differs between them.
    std::vector<float> in = noise(2500, 11);
    for (const Case& c : cases) {
        KissRef kiss = Kiss::create(2500);
        kiss->setFilter(c.mode, c.value);
        kiss->setData(in.data());
        kiss->computeSpectrum();
        for (int32_t i = 0; i < kiss->binCount(); ++i) {
            // Kept bins form an inclusive range. Low pass 0.2 keeps bins up to 250.2, which ends
            // at 250; high pass 0.5 keeps bins from 625.5, which starts at 626. Mode 3 keeps
            // nothing whatever its value, and mode 0 keeps everything whatever its value.
            const bool kept = c.firstKept >= 0 && i >= c.firstKept && i <= c.lastKept;
            // A bin counts as present if either part is non-zero. With noise input every kept bin
            // is expected to be non-zero, and every other bin must be exactly zero.
            const bool nonZero = kiss->realParts()[i] != 0.0f || kiss->imagParts()[i] != 0.0f;
            ASSERT_EQ(nonZero, kept) << "mode " << c.mode << " value " << c.value << " bin " << i;
        }
    }
}

TEST(KissAnalyser, SetFilterTable)
{
    // setFilter maps mode and value to a band. Mode 1 gives 0 to v, mode 2 gives v to 1, and mode
    // 3 gives v to v. Mode 0 resets to 0 to 1 and ignores its value.
    KissRef kiss = Kiss::create(16);
    kiss->setFilter(1, 0.2f);
    EXPECT_EQ(kiss->bandLow(), 0.0f);
    EXPECT_EQ(kiss->bandHigh(), 0.2f);
    kiss->setFilter(2, 0.3f);
    EXPECT_EQ(kiss->bandLow(), 0.3f);
    EXPECT_EQ(kiss->bandHigh(), 1.0f);
    kiss->setFilter(3, 0.4f);
    EXPECT_EQ(kiss->bandLow(), 0.4f);
    EXPECT_EQ(kiss->bandHigh(), 0.4f);
    kiss->setFilter(0, 0.9f);
    EXPECT_EQ(kiss->bandLow(), 0.0f);
    EXPECT_EQ(kiss->bandHigh(), 1.0f);
}

TEST(KissAnalyser, SpectrumMatchesAReferenceTransform)
{
    // Each bin of the real transform must agree with the double-precision reference to within
    // 1e-4.
    KissRef kiss = Kiss::create(2500);
    std::vector<float> in = noise(2500, 5);
    kiss->setData(in.data());
    kiss->computeSpectrum();
    std::vector<double> re, im;
    referenceSpectrum(*kiss, in, re, im);
    for (int32_t k = 0; k < kiss->binCount(); ++k) {
        ASSERT_NEAR(kiss->realParts()[k], re[k], 1e-4) << "bin " << k;
        ASSERT_NEAR(kiss->imagParts()[k], im[k], 1e-4) << "bin " << k;
    }
}

TEST(KissAnalyser, UnfilteredInverseRebuildsTheBlockInterior)
{
    // 40000 is included alongside 2500 so the larger path is also rebuilt through the forward and
    // inverse transforms.
    for (int32_t n : {2500, 40000}) {
        KissRef kiss = Kiss::create(n);
        std::vector<float> in = noise(n, 9);
        kiss->setData(in.data());
        const float* out = kiss->filterData();
        // Only the middle three quarters must match the input, from 312 to 2187 for n = 2500. Near
        // the ends the window approaches zero, and there the output is only required to be finite.
        for (int32_t i = n / 8; i < n - n / 8; ++i) {
            ASSERT_NEAR(out[i], in[i], 2e-4f) << "n=" << n << " i=" << i;
        }
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(out[i])) << "n=" << n << " i=" << i;
        }
    }
}

TEST(KissAnalyser, LowPassKeepsTheLowToneAndDropsTheHighOne)
{
    // Tones of 20 and 900 whole cycles per block land exactly on bins 20 and 900. A low pass at
    // 0.2 keeps bins 0 to 250, so only the 20-cycle tone should survive.
    const int32_t n = 2500;
    const double twoPi = 2.0 * 3.14159265358979323846;
    std::vector<float> low(n), mixed(n);
    for (int32_t i = 0; i < n; ++i) {
        low[i] = static_cast<float>(0.5 * std::sin(twoPi * 20.0 * i / n));
        mixed[i] = low[i] + static_cast<float>(0.5 * std::sin(twoPi * 900.0 * i / n));
    }
    KissRef kiss = Kiss::create(n);
    kiss->setFilter(Kiss::FILTER_LOW_PASS, 0.2f);
    kiss->setData(mixed.data());
    const float* out = kiss->filterData();
    // Only the middle half is compared, within 5e-3, because the block ends are less exact.
    for (int32_t i = n / 4; i < n - n / 4; ++i) {
        ASSERT_NEAR(out[i], low[i], 5e-3f) << "i=" << i;
    }
}
