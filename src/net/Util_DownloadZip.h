#pragma once
// HTTP downloads of configuration texts.
#include <functional>
#include <string>

class Util_DownloadZip {
  public:
    // Fetches `url` as text and hands a non-empty body to `completeDel`; failures are logged only.
    // Until the HTTP client exists, every download fails.
    static void DownConfigData(const std::string& url, std::function<void(const std::string&)> completeDel,
                               int timeoutSeconds = 30);
};
