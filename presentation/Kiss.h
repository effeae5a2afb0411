// Kiss: block spectrum analyser over KISS FFT (sine window, real FFT, band filter, scaled inverse).
#pragma once

#include "core/Exception.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <kissfft/kiss_fftr.h>

namespace quelvane {

class Kiss;
using KissRef = std::shared_ptr<Kiss>;

// Thrown when an analyser is asked for a block size below one sample.
class KissInvalidSizeExc : public qv::MessageException<128> {
public:
    explicit KissInvalidSizeExc(int32_t sampleCount)
    {
        formatMessage("Kiss: block size must be at least 1 sample, got %d", sampleCount);
    }
};

// Holds one block of N float samples and, on demand, its windowed one-sided spectrum.
// Each view (samples, spectrum) carries a current and a scaled flag so that work is only
// done when a view is read while out of date. Element-wise steps run as OpenMP loops.
class Kiss {
public:
    // Band filter applied to the spectrum (first argument of setFilter).
    enum FilterMode : int32_t { FILTER_NONE = 0, FILTER_LOW_PASS = 1, FILTER_HIGH_PASS = 2, FILTER_BAND = 3 };

    // Loops shorter than this run on the calling thread: below it, starting the OpenMP team
    // costs more than the loop itself (bench_kiss: serial and parallel break even near 8k).
    static constexpr int32_t PARALLEL_MIN_COUNT = 8192;

    // Makes an analyser for blocks of `sampleCount` samples; an odd count leaves it
    // without FFT configurations (KISS FFT refuses them), so no transform ever runs.
    // Throws std::bad_alloc when memory for an even size's configurations runs out.
    static KissRef create(int32_t sampleCount);

    explicit Kiss(int32_t sampleCount);
    ~Kiss();
    Kiss(const Kiss&) = delete;
    Kiss& operator=(const Kiss&) = delete;

    // Sets the band edges (fractions of binCount) for `mode` 0..3; computes nothing.
    void setFilter(int32_t mode, float value);
    // Copies the first N floats of `source` in as the current, scaled block.
    void setData(const float* source);
    // The N time-domain samples, rebuilt from the spectrum first when they are out of date.
    float* getData();
    // Brings the cartesian spectrum (realParts/imagParts) up to date and scaled.
    void computeSpectrum();
    // Rebuilds the block from its band-filtered spectrum and returns it (the filter pass).
    float* filterData();

    // Number of spectrum bins, N / 2 + 1.
    int32_t binCount() const { return mBinCount; }
    // Block size N.
    int32_t sampleCount() const { return mSampleCount; }
    // Sum of the N window values.
    float windowSum() const { return mWindowSum; }
    // The sine window, N values.
    const float* window() const { return mWindow.data(); }
    // Real parts of the filtered, scaled spectrum (binCount values).
    const float* realParts() const { return mRealParts.data(); }
    // Imaginary parts of the filtered, scaled spectrum (binCount values).
    const float* imagParts() const { return mImagParts.data(); }
    // Lower band edge as a fraction of binCount.
    float bandLow() const { return mBandLow; }
    // Upper band edge as a fraction of binCount.
    float bandHigh() const { return mBandHigh; }
    // True when both FFT configurations exist (N even).
    bool hasPlans() const { return mForwardPlan != nullptr && mInversePlan != nullptr; }

private:
    void allocate(int32_t sampleCount);
    void release();

    std::vector<float> mAmplitudes;
    std::vector<float> mSamples;
    std::vector<float> mImagParts;
    std::vector<float> mInverseWindow;
    std::vector<float> mPhases;
    std::vector<float> mRealParts;
    std::vector<float> mWindow;
    std::vector<float> mWindowedSamples;
    int32_t mBinCount = 0;
    int32_t mSampleCount = 0;
    float mWindowSum = 0.0f;
    bool mSpectrumScaled = true;
    bool mSpectrumCurrent = true;
    bool mSamplesScaled = true;
    bool mSamplesCurrent = true;
    bool mPolarScaled = true;
    bool mPolarIsSource = true;
    std::vector<kiss_fft_cpx> mInverseInput;
    std::vector<kiss_fft_cpx> mForwardOutput;
    kiss_fftr_cfg mForwardPlan = nullptr;
    kiss_fftr_cfg mInversePlan = nullptr;
    float mBandHigh = 1.0f;
    float mBandLow = 0.0f;
    bool mActive = false;
};

} // namespace quelvane
