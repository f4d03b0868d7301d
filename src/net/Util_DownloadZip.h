#pragma once
// HTTP downloads of configuration texts. Bodies stay in memory and go to the caller; nothing is
// written to disk here, so a download can never place a file anywhere.
#include <cstddef>
#include <functional>
#include <string>

class Util_DownloadZip {
  public:
    static constexpr std::size_t kMaxDownloadBytes = 8u << 20;

    // Fetches `url` as text and hands a non-empty UTF-8 body to `completeDel` on the main thread.
    // Everything else (unreachable, an HTTP error status, a timeout, a body over the size limit, an
    // empty or malformed body, a throwing callback) is logged and reported once to `failDel`.
    static void DownConfigData(const std::string& url, std::function<void(const std::string&)> completeDel,
                               int timeoutSeconds = 30, std::function<void(const std::string&)> failDel = {});
};
