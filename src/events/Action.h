#pragma once
// A listener callable: a function of one payload, bound to an object and a method. Two actions are
// equal when they bind the same method to the same object; an action made from a plain function
// object is equal only to its own copies.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeindex>

#include "events/Payload.h"
#include "util/Singleton.h"

class Action {
public:
    Action() = default;

    template <class T>
    static Action Bind(T* obj, void (T::*method)(const Payload&)) {
        Action a;
        a.object_ = obj;
        a.type_ = &typeid(T);
        static_assert(sizeof(method) <= sizeof(a.method_));
        std::memcpy(a.method_.data(), &method, sizeof(method));
        a.fn_ = [obj, method](const Payload& p) { (obj->*method)(p); };
        return a;
    }
    // A method that ignores the payload.
    template <class T>
    static Action Bind(T* obj, void (T::*method)()) {
        Action a;
        a.object_ = obj;
        a.type_ = &typeid(T);
        std::memcpy(a.method_.data(), &method, sizeof(method));
        a.tag_ = 1;
        a.fn_ = [obj, method](const Payload&) { (obj->*method)(); };
        return a;
    }
    static Action From(std::function<void(const Payload&)> fn) {
        Action a;
        a.id_ = NextId();
        a.fn_ = std::move(fn);
        return a;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const Payload& p) const { fn_(p); }
    bool operator==(const Action& o) const {
        if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
        if (id_ || o.id_) return id_ == o.id_;
        return object_ == o.object_ && type_ == o.type_ && tag_ == o.tag_ && method_ == o.method_;
    }

private:
    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
    const void* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, 16> method_{};
    int tag_ = 0;
    uint64_t id_ = 0;
    std::function<void(const Payload&)> fn_;
};

// The owner of a registration: any object, compared by identity; its text form goes into warnings.
struct Target {
    const void* ptr = nullptr;
    const std::type_info* type = nullptr;

    Target() = default;
    Target(std::nullptr_t) {}  // NOLINT
    template <class T>
    Target(T* p) : ptr(p), type(&typeid(T)) {}  // NOLINT: any object may own a registration

    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const Target& o) const { return ptr == o.ptr; }
    std::string ToString() const { return type ? util::TypeName(*type) : std::string("null"); }
};
