// The analyser when KISS FFT cannot allocate a configuration: the allocation is failed on
// purpose through a link-time wrapper around kiss_fftr_alloc (the real one runs otherwise).
#include "presentation/Kiss.h"

#include <gtest/gtest.h>

#include <new>

extern "C" {
kiss_fftr_cfg __real_kiss_fftr_alloc(int nfft, int inverse_fft, void* mem, size_t* lenmem);

// Which call (1-based) to fail from now on; 0 fails none.
static int gFailCall = 0;
static int gCalls = 0;

kiss_fftr_cfg __wrap_kiss_fftr_alloc(int nfft, int inverse_fft, void* mem, size_t* lenmem)
{
    ++gCalls;
    if (gFailCall != 0 && gCalls == gFailCall)
        return nullptr;
    return __real_kiss_fftr_alloc(nfft, inverse_fft, mem, lenmem);
}
}

namespace {

void failCall(int call)
{
    gCalls = 0;
    gFailCall = call;
}

} // namespace

TEST(KissAllocation, AMissingConfigurationForAnEvenSizeIsAnAllocationFailure)
{
    // The forward configuration, then the inverse one.
    for (int call : {1, 2}) {
        failCall(call);
        EXPECT_THROW(quelvane::Kiss::create(2500), std::bad_alloc) << "failing call " << call;
    }
    failCall(0);
    quelvane::KissRef kiss = quelvane::Kiss::create(2500);
    EXPECT_TRUE(kiss->hasPlans());
    EXPECT_EQ(gCalls, 2);
}

TEST(KissAllocation, AnOddSizeIsStillMadeWithoutConfigurations)
{
    failCall(0);
    quelvane::KissRef kiss = quelvane::Kiss::create(9);
    EXPECT_FALSE(kiss->hasPlans());
    EXPECT_EQ(kiss->binCount(), 5);
}
