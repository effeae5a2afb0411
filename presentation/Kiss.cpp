// Kiss: block spectrum analyser over KISS FFT (sine window, real FFT, band filter, scaled inverse).
#include "presentation/Kiss.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace quelvane {

namespace {

// Pi rounded to float: the window and the phases are computed in single precision.
constexpr float PI_F = 3.1415927f;

} // namespace

KissRef Kiss::create(int32_t sampleCount)
{
    return std::make_shared<Kiss>(sampleCount);
}

Kiss::Kiss(int32_t sampleCount)
{
    if (sampleCount < 1) {
        throw KissInvalidSizeExc(sampleCount);
    }
    allocate(sampleCount);
}

Kiss::~Kiss()
{
    mActive = false;
    release();
}

void Kiss::release()
{
    // The configurations come from kiss_fftr_alloc's own allocation and go back with free.
    std::free(mForwardPlan);
    std::free(mInversePlan);
    mForwardPlan = nullptr;
    mInversePlan = nullptr;
    for (std::vector<float>* v : {&mAmplitudes, &mSamples, &mImagParts, &mInverseWindow, &mPhases,
                                  &mRealParts, &mWindow, &mWindowedSamples}) {
        std::vector<float>().swap(*v);
    }
    std::vector<kiss_fft_cpx>().swap(mInverseInput);
    std::vector<kiss_fft_cpx>().swap(mForwardOutput);
}

void Kiss::allocate(int32_t sampleCount)
{
    mActive = true;
    mSampleCount = sampleCount;

    mWindowSum = 0.0f;
    mBinCount = sampleCount / 2 + 1;
    mSpectrumScaled = mSpectrumCurrent = true;
    mSamplesScaled = true;
    // The block starts as zeros, which is exactly what the zero spectrum gives back.
    mSamplesCurrent = true;
    mPolarScaled = mPolarIsSource = true;

    const int32_t n = mSampleCount;
    const int32_t bins = mBinCount;
    mAmplitudes.assign(bins, 0.0f);
    mSamples.assign(n, 0.0f);
    mImagParts.assign(bins, 0.0f);
    mInverseWindow.assign(n, 0.0f);
    mRealParts.assign(bins, 0.0f);
    mPhases.assign(bins, 0.0f);
    mWindow.assign(n, 0.0f);
    mWindowedSamples.assign(n, 0.0f);
    mBandHigh = 1.0f;
    mBandLow = 0.0f;

    // Sine window. The sum is gathered per worker and the partial sums are added in worker
    // order afterwards, so no addition is lost and the result does not depend on timing.
    const double pi = static_cast<double>(PI_F);
    const double denominator = static_cast<double>(std::max(n - 1, 1));
    const bool parallel = n >= PARALLEL_MIN_COUNT;
    std::vector<float> partialSums(parallel ? static_cast<size_t>(omp_get_max_threads()) : 1u, 0.0f);
    float* window = mWindow.data();
    float* inverseWindow = mInverseWindow.data();
#pragma omp parallel if (parallel)
    {
        float sum = 0.0f;
#pragma omp for schedule(static)
        for (int32_t i = 0; i < n; ++i) {
            const float arg = static_cast<float>(static_cast<double>(i) * pi / denominator);
            const float w = std::sin(arg);
            window[i] = w;
            // Where the window is zero the sample cannot be recovered; 0 keeps the
            // rebuilt block finite instead of carrying an infinity.
            inverseWindow[i] = (w != 0.0f) ? 1.0f / w : 0.0f;
            sum += w;
        }
        partialSums[static_cast<size_t>(omp_get_thread_num())] = sum;
    }
    for (float s : partialSums) {
        mWindowSum += s;
    }

    // KISS FFT refuses odd sizes (it says so on stderr and returns no configuration).
    mForwardPlan = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    mInversePlan = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    if (n % 2 == 0 && (mForwardPlan == nullptr || mInversePlan == nullptr)) {
        // An even size is always accepted, so a missing configuration means memory ran out.
        release();
        throw std::bad_alloc();
    }

    mInverseInput.assign(bins, kiss_fft_cpx{0.0f, 0.0f});
    mForwardOutput.assign(bins, kiss_fft_cpx{0.0f, 0.0f});
}

void Kiss::setFilter(int32_t mode, float value)
{
    switch (mode) {
    case FILTER_NONE:
        mBandLow = 0.0f;
        mBandHigh = 1.0f;
        break;
    case FILTER_LOW_PASS:
        mBandLow = 0.0f;
        mBandHigh = value;
        break;
    case FILTER_HIGH_PASS:
        mBandLow = value;
        mBandHigh = 1.0f;
        break;
    case FILTER_BAND:
        mBandLow = value;
        mBandHigh = value;
        break;
    default:
        break;
    }
}

void Kiss::setData(const float* source)
{
    mSpectrumScaled = mSpectrumCurrent = false;
    mSamplesScaled = mSamplesCurrent = false;
    mPolarScaled = mPolarIsSource = false;
    std::copy(source, source + mSampleCount, mSamples.begin());
    mSamplesScaled = true;
    mSamplesCurrent = true;
}

float* Kiss::getData()
{
    const int32_t n = mSampleCount;
    const int32_t bins = mBinCount;
    if (!mSamplesCurrent) {
        computeSpectrum();
        if (mInversePlan != nullptr) {
            const float* re = mRealParts.data();
            const float* im = mImagParts.data();
            kiss_fft_cpx* in = mInverseInput.data();
#pragma omp parallel for schedule(static) if (bins >= PARALLEL_MIN_COUNT)
            for (int32_t i = 0; i < bins; ++i) {
                in[i].r = re[i];
                in[i].i = im[i];
            }
            kiss_fftri(mInversePlan, mInverseInput.data(), mSamples.data());
            float* s = mSamples.data();
            const float* iw = mInverseWindow.data();
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_COUNT)
            for (int32_t i = 0; i < n; ++i) {
                s[i] = iw[i] * s[i];
            }
            mSamplesScaled = false;
        }
        // Without a configuration (odd N) the block cannot be rebuilt and stays as it is.
        mSamplesCurrent = true;
    }
    if (!mSamplesScaled) {
        const float scale = mWindowSum / static_cast<float>(2 * n);
        float* s = mSamples.data();
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_COUNT)
        for (int32_t i = 0; i < n; ++i) {
            s[i] = scale * s[i];
        }
        mSamplesScaled = true;
    }
    return mSamples.data();
}

float* Kiss::filterData()
{
    // The block becomes the source again, and its samples are rebuilt from the spectrum.
    mPolarIsSource = false;
    mSpectrumCurrent = mSpectrumScaled = false;
    mSamplesCurrent = false;
    return getData();
}

void Kiss::computeSpectrum()
{
    if (!mActive) {
        return;
    }
    const int32_t n = mSampleCount;
    const int32_t bins = mBinCount;
    float* re = mRealParts.data();
    float* im = mImagParts.data();
    if (!mSpectrumCurrent) {
        if (mPolarIsSource) {
            const float* amp = mAmplitudes.data();
            const float* ph = mPhases.data();
#pragma omp parallel for schedule(static) if (bins >= PARALLEL_MIN_COUNT)
            for (int32_t i = 0; i < bins; ++i) {
                re[i] = std::cos(ph[i]) * amp[i];
                im[i] = std::sin(ph[i]) * amp[i];
            }
            mSpectrumScaled = mPolarScaled;
        } else if (mForwardPlan == nullptr) {
            // Odd N: no forward configuration, so there is no spectrum to give.
            std::fill(mRealParts.begin(), mRealParts.end(), 0.0f);
            std::fill(mImagParts.begin(), mImagParts.end(), 0.0f);
        } else {
            std::copy(mSamples.begin(), mSamples.end(), mWindowedSamples.begin());
            float* ws = mWindowedSamples.data();
            const float* w = mWindow.data();
            const float* s = mSamples.data();
#pragma omp parallel for schedule(static) if (n >= PARALLEL_MIN_COUNT)
            for (int32_t i = 0; i < n; ++i) {
                ws[i] = w[i] * s[i];
            }
            kiss_fftr(mForwardPlan, mWindowedSamples.data(), mForwardOutput.data());
            const float lowEdge = mBandLow * static_cast<float>(bins);
            const float highEdge = mBandHigh * static_cast<float>(bins);
            const kiss_fft_cpx* out = mForwardOutput.data();
            const bool active = mActive;
#pragma omp parallel for schedule(static) if (bins >= PARALLEL_MIN_COUNT)
            for (int32_t i = 0; i < bins; ++i) {
                if (!active) {
                    continue;
                }
                const float fi = static_cast<float>(i);
                if (lowEdge <= fi && fi <= highEdge) {
                    re[i] = out[i].r;
                    im[i] = out[i].i;
                } else {
                    re[i] = 0.0f;
                    im[i] = 0.0f;
                }
            }
        }
        mSpectrumCurrent = true;
    }
    if (!mSpectrumScaled) {
        const float scale = static_cast<float>(2.0 / mWindowSum);
#pragma omp parallel for schedule(static) if (bins >= PARALLEL_MIN_COUNT)
        for (int32_t i = 0; i < bins; ++i) {
            re[i] = scale * re[i];
            im[i] = im[i] * scale;
        }
        mSpectrumScaled = true;
    }
}

} // namespace quelvane
