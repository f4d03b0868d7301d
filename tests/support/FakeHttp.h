#pragma once
// Serves bodies the test sets up by address (anything else is a 404) and holds every answer until the
// test lets them through with Answer(), so that a test can see what happens while a download is still
// on its way.
#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http.h"
#include "support/HttpRecorder.h"

namespace testsupport {

class FakeHttp : public RecordingTransport {
  public:
    FakeHttp()
        : RecordingTransport([this](const platform::HttpRequest& r, platform::HttpCallback cb) {
              _held.emplace_back(r.url, std::move(cb));
          }) {}

    void Serve(const std::string& url, std::string body) { _bodies[url] = std::move(body); }
    void Unreachable(const std::string& url) { _unreachable[url] = true; }
    void Forget() {
        _bodies.clear();
        _unreachable.clear();
    }
    // Answers every request held so far, in order (or the newest first).
    void Answer(bool newestFirst = false) {
        auto held = std::move(_held);
        _held.clear();
        if (newestFirst) std::reverse(held.begin(), held.end());
        for (auto& [url, cb] : held) {
            platform::HttpResponse response;
            if (_unreachable.count(url)) {
                response.error = "unreachable";
            } else if (auto it = _bodies.find(url); it != _bodies.end()) {
                response.status = 200;
                response.body = it->second;
            } else {
                response.status = 404;
            }
            cb(response);
        }
    }

  private:
    std::deque<std::pair<std::string, platform::HttpCallback>> _held;
    std::map<std::string, std::string> _bodies;
    std::map<std::string, bool> _unreachable;
};

}  // namespace testsupport
