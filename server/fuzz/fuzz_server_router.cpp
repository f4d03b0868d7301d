// The command router and the HTTP handler on arbitrary input: never a crash, a leak or a reply that
// is not JSON. The first byte picks the way in and whether the session starts bound.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Backend.h"

namespace {

struct World {
    std::int64_t now = 1'800'000'000;
    bpserver::Store store{":memory:"};
    bpserver::AuthorCodes codes{"fuzzing-secret-of-enough-length", [this] { return now; }};
    bpserver::Backend backend{store, codes, bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"),
                              [this] { return now; }};
    std::int64_t user = 0;
    World() {
        const auto login = bpserver::Json::parse(
            backend.HandleHttp("POST", "/account/guest", R"({"deviceId":"f","appId":20446,"clientId":"f"})")
                .body);
        user = login["userId"];
        bpserver::SessionState s;
        const bpserver::Json bind = {{"cmd", "bind_user"},
                                     {"params", {{"userId", user}, {"authorCode", login["authorCode"]}}}};
        backend.HandleCommand(s, bind.dump());
        backend.HandleCommand(s, R"({"cmd":"level_set_level","params":{"level":40}})");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::uint8_t mode = data[0];
    if (mode % 4 == 3) {
        static constexpr std::string_view targets[] = {"/account/guest", "/account/token", "/collect",
                                                       "/game_info?user_id=1"};
        const auto r = world.backend.HandleHttp(mode & 4 ? "GET" : "POST", targets[(mode >> 3) % 4], input);
        if (r.status == 200 && bpserver::Json::parse(r.body, nullptr, false).is_discarded()) __builtin_trap();
        return 0;
    }
    bpserver::SessionState session;
    if (mode % 4 != 0) session.userId = world.user;  // already bound, as after a real bind
    // Several frames per input, split on newlines, so sequences of commands are reached too.
    std::string_view rest = input;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const auto frame = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (const auto reply = world.backend.HandleCommand(session, frame)) {
            if (bpserver::Json::parse(*reply, nullptr, false).is_discarded()) __builtin_trap();
        }
    }
    return 0;
}
