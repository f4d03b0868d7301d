/*
 * Holds the table of component types by name, converts field values to and from JSON, and calls
 * methods by name. A TypeInfo knows its base only as a string, so inherited lookups go back
 * through TypeRegistry::Find at each level and work whatever order the types registered in. The
 * Read overloads report a value of the wrong kind by throwing TemplateError, whereas Invoke logs a
 * failed lookup and returns false.
 */
#include "engine/TypeRegistry.h"

#include <mutex>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Built on the first call, so registrars running during static initialisation of other source
// files find the table ready.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> types;
    return types;
}
}  // namespace

namespace fieldcodec {

void Read(const Json& j, int& v) {
    if (j.is_number_integer()) {
        // A float is accepted when it is whole: 3.0 reads as 3, while 3.5 throws.
        v = j.get<int>();
    } else if (j.is_number_float() &&
               j.get<double>() == static_cast<double>(static_cast<int>(j.get<double>()))) {
        v = static_cast<int>(j.get<double>());
    } else {
        throw TemplateError("expected an integer, got " + j.dump());
    }
}
void Read(const Json& j, float& v) {
    if (!j.is_number()) throw TemplateError("expected a number, got " + j.dump());
    v = j.get<float>();
}
void Read(const Json& j, double& v) {
    if (!j.is_number()) throw TemplateError("expected a number, got " + j.dump());
    v = j.get<double>();
}
void Read(const Json& j, bool& v) {
    if (!j.is_boolean()) throw TemplateError("expected true or false, got " + j.dump());
    v = j.get<bool>();
}
void Read(const Json& j, std::string& v) {
    if (!j.is_string()) throw TemplateError("expected a string, got " + j.dump());
    v = j.get<std::string>();
}
namespace {
void ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        throw TemplateError(std::string("expected ") + what + ", got " + j.dump());
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw TemplateError(std::string("expected ") + what + ", got " + j.dump());
        out[i] = j[i].get<float>();
    }
}
}  // namespace
void Read(const Json& j, Vector2& v) {
    float f[2] = {0, 0};
    ReadFloats(j, f, 2, 2, "[x, y]");
    v = {f[0], f[1]};
}
void Read(const Json& j, Vector3& v) {
    float f[3] = {0, 0, 0};
    // Two numbers are enough; z then keeps its 0, so [4, 5] reads as (4, 5, 0).
    ReadFloats(j, f, 2, 3, "[x, y, z]");
    v = {f[0], f[1], f[2]};
}
void Read(const Json& j, Color& v) {
    if (j.is_string()) {
        if (!Color::TryParse(j.get<std::string>(), v)) throw TemplateError("bad colour " + j.dump());
        return;
    }
    // The ones are defaults: a three-number colour leaves the last component at 1.
    float f[4] = {1, 1, 1, 1};
    ReadFloats(j, f, 3, 4, "a colour");
    v = {f[0], f[1], f[2], f[3]};
}
Json Write(int v) {
    return v;
}
Json Write(float v) {
    return v;
}
Json Write(double v) {
    return v;
}
Json Write(bool v) {
    return v;
}
Json Write(const std::string& v) {
    return v;
}
Json Write(Vector2 v) {
    return Json::array({v.x, v.y});
}
Json Write(Vector3 v) {
    return Json::array({v.x, v.y, v.z});
}
Json Write(Color v) {
    return v.ToHex();
}

}  // namespace fieldcodec

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    // Own fields are tried first, so a derived type's field hides a base field of the same name.
    // Find gives null for an empty or unregistered base name, which ends the recursion.
    if (const TypeInfo* base = TypeRegistry::Find(baseName)) return base->FindField(field);
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
    for (auto& m : methods)
        if (m.name == method) return &m;
    if (const TypeInfo* base = TypeRegistry::Find(baseName)) return base->FindMethod(method);
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // Base fields come before own ones. Nothing is merged, so a name declared at two levels
    // appears twice.
    if (const TypeInfo* base = TypeRegistry::Find(baseName)) out = base->AllFields();
    for (auto& f : fields)
        out.push_back(&f);
    return out;
}

bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t = this; t; t = TypeRegistry::Find(t->baseName))
        if (t->name == typeName) return true;
    return false;
}

TypeInfo& TypeRegistry::Add(const std::string& name) {
    // Adding a known name returns the existing entry with its fields and methods still in it;
    // further registrations append to them.
    auto& slot = Types()[name];
    if (!slot) slot = std::make_unique<TypeInfo>();
    slot->name = name;
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.get();
}

bool TypeRegistry::Invoke(GameObject* from, const std::string& qualifiedMethod, const Json& arg) {
    auto dot = qualifiedMethod.find('.');
    if (dot == std::string::npos) {
        Debug::LogError("call \"{}\": expected Type.Method", qualifiedMethod);
        return false;
    }
    // Split at the first dot: "Door.Open" gives type "Door" and method "Open".
    std::string type = qualifiedMethod.substr(0, dot);
    std::string method = qualifiedMethod.substr(dot + 1);
    for (GameObject* g = from; g; g = g->parent()) {
        for (auto& c : g->components()) {
            const TypeInfo* info = Find(c->TypeName());
            // Matching through IsA lets a call that names a base type reach a derived component.
            // Components of unregistered types are passed over.
            if (!info || !info->IsA(type)) continue;
            const MethodInfo* m = info->FindMethod(method);
            // The nearest matching component decides: if it lacks the method, the search stops
            // here instead of going on to the ancestors.
            if (!m) {
                Debug::LogError("{}: {} has no method {}", g->Path(), type, method);
                return false;
            }
            m->invoke(*c, arg);
            return true;
        }
    }
    Debug::LogError("{}: no {} above it for \"{}\"", from ? from->Path() : "?", type, qualifiedMethod);
    return false;
}

}  // namespace engine
