#pragma once
// The one JSON document type: objects keep their keys in document order (several stored formats rely
// on it) and find them by hash once they are large, so a configuration of a thousand keys parses and
// answers look-ups in linear time instead of quadratic.
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedOrderedMap : public nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;

  public:
    using Base::Base;
    using typename Base::const_iterator;
    using typename Base::iterator;
    using typename Base::key_type;
    using typename Base::size_type;
    using typename Base::value_type;

    // Below this size a linear search is as quick as hashing and needs no index.
    static constexpr size_type kIndexFrom = 12;

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        if (auto it = find(key); it != this->end()) return {it, false};
        this->emplace_back(std::forward<K>(key), std::forward<T>(value));
        Indexed(this->size() - 1);
        return {std::prev(this->end()), true};
    }
    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](K&& key) const {
        return at(std::forward<K>(key));
    }
    template <class K>
    T& at(const K& key) {
        auto it = find(key);
        if (it == this->end()) throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    const T& at(const K& key) const {
        auto it = find(key);
        if (it == this->end()) throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    size_type count(const K& key) const {
        return find(key) == this->end() ? 0 : 1;
    }
    template <class K>
    iterator find(const K& key) {
        return this->begin() + static_cast<std::ptrdiff_t>(Position(KeyView(key)));
    }
    template <class K>
    const_iterator find(const K& key) const {
        return this->begin() + static_cast<std::ptrdiff_t>(Position(KeyView(key)));
    }
    template <class K>
    requires(!std::is_convertible_v<K, const_iterator>) size_type erase(const K& key) {
        auto it = find(key);
        if (it == this->end()) return 0;
        erase(it);
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        auto next = Base::erase(first, last);
        if (this->size() >= kIndexFrom) {
            Rebuild();
        } else {
            Forget();
        }
        return next;
    }
    void clear() noexcept {
        Forget();
        Base::clear();
    }
    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(value.first, std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        return emplace(value.first, T(value.second));
    }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first)
            insert(*first);
    }

  private:
    template <class K>
    static std::string_view KeyView(const K& key) {
        return std::string_view(key);
    }
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view KeyAt(size_type i) const {
        return std::string_view(this->begin()[static_cast<std::ptrdiff_t>(i)].first);
    }

    // The element's position, or size() when the key is missing.
    size_type Position(std::string_view key) const {
        const size_type n = this->size();
        if (n < kIndexFrom) {
            for (size_type i = 0; i < n; ++i)
                if (KeyAt(i) == key) return i;
            return n;
        }
        // Only a mutation through the vector's own interface leaves the index behind: its size tells.
        if (indexed_ != n) Rebuild();
        const size_t mask = slots_.size() - 1;
        for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
            const uint32_t slot = slots_[s];
            if (slot == 0) return n;
            if (KeyAt(slot - 1) == key) return slot - 1;
        }
    }
    void Insert(size_type pos) const {
        const size_t mask = slots_.size() - 1;
        size_t s = Hash(KeyAt(pos)) & mask;
        while (slots_[s] != 0)
            s = (s + 1) & mask;
        slots_[s] = static_cast<uint32_t>(pos + 1);
    }
    void Rebuild() const {
        const size_type n = this->size();
        size_t capacity = 16;
        while (capacity < n * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
        for (size_type i = 0; i < n; ++i)
            Insert(i);
        indexed_ = n;
    }
    // The element at `pos` was just appended. The index is kept current by every mutation, so that
    // look-ups in a document never write (documents may be read from several threads).
    void Indexed(size_type pos) {
        const size_type n = pos + 1;
        if (n < kIndexFrom) return;
        if (indexed_ == pos && n * 2 <= slots_.size()) {
            Insert(pos);
            indexed_ = n;
            return;
        }
        Rebuild();
    }
    void Forget() {
        slots_.clear();
        indexed_ = static_cast<size_type>(-1);
    }

    mutable std::vector<uint32_t> slots_;  // element position + 1, 0 = free; a power of two long
    mutable size_type indexed_ = static_cast<size_type>(-1);
};

}  // namespace engine

using Json = nlohmann::basic_json<engine::IndexedOrderedMap>;
