#pragma once
// A configuration document kept as text under a preference key, with its packaged default under
// "Configs/", its check of what it accepts, and, for the large tables, the version of the last
// download under a second key. The owning model parses the text; this keeps the rules the same for
// every model: stored text first, unreadable text kept aside, the packaged text otherwise, and a
// server version downloaded once and applied only when the model accepts it.
#include <functional>
#include <memory>
#include <string>

#include "engine/Json.h"

class ConfigDocument {
  public:
    // Parses, checks and takes a text; false when the text is not usable (the model keeps what it has).
    using Adopt = std::function<bool(const std::string& text)>;
    // Runs off the frame thread on a downloaded text: parses and checks it without touching the model,
    // and returns the step that installs the result on the frame thread, or nothing when the text is
    // not usable.
    using Prepare = std::function<std::function<void()>(std::string text)>;
    enum class Source { Stored, Packaged, None };
    static constexpr auto kNoVersion = "default";
    static constexpr int kDownloadTimeoutSeconds = 30;

    // `versionKey` may be empty for a document the server sends whole.
    ConfigDocument(std::string key, std::string versionKey, std::string asset);

    // The stored text through `adoptStored`; a stored text it refuses is kept aside. Then the packaged
    // asset through `adoptPackaged` (the model saves what it took from there). None when neither is.
    Source Load(const Adopt& adoptStored, const Adopt& adoptPackaged) const;
    void Store(const std::string& text) const;  // written and flushed
    std::string StoredVersion() const;          // kNoVersion when none was downloaded

    // A server entry {"version", "url"}: nothing without a version or for the stored one, or while
    // that version is already on its way; an empty address logs "server url is null". A newer version
    // reported meanwhile supersedes the one on its way, whose result is then dropped. The download
    // goes to `prepare` on the background thread (engine/BackgroundWork.h) and is installed at a
    // frame boundary; then `successLog` + url is logged and the version stored. A failed or refused
    // download keeps the current document and lets the next report try again.
    // True when a download was started.
    bool UpdateFromServer(const Json& json, Prepare prepare, std::string successLog);

    const std::string& key() const { return _key; }
    const std::string& versionKey() const { return _versionKey; }
    const std::string& asset() const { return _asset; }

  private:
    struct Pending {
        std::string version;  // the version being downloaded; empty when none
    };
    std::string _key;
    std::string _versionKey;
    std::string _asset;
    // Shared with the download's callback, which does nothing once the document is gone.
    std::shared_ptr<Pending> _pending = std::make_shared<Pending>();
};
