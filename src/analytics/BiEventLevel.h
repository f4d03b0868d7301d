#pragma once
// Business-analytics event ids of the level and game screens.

namespace sdkMediaInterface {

struct BiEventLevel {
    static constexpr int BI_START_LEVEL = 204462055;  // [level]: a level starts or is reached
};

}  // namespace sdkMediaInterface
