#pragma once
// Process-wide state in one place. Every singleton and every mutable static joins this registry
// when it is made, together with how to go back to the state the process started in; Reset() takes
// the whole process back there at once, newest first (later state may use earlier state while it
// goes). A new static declared as ProcessWide<T> cannot be left out.
//
// Injected state (clocks, reachability, transports, the native layer: what the machine around the
// process provides) joins as such, and survives Restart(), which is a kill and a new start.
//
// The game never resets: its singletons live as long as the process. A host that runs many
// sessions in one process (the tests) resets between them.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

enum class StateKind { Process, Injected };

class ProcessState {
  public:
    using Id = std::uint64_t;
    // `restore` runs at every Reset; the entry stays until Leave.
    static Id Join(std::function<void()> restore, StateKind kind = StateKind::Process);
    // `destroy` runs at the next Reset or Restart only: a singleton joins again when it is made again.
    static void JoinOnce(std::function<void()> destroy);
    static void Leave(Id id);
    // Everything back to the start, injected state included.
    static void Reset();
    // The process state only: what a new start of the program on the same machine would find.
    static void Restart();
};

// A static that goes back to its initial value on ProcessState::Reset. A class type is its own
// base, so call sites read as before (`name.empty()`, `ptr->Send()`); a scalar converts both ways.
template <class T, StateKind K = StateKind::Process>
class ProcessWide;
template <class T>
using Injected = ProcessWide<T, StateKind::Injected>;

template <class T, StateKind K>
requires std::is_class_v<T>
class ProcessWide<T, K> : public T {
  public:
    ProcessWide() : id_(ProcessState::Join([this] { Value() = T(); }, K)) {}
    template <class U>
    requires std::is_constructible_v<T, const U&> ProcessWide(
        const U& initial)  // NOLINT: stands where a plain T stood
        : T(initial), id_(ProcessState::Join([this, start = T(initial)] { Value() = start; }, K)) {}
    ~ProcessWide() { ProcessState::Leave(id_); }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide& o) {
        Value() = o.Value();
        return *this;
    }
    template <class U>
    requires std::is_assignable_v<T&, U&&> ProcessWide& operator=(U&& v) {
        Value() = std::forward<U>(v);
        return *this;
    }

    T& Value() { return *this; }
    const T& Value() const { return *this; }

  private:
    ProcessState::Id id_;
};

template <class T, StateKind K>
requires(!std::is_class_v<T>) class ProcessWide<T, K> {
  public:
    ProcessWide(T initial = T())  // NOLINT: stands where a plain T stood
        : value_(initial), id_(ProcessState::Join([this, initial] { value_ = initial; }, K)) {}
    ~ProcessWide() { ProcessState::Leave(id_); }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide& o) {  // a = b = false
        value_ = o.value_;
        return *this;
    }
    ProcessWide& operator=(T v) {
        value_ = v;
        return *this;
    }
    operator T() const { return value_; }  // NOLINT
    T& Value() { return value_; }
    T Value() const { return value_; }
    T operator++() { return ++value_; }
    T operator++(int) { return value_++; }
    T operator--() { return --value_; }
    T operator--(int) { return value_--; }
    ProcessWide& operator+=(T v) {
        value_ += v;
        return *this;
    }
    ProcessWide& operator-=(T v) {
        value_ -= v;
        return *this;
    }

  private:
    T value_;
    ProcessState::Id id_;
};

// A scalar reads into a JSON document as its value (found by the JSON library through ADL).
template <class J, class T, StateKind K>
requires(!std::is_class_v<T>) void to_json(J& j, const ProcessWide<T, K>& v) {
    j = v.Value();
}

}  // namespace engine
