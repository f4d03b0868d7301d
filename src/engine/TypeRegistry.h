/*
 * Describes component types at run time, so that data can create them, set their fields and call
 * their methods by name. BP_REGISTER_COMPONENT defines a static TypeRegistrar, whose constructor
 * adds a TypeInfo to the registry and passes a TypeBuilder to the block written after the macro.
 * The builder wraps member pointers in closures that take a plain Component and cast it to the
 * registered type. Those closures convert values through the fieldcodec overloads, so a field's
 * type needs a matching Read and Write.
 */
#pragma once
// Component types by name, with the fields templates may set and the methods templates may call
// (button clicks, animation events). A type registers itself in its .cpp:
//
//   BP_REGISTER_COMPONENT(GameReviveWindow, BaseWindow) {
//       t.Field("countDownTime", &GameReviveWindow::countDownTime);
//       t.Method("OnClickAdBtn", &GameReviveWindow::OnClickAdBtn);
//   }
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/EnumNames.h"
#include "engine/Json.h"
#include "engine/Math.h"

namespace engine {

using Json = ::Json;

// A template, scene or field value that cannot be used; the message names where and why.
class TemplateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace fieldcodec {
void Read(const Json& j, int& v);
void Read(const Json& j, float& v);
void Read(const Json& j, double& v);
void Read(const Json& j, bool& v);
void Read(const Json& j, std::string& v);
void Read(const Json& j, Vector2& v);
void Read(const Json& j, Vector3& v);
void Read(const Json& j, Color& v);
inline void Read(const Json& j, Json& v) {
    v = j;
}
Json Write(int v);
Json Write(float v);
Json Write(double v);
Json Write(bool v);
Json Write(const std::string& v);
Json Write(Vector2 v);
Json Write(Vector3 v);
Json Write(Color v);
inline Json Write(const Json& v) {
    return v;
}

// The target is cleared before the elements are read, so when one of them throws, the vector holds
// just the elements before it and its old content is gone.
template <class T>
void Read(const Json& j, std::vector<T>& v) {
    if (!j.is_array()) throw TemplateError("expected an array");
    v.clear();
    for (auto& e : j) {
        T item{};
        Read(e, item);
        v.push_back(std::move(item));
    }
}
template <class T>
Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& e : v)
        a.push_back(Write(e));
    return a;
}
// Accepts a listed name or a plain integer. The integer is cast without consulting the names,
// which lets a value that Write could only give as a number be read back.
template <class E>
requires std::is_enum_v<E>
void Read(const Json& j, E& v) {
    if (j.is_string()) {
        for (auto& [name, value] : EnumNames<E>::values()) {
            if (j.get<std::string>() == name) {
                v = value;
                return;
            }
        }
        throw TemplateError("unknown value \"" + j.get<std::string>() + "\"");
    }
    if (!j.is_number_integer()) throw TemplateError("expected an enumeration value");
    v = static_cast<E>(j.get<int>());
}
// Gives the first name listed for the value, or its number when it has none.
template <class E>
requires std::is_enum_v<E> Json Write(E v) {
    for (auto& [name, value] : EnumNames<E>::values())
        if (value == v) return name;
    return static_cast<int>(v);
}
}  // namespace fieldcodec

// Both closures cast without a check, so the component passed in must be of the type that
// registered the field, or derived from it.
struct FieldInfo {
    std::string name;
    std::function<Json(const Component&)> get;
    std::function<void(Component&, const Json&)> set;  // throws TemplateError on a wrong value
};

// As with fields, the component must be of the registering type or derived from it. The argument
// may be null JSON.
struct MethodInfo {
    std::string name;
    std::function<void(Component&, const Json& arg)> invoke;
};

// One registered type. Only its own fields and methods are stored here; inherited ones are found
// by following baseName through the registry.
struct TypeInfo {
    std::string name;
    std::string baseName;
    std::function<std::unique_ptr<Component>()> factory;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Own and inherited; null when there is none.
    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
    std::vector<const FieldInfo*> AllFields() const;
    // True for the type's own name as well as for those of its registered ancestors.
    bool IsA(const std::string& typeName) const;
};

class TypeRegistry {
  public:
    // Returns the entry for the name, creating it if needed. The reference stays good while other
    // types are added, since each entry is held by its own pointer.
    static TypeInfo& Add(const std::string& name);
    static const TypeInfo* Find(const std::string& name);
    // Calls "Type.Method" on the first component of that type on `from` or its ancestors.
    // False (and logged) when there is no such component or method.
    static bool Invoke(GameObject* from, const std::string& qualifiedMethod, const Json& arg = {});
};

// Collects the members of T into its TypeInfo; the calls return the builder, so they can be
// chained. The stored closures capture the member pointer and not the builder, which therefore
// need not outlive the registration.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V>
    TypeBuilder& Field(const char* name, V T::*member) {
        info_.fields.push_back(FieldInfo{
            name,
            [member](const Component& c) { return fieldcodec::Write(static_cast<const T&>(c).*member); },
            [member](Component& c, const Json& j) { fieldcodec::Read(j, static_cast<T&>(c).*member); }});
        return *this;
    }
    // A value read and written through accessors; the setter may take the value or a const reference.
    template <class G, class S>
    TypeBuilder& Property(const char* name, G (T::*getter)() const, void (T::*setter)(S)) {
        info_.fields.push_back(FieldInfo{
            name,
            [getter](const Component& c) { return fieldcodec::Write((static_cast<const T&>(c).*getter)()); },
            [setter](Component& c, const Json& j) {
                // The value is decoded into a local first, so a wrong one throws before the setter
                // runs. Stripping const and the reference from S makes that local possible for a
                // setter taking const std::string&.
                std::remove_cvref_t<S> v{};
                fieldcodec::Read(j, v);
                (static_cast<T&>(c).*setter)(v);
            }});
        return *this;
    }
    // For a method without parameters; an argument given in the data is ignored.
    TypeBuilder& Method(const char* name, void (T::*m)()) {
        info_.methods.push_back(
            MethodInfo{name, [m](Component& c, const Json&) { (static_cast<T&>(c).*m)(); }});
        return *this;
    }
    TypeBuilder& Method(const char* name, void (T::*m)(int)) {
        info_.methods.push_back(MethodInfo{name, [m](Component& c, const Json& arg) {
                                               // A null argument calls the method with 0; one that
                                               // is not a whole number throws TemplateError.
                                               int v = 0;
                                               if (!arg.is_null()) fieldcodec::Read(arg, v);
                                               (static_cast<T&>(c).*m)(v);
                                           }});
        return *this;
    }

    TypeBuilder& Method(const char* name, void (T::*m)(const std::string&)) {
        info_.methods.push_back(MethodInfo{name, [m](Component& c, const Json& arg) {
                                               // A null argument calls the method with an empty
                                               // string.
                                               std::string v;
                                               if (!arg.is_null()) fieldcodec::Read(arg, v);
                                               (static_cast<T&>(c).*m)(v);
                                           }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

// Does its work in the constructor, so defining a static object of this type is what registers T.
template <class T>
struct TypeRegistrar {
    TypeRegistrar(const char* name, const char* base, void (*describe)(TypeBuilder<T>&)) {
        TypeInfo& info = TypeRegistry::Add(name);
        info.baseName = base;
        // A type that is abstract or has no public default constructor keeps an empty factory, so
        // test the factory before calling it.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info.factory = [] { return std::unique_ptr<Component>(new T()); };
        }
        TypeBuilder<T> builder(info);
        describe(builder);
    }
};

// Declares the describe function, defines the registrar that calls it during static
// initialisation, then opens the function's definition, for which the block after the macro is the
// body. T is pasted into identifiers, so it must be a plain name without "::"; that name is also
// the one registered.
#define BP_REGISTER_COMPONENT(T, Base)                                                                   \
    static void BpDescribe_##T(::engine::TypeBuilder<T>& t);                                             \
    [[maybe_unused]] static const ::engine::TypeRegistrar<T> bpRegistrar_##T(#T, Base::StaticTypeName(), \
                                                                             &BpDescribe_##T);           \
    static void BpDescribe_##T([[maybe_unused]] ::engine::TypeBuilder<T>& t)

}  // namespace engine
