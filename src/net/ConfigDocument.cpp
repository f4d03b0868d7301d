/*
 * Decides which text of a configuration counts and brings in newer ones from the server. Load runs
 * in the caller and tries the stored text before the packaged one. UpdateFromServer passes through
 * three stages: the download, prepare on the background thread, and the install step on the frame
 * thread. The shared _pending version ties them together, and each later stage checks it before
 * acting.
 */
#include "net/ConfigDocument.h"

#include <utility>

#include "engine/BackgroundWork.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "net/Util_DownloadZip.h"
#include "util/NodelEx.h"
#include "util/ResourceManager.h"
#include "util/UnreadableText.h"

using engine::PlayerPrefs;

ConfigDocument::ConfigDocument(std::string key, std::string versionKey, std::string asset)
    : _key(std::move(key)), _versionKey(std::move(versionKey)), _asset(std::move(asset)) {}

ConfigDocument::Source ConfigDocument::Load(const Adopt& adoptStored, const Adopt& adoptPackaged) const {
    const std::string stored = PlayerPrefs::GetString(_key);
    if (!stored.empty()) {
        // A refused text is copied aside before the packaged one is tried, because the model may
        // then save over the same key.
        if (adoptStored(stored)) return Source::Stored;
        const std::string aside = UnreadableText::KeepAside(_key, stored);
        engine::Debug::LogError("{} is not a usable configuration; kept as {}, the packaged one counts", _key,
                                aside);
    }
    auto text = ResourceManager::LoadText(_asset);
    if (text && adoptPackaged(*text)) return Source::Packaged;
    return Source::None;
}

void ConfigDocument::Store(const std::string& text) const {
    PlayerPrefs::SetString(_key, text);
    PlayerPrefs::Save();
}

std::string ConfigDocument::StoredVersion() const {
    return PlayerPrefs::GetString(_versionKey, kNoVersion);
}

bool ConfigDocument::UpdateFromServer(const Json& json, Prepare prepare, std::string successLog) {
    const Json* versionNode = NodelEx::Get(json, "version");
    if (!versionNode || _versionKey.empty()) return false;
    const std::string version = NodelEx::GetString(versionNode);
    // Comparing with the pending version stops repeated reports from starting the same download
    // twice.
    if (version.empty() || version == StoredVersion() || version == _pending->version) return false;
    const std::string url = NodelEx::GetString(json, "url");
    if (url.empty()) {
        engine::Debug::LogError("server url is null");
        return false;
    }
    _pending->version = version;
    // Only the version asked for last may land: an older one finishing later would undo it.
    std::weak_ptr<Pending> pending = _pending;
    auto isCurrent = [pending, version] {
        auto p = pending.lock();
        return p && p->version == version;
    };
    // Clears the mark only if it is still this download's. If "7" fails after "8" was requested,
    // the mark "8" has to stay.
    auto finish = [pending, version] {
        if (auto p = pending.lock(); p && p->version == version) p->version.clear();
    };
    Util_DownloadZip::DownConfigData(
        url,
        [isCurrent, finish, url, version, versionKey = _versionKey, prepare = std::move(prepare),
         successLog = std::move(successLog)](const std::string& text) {
            if (!isCurrent()) return;
            // The text is copied because the callback only has a reference to it, while the job
            // runs later on another thread.
            engine::BackgroundWork::Run([=, text = text]() mutable -> engine::BackgroundWork::Install {
                auto install = prepare(std::move(text));
                return [=] {
                    // Superseded, or its model gone, while it was being read.
                    if (!isCurrent()) return;
                    // Comes after the isCurrent check, which it would make fail, and before the
                    // test of install, so that a refused version can be requested again.
                    finish();
                    if (!install) {
                        engine::Debug::LogError(
                            "the download of {} is not usable; the current configuration stays", url);
                        return;
                    }
                    install();
                    engine::Debug::Log("{}{}", successLog, url);
                    // The version is written after the install. Written earlier, a run that ended
                    // in between would take the new version as present and never fetch it.
                    PlayerPrefs::SetString(versionKey, version);
                    PlayerPrefs::Save();
                };
            });
        },
        kDownloadTimeoutSeconds, [finish](const std::string&) { finish(); });
    return true;
}
