/*
 * Checks that a singleton is constructed on first access and not before, just once even when many
 * threads ask together, and that it is gone after a simulated process restart.
 */
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/Log.h"
#include "support/Concurrently.h"
#include "support/TestEnvironment.h"

namespace {

class CountedModel : public Singleton<CountedModel> {
  public:
    CountedModel() { ++constructed; }
    static inline std::atomic<int> constructed{0};
};

// A type apart from CountedModel, so no other test here has created the instance before the
// threads race for it.
class RacedModel : public Singleton<RacedModel> {
  public:
    RacedModel() { ++constructed; }
    static inline std::atomic<int> constructed{0};
};

TEST(Singleton, FirstAccessCreatesOnce) {
    CountedModel::constructed = 0;
    EXPECT_FALSE(CountedModel::HasInstance());

    CountedModel& first = CountedModel::Instance();
    EXPECT_EQ(&CountedModel::Instance(), &first);
    EXPECT_EQ(&CountedModel::Instance(), &first);

    EXPECT_EQ(CountedModel::constructed, 1);

    testsupport::RestartProcess();
    EXPECT_FALSE(CountedModel::HasInstance());
}

TEST(Singleton, ConcurrentFirstAccessYieldsOneInstance) {
    RacedModel::constructed = 0;
    constexpr int kThreads = 16;
    std::vector<RacedModel*> got(kThreads);
    // Each thread writes only its own slot, so the vector needs no lock.
    testsupport::RunConcurrently(kThreads, [&](int t) { got[t] = &RacedModel::Instance(); });

    for (auto* p : got)
        EXPECT_EQ(p, got[0]);
    EXPECT_EQ(RacedModel::constructed, 1);
}

}  // namespace
