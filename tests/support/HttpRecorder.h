#pragma once
// Test stand-ins for the HTTP client. Each replaces the real client while alive, keeps the address of
// every request it is given, and restores the real client when destroyed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "platform/Http.h"

namespace testsupport {

class RecordingTransport {
  public:
    explicit RecordingTransport(
        std::function<void(const platform::HttpRequest&, platform::HttpCallback)> answer) {
        platform::SetHttpTransport(
            [this, answer = std::move(answer)](platform::HttpRequest r, platform::HttpCallback cb) {
                urls.push_back(r.url);
                answer(r, std::move(cb));
            });
    }
    ~RecordingTransport() { platform::SetHttpTransport(nullptr); }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    int Count(const std::string& url) const {
        int n = 0;
        for (const auto& u : urls)
            n += u == url;
        return n;
    }
    std::vector<std::string> urls;
};

// Answers each request, on a later frame, with a failure, as an unreachable network would.
class HttpRecorder : public RecordingTransport {
  public:
    HttpRecorder()
        : RecordingTransport([](const platform::HttpRequest&, platform::HttpCallback cb) {
              auto answer = [cb = std::move(cb)] {
                  platform::HttpResponse response;
                  response.error = "unreachable";
                  cb(response);
              };
              if (auto* e = engine::Engine::Current())
                  e->Post(answer);
              else
                  answer();
          }) {}
};

}  // namespace testsupport
