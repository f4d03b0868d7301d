/*
 * Keeps at most one server seed in the preferences and hands it to the next game. Take uses up the
 * held seed, or draws a local one, and then asks for another; a finished account binding asks too.
 * The answer arrives later as a notice, and OnReply stores it. _asking holds back a second request
 * until an answer comes, the connection closes or the account is bound.
 */
#include "player/GameSeeds.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "player/PlayerDataModel.h"
#include "util/NodelEx.h"

using engine::PlayerPrefs;

GameSeeds::GameSeeds() {
    auto& bus = EventManager::Instance();
    // Each listener is registered with `this` as its target, which lets the destructor remove them
    // all in one call.
    bus.RegisterListener(QoConst::Event::NOTICE_ON_BINDUSER_FINISH, Action::Bind(this, &GameSeeds::OnBound),
                         this);
    for (const char* e : {Utils::TCPEventType::TCP_CLOSE, Utils::TCPEventType::TCP_ERROR,
                          QoConst::Event::NOTICE_CONNECTON_CLOSE})
        bus.RegisterListener(e, Action::Bind(this, &GameSeeds::OnDisconnected), this);
    // Every answer is taken, whoever asked and however late it comes.
    bus.RegisterListener(ProtocolCmd::Notice::game_seed, Action::Bind(this, &GameSeeds::OnReply), this);
}

GameSeeds::~GameSeeds() {
    if (EventManager::HasInstance()) EventManager::Instance().RemoveListener(Target(this));
}

// Sixteen digits of 4 bits fill the 64 bits exactly, so no digit is shifted out:
// "00000000000000ff" gives 255. Uppercase digits are refused.
std::optional<std::uint64_t> GameSeeds::ParseSeed(const std::string& hex) {
    if (hex.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : hex) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        v = (v << 4) | static_cast<std::uint64_t>(digit);
    }
    return v;
}

// Reads the store afresh on each call. Text that does not parse yields no valid seed and so counts
// as nothing held. Game numbers start at 1, as 0 marks a local seed.
std::optional<GameSeeds::Seed> GameSeeds::Ahead() const {
    const std::string text = PlayerPrefs::GetString(KEY);
    if (text.empty()) return std::nullopt;
    const Json j = Json::parse(text, nullptr, false);
    const auto seed = ParseSeed(NodelEx::GetString(j, "seed"));
    const std::int64_t game = NodelEx::Getlong(j, "game");
    // A seed is the account's: one given to another account would be refused.
    if (!seed || game < 1 || NodelEx::GetInt(j, "user") != PlayerDataModel::Instance().data().userID)
        return std::nullopt;
    return Seed{kSourceServer, *seed, game};
}

GameSeeds::Seed GameSeeds::Take() {
    std::optional<Seed> seed = Ahead();
    if (PlayerPrefs::HasKey(KEY)) PlayerPrefs::DeleteKey(KEY);  // used, or of no use to this account
    if (!seed) seed = Seed{kSourceLocal, engine::Random::Generator()(), 0};
    // Must follow the deletion: Fetch does nothing while a seed is held.
    Fetch();
    return *seed;
}

void GameSeeds::Fetch() {
    if (_asking || Ahead() || !BoundAccount::Has() || !TCP::IsConnected()) return;
    // Set before the request goes out, so an answer handled during the call would not have its
    // reset overwritten.
    _asking = true;
    NetworkManager::Instance().Request(ProtocolCmd::game_seed, Json::object());
}

void GameSeeds::OnBound(const Payload&) {
    _asking = false;  // an answer lost with the last socket
    Fetch();
}

void GameSeeds::OnDisconnected(const Payload&) {
    _asking = false;
}

void GameSeeds::OnReply(const Payload& payload) {
    // Cleared before the answer is judged, so a refusal doesn't block later requests. Nothing is
    // asked again here; the next Take or binding does that.
    _asking = false;
    const Json result = payload.IsJson() ? payload.AsJson() : Json::object();
    const auto seed = ParseSeed(NodelEx::GetString(result, "seed"));
    const std::int64_t game = NodelEx::Getlong(result, "game");
    if (NodelEx::GetInt(result, "code") != 0 || !seed || game < 1) {
        engine::Debug::LogWarning("game_seed: no usable seed (code {}); games seed locally",
                                  NodelEx::GetInt(result, "code"));
        return;
    }
    if (Ahead()) return;  // one ahead is enough; this number simply goes unused
    const int user = PlayerDataModel::Instance().data().userID;
    // The seed is kept as its hex text, so Ahead can read it with ParseSeed just as it was checked
    // here.
    PlayerPrefs::SetString(
        KEY, Json{{"user", user}, {"game", game}, {"seed", NodelEx::GetString(result, "seed")}}.dump());
    PlayerPrefs::Save();
}
