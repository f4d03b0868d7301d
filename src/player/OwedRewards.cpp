/*
 * Keeps the rewards a player has earned but not yet received in the preference store. Items,
 * packets and levels are JSON lists under separate keys, and a revive is a single number. A change
 * reads its list, edits it and writes it back whole, with no copy held in memory between calls.
 * The Take functions remove an entry and report what they removed, so a caller can pay out exactly
 * that. Nothing here asks the store to save.
 */
#include "player/OwedRewards.h"

#include <algorithm>
#include <string>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "util/UnreadableText.h"

namespace {

// A type is known when it has a name, which filters out stray numbers read from the store.
bool IsItem(GameItemType t) {
    return !GameItemTypeName(t).empty();
}

// The stored JSON list under `key`; an empty one when the key is missing or cannot be read (then the
// text is kept aside first and the key dropped, so it is kept aside once).
Json ReadList(const char* key) {
    const std::string text = engine::PlayerPrefs::GetString(key);
    if (text.empty()) return Json::array();
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_array()) {
        engine::PlayerPrefs::DeleteKey(key);
        UnreadableText::KeepAside(key, text);
        return Json::array();
    }
    return j;
}

// An empty list removes its key, so "nothing owed" has one stored form.
void WriteList(const char* key, const Json& list) {
    if (list.empty()) {
        engine::PlayerPrefs::DeleteKey(key);
    } else {
        engine::PlayerPrefs::SetString(key, list.dump());
    }
}

std::vector<OwedRewards::Gift> ReadGifts() {
    std::vector<OwedRewards::Gift> gifts;
    for (const Json& e : ReadList(OwedRewards::ITEMS_KEY)) {
        const bool pair =
            e.is_array() && (e.size() == 2 || e.size() == 4) &&
            std::all_of(e.begin(), e.end(), [](const Json& v) { return v.is_number_integer(); });
        // [3, 2] is type 3 with count 2; [3, 2, 15, 1] adds that it came from box 1 of level 15.
        if (pair) {
            OwedRewards::Gift g{{static_cast<GameItemType>(e[0].get<int>()), e[1].get<int>()}};
            if (e.size() == 4) {
                g.level = e[2].get<int>();
                g.box = e[3].get<int>();
            }
            if (IsItem(g.item.type) && g.item.count > 0) {
                gifts.push_back(g);
                continue;
            }
        }
        // Reached by badly formed entries and by unknown types or counts below one. They leave the
        // store at the next WriteGifts.
        engine::Debug::LogWarning("{}: {} is no owed item; dropped", OwedRewards::ITEMS_KEY, e.dump());
    }
    return gifts;
}

void WriteGifts(const std::vector<OwedRewards::Gift>& gifts) {
    Json j = Json::array();
    for (const auto& g : gifts) {
        Json e = Json::array({static_cast<int>(g.item.type), g.item.count});
        if (g.box != OwedRewards::kNoBox) {
            e.push_back(g.level);
            e.push_back(g.box);
        }
        j.push_back(std::move(e));
    }
    WriteList(OwedRewards::ITEMS_KEY, j);
}

std::vector<int> ReadLevels(const char* key) {
    std::vector<int> levels;
    for (const Json& e : ReadList(key))
        if (e.is_number_integer()) levels.push_back(e.get<int>());
    return levels;
}

void WriteLevels(const char* key, const std::vector<int>& levels) {
    WriteList(key, Json(levels));
}

// Without a level the oldest entry is taken. With one, only its first match goes: taking 5 from
// {5, 7, 5} leaves {7, 5}. An empty list gives false either way.
bool TakeLevelFrom(const char* key, std::optional<int> level) {
    std::vector<int> levels = ReadLevels(key);
    auto it = level ? std::find(levels.begin(), levels.end(), *level) : levels.begin();
    if (it == levels.end()) return false;
    levels.erase(it);
    WriteLevels(key, levels);
    return true;
}

}  // namespace

void OwedRewards::OweItems(const std::vector<ItemInfo>& items, int level, int box) {
    std::vector<Gift> gifts = ReadGifts();
    // An item from no box has its level replaced by kNoBox too, as the short stored form would
    // lose it anyway.
    for (const ItemInfo& i : items)
        if (IsItem(i.type) && i.count > 0) gifts.push_back({i, box == kNoBox ? kNoBox : level, box});
    WriteGifts(gifts);
}

// Takes from the oldest gifts first and may return less than asked. With gifts of 2 and 3, asking
// for 4 uses up the first, leaves 1 in the second and returns 4.
int OwedRewards::TakeItems(GameItemType type, int count) {
    std::vector<Gift> gifts = ReadGifts();
    int taken = 0;
    for (auto it = gifts.begin(); it != gifts.end() && taken < count;) {
        if (it->item.type != type) {
            ++it;
            continue;
        }
        const int n = std::min(it->item.count, count - taken);
        taken += n;
        it->item.count -= n;
        // Erasing yields the next gift, so the loop header must not advance the iterator as well.
        it = it->item.count <= 0 ? gifts.erase(it) : it + 1;
    }
    if (taken > 0) WriteGifts(gifts);
    return taken;
}

std::vector<OwedRewards::Gift> OwedRewards::Gifts() {
    return ReadGifts();
}

// None means that no item of the box is still owed, whether all were taken or none was entered.
std::optional<std::vector<ItemInfo>> OwedRewards::BoxItems(int level, int box) {
    std::vector<ItemInfo> items;
    for (const Gift& g : ReadGifts())
        if (g.box != kNoBox && g.level == level && g.box == box) items.push_back(g.item);
    if (items.empty()) return std::nullopt;
    return items;
}

// Duplicates are kept on purpose of the count: each entry is one packet, even for the same level.
void OwedRewards::OwePacket(int level) {
    std::vector<int> levels = ReadLevels(PACKETS_KEY);
    levels.push_back(level);
    WriteLevels(PACKETS_KEY, levels);
}

bool OwedRewards::PacketOwed(int level) {
    const std::vector<int> levels = ReadLevels(PACKETS_KEY);
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

int OwedRewards::PacketsOwed() {
    return static_cast<int>(ReadLevels(PACKETS_KEY).size());
}

bool OwedRewards::TakePacket() {
    return TakeLevelFrom(PACKETS_KEY, std::nullopt);
}

void OwedRewards::OweLevel(int level) {
    std::vector<int> levels = ReadLevels(LEVELS_KEY);
    levels.push_back(level);
    WriteLevels(LEVELS_KEY, levels);
}

bool OwedRewards::TakeLevel(int level) {
    return TakeLevelFrom(LEVELS_KEY, level);
}

std::vector<int> OwedRewards::Levels() {
    return ReadLevels(LEVELS_KEY);
}

// There is one slot, so a second revive replaces the score of the first.
void OwedRewards::OweRevive(int score) {
    engine::PlayerPrefs::SetInt(REVIVE_KEY, score);
}

std::optional<int> OwedRewards::TakeRevive() {
    // The key's presence is tested because 0 is a valid score and could not mark "none".
    if (!engine::PlayerPrefs::HasKey(REVIVE_KEY)) return std::nullopt;
    const int score = engine::PlayerPrefs::GetInt(REVIVE_KEY, 0);
    engine::PlayerPrefs::DeleteKey(REVIVE_KEY);
    return score;
}

// Goes through the readers, so entries they reject do not count, and an unreadable list is set
// aside and its key dropped by this call.
bool OwedRewards::Empty() {
    return ReadGifts().empty() && PacketsOwed() == 0 && Levels().empty() &&
           !engine::PlayerPrefs::HasKey(REVIVE_KEY);
}
