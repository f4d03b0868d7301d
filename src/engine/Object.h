#pragma once
// Base of everything that lives in a scene. Destroyed objects are detected through Ref<T>, which
// reads as null once its object is gone, so callers never touch a dangling pointer.
#include <memory>
#include <string>

namespace engine {

class Object {
  public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    virtual ~Object() { *alive_ = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<bool>& lifetime() const { return alive_; }
    // Text form for logs: "name (Type)".
    virtual std::string ToString() const;

  private:
    std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}                                       // NOLINT
    Ref(T* p) : ptr_(p), alive_(p ? p->lifetime() : nullptr) {}  // NOLINT: mirrors plain pointers
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        alive_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
