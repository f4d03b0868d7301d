/*
 * Fetches text with an HTTP GET and hands the body to one callback or an error message to the
 * other. Each check in the reply handler returns on failure, so completeDel gets only non-empty,
 * valid UTF-8 from a successful reply. Either callback may be empty.
 */
#include "net/Util_DownloadZip.h"

#include <exception>
#include <memory>
#include <utility>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "platform/Http.h"

void Util_DownloadZip::DownConfigData(const std::string& url,
                                      std::function<void(const std::string&)> completeDel, int timeoutSeconds,
                                      std::function<void(const std::string&)> failDel) {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    // Zero or a negative timeout falls back to 30 seconds.
    request.timeout = std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 30);
    request.maxBytes = kMaxDownloadBytes;
    platform::SendHttp(std::move(request), [url, completeDel = std::move(completeDel),
                                            failDel = std::move(failDel)](const platform::HttpResponse& r) {
        auto fail = [&](const std::string& error) {
            engine::Debug::Log("Download config Json error: url = " + url + "," + error);
            if (failDel) failDel(error);
        };
        if (!r.error.empty()) return fail(r.error);
        if (!r.ok()) return fail("HTTP " + std::to_string(r.status));
        if (r.body.empty()) return fail("empty reply");
        if (!engine::utf8::IsValid(r.body)) return fail("the reply is not UTF-8 text");
        try {
            // An exception thrown by completeDel counts as a failed download, so failDel can run
            // after completeDel has already done part of its work.
            if (completeDel) completeDel(r.body);
        } catch (const std::exception& e) {
            fail(e.what());
        }
    });
}
