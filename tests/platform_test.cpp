// The floating-point scope of the platform layer: work done with the traps
// held leaves neither a trap off nor a flag set behind it.
#include <gtest/gtest.h>

#include <cfenv>

#include "platform.h"

namespace {

// The test process keeps the traps it had, whatever a row leaves.
class TrapsRestored {
public:
    TrapsRestored() : saved(fegetexcept()) {}
    ~TrapsRestored()
    {
        fedisableexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(saved);
    }
    TrapsRestored(const TrapsRestored&) = delete;
    TrapsRestored& operator=(const TrapsRestored&) = delete;

private:
    int saved;
};

volatile double large = 1.0e300;
volatile double product = 0.0;

// Both with the overflow trap on before, as in a program, and with every
// trap off, as in a harness.
TEST(HeldTraps, AnOverflowInsideLeavesNoFlagAndTheTrapsAsTheyWere)
{
    for (int traps_before : {FE_OVERFLOW, 0}) {
        SCOPED_TRACE(traps_before);
        TrapsRestored restored;
        fedisableexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(traps_before);
        {
            platform::HeldTraps held;
            ASSERT_EQ(fegetexcept(), 0);  // else the product below would trap
            product = large * large;
            EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
        }
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
        EXPECT_EQ(fegetexcept(), traps_before);
    }
}

}  // namespace
