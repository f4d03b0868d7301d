#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/Log.h"
#include "support/Concurrently.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

namespace {

class CountedModel : public Singleton<CountedModel> {
  public:
    CountedModel() { ++constructed; }
    static inline std::atomic<int> constructed{0};
};

class RacedModel : public Singleton<RacedModel> {
  public:
    RacedModel() { ++constructed; }
    static inline std::atomic<int> constructed{0};
};

TEST(Singleton, FirstAccessCreatesAndLogsOnce) {
    CountedModel::constructed = 0;
    testsupport::LogCapture log;
    EXPECT_FALSE(CountedModel::HasInstance());

    CountedModel& first = CountedModel::Instance();
    EXPECT_EQ(&CountedModel::Instance(), &first);
    EXPECT_EQ(&CountedModel::Instance(), &first);

    EXPECT_EQ(CountedModel::constructed, 1);
    EXPECT_EQ(log.Count("CountedModel：创建了单例对象"), 1);
    EXPECT_EQ(log.lines().size(), 1u);

    testsupport::RestartProcess();
    EXPECT_FALSE(CountedModel::HasInstance());
}

TEST(Singleton, ConcurrentFirstAccessYieldsOneInstance) {
    RacedModel::constructed = 0;
    testsupport::LogCapture log;
    constexpr int kThreads = 16;
    std::vector<RacedModel*> got(kThreads);
    testsupport::RunConcurrently(kThreads, [&](int t) { got[t] = &RacedModel::Instance(); });

    for (auto* p : got)
        EXPECT_EQ(p, got[0]);
    EXPECT_EQ(RacedModel::constructed, 1);
    EXPECT_EQ(log.Count("RacedModel：创建了单例对象"), 1);
}

}  // namespace
