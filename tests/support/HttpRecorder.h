#pragma once
// Replaces the HTTP client while alive: records every request and answers each, on a later frame,
// with a failure, as an unreachable network would. Restores the real client when destroyed.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/Http.h"

namespace testsupport {

class HttpRecorder {
  public:
    HttpRecorder() {
        platform::SetHttpTransport([this](platform::HttpRequest r, platform::HttpCallback cb) {
            urls.push_back(r.url);
            auto answer = [cb = std::move(cb)] {
                platform::HttpResponse response;
                response.error = "unreachable";
                cb(response);
            };
            if (auto* e = engine::Engine::Current())
                e->Post(answer);
            else
                answer();
        });
    }
    ~HttpRecorder() { platform::SetHttpTransport(nullptr); }
    HttpRecorder(const HttpRecorder&) = delete;
    HttpRecorder& operator=(const HttpRecorder&) = delete;

    int Count(const std::string& url) const {
        int n = 0;
        for (const auto& u : urls)
            n += u == url;
        return n;
    }
    std::vector<std::string> urls;
};

}  // namespace testsupport
