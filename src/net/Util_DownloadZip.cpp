#include "net/Util_DownloadZip.h"

#include "engine/Log.h"

void Util_DownloadZip::DownConfigData(const std::string& url,
                                      std::function<void(const std::string&)> completeDel,
                                      int timeoutSeconds) {
    (void)completeDel;
    (void)timeoutSeconds;
    engine::Debug::Log("Download config Json error: url = {},no network yet", url);
}
