/*
 * Builds object trees from JSON descriptions and writes trees back to JSON. BuildNode creates a
 * detached object and applies its keys, going to BuildFromTemplate when the description names
 * another template; that one builds the named tree first and lays the instance's own keys over it.
 * Faults in a description are thrown as TemplateError with the place in front, and Instantiate
 * turns them into a log entry and a null result. Trees stay detached until the caller attaches
 * them, so a fault while building leaves the scene alone.
 */
#include "engine/Template.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/RectTransform.h"

namespace engine {

namespace {

// Compared with a depth that grows by one for each level of children as well as for each template.
// The check sits in BuildFromTemplate, so a plain tree may go deeper, while a template that
// includes itself stops at depth 25.
constexpr int kMaxNesting = 24;

// Callers rely on this not returning: they use the checked pointer or value straight after the
// test.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TemplateError(where + ": " + what);
}

// Touches just the keys present, through the setters, so on a template instance the others keep
// the template's values. Keys take effect in iteration order, and a later one may overwrite an
// earlier one.
void ApplyRect(RectTransform* rt, const Json& r, const std::string& where) {
    if (!r.is_object()) Fail(where, "\"rect\" must be an object");
    try {
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "anchor") {
                Vector2 a;
                fieldcodec::Read(v, a);
                rt->SetAnchors(a);
            } else if (key == "anchorMin") {
                Vector2 a;
                fieldcodec::Read(v, a);
                rt->SetAnchorMin(a);
            } else if (key == "anchorMax") {
                Vector2 a;
                fieldcodec::Read(v, a);
                rt->SetAnchorMax(a);
            } else if (key == "pivot") {
                Vector2 p;
                fieldcodec::Read(v, p);
                rt->SetPivot(p);
            } else if (key == "size") {
                // This is the size delta, not the final size: with anchors 0 and 1, a value of -20
                // makes the object 20 smaller than its parent.
                Vector2 s;
                fieldcodec::Read(v, s);
                rt->SetSizeDelta(s);
            } else if (key == "pos") {
                Vector2 p;
                fieldcodec::Read(v, p);
                rt->SetAnchoredPosition(p);
            } else if (key == "z") {
                float z = 0;
                fieldcodec::Read(v, z);
                // There is no setter for depth alone, so the present x and y are passed back
                // unchanged.
                Vector3 lp = rt->localPosition();
                rt->SetLocalPosition({lp.x, lp.y, z});
            } else if (key == "scale") {
                // One number scales x and y alike and leaves z at 1.
                if (v.is_number()) {
                    float s = v.get<float>();
                    rt->SetLocalScale({s, s, 1});
                } else {
                    Vector3 s{1, 1, 1};
                    fieldcodec::Read(v, s);
                    // A pair gives x and y; z is 1 whatever the reader put there.
                    if (v.size() == 2) s.z = 1;
                    rt->SetLocalScale(s);
                }
            } else if (key == "rotation") {
                float deg = 0;
                fieldcodec::Read(v, deg);
                rt->SetLocalRotation(deg);
            } else if (key == "stretch") {
                float inset[4] = {0, 0, 0, 0};
                if (v.is_array()) {
                    if (v.size() != 4) Fail(where, "\"stretch\" takes [left, bottom, right, top]");
                    for (int i = 0; i < 4; ++i)
                        fieldcodec::Read(v[i], inset[i]);
                } else if (!v.is_boolean() || !v.get<bool>()) {
                    Fail(where, "\"stretch\" takes true or [left, bottom, right, top]");
                }
                rt->SetAnchorMin({0, 0});
                rt->SetAnchorMax({1, 1});
                // The pivot decides where the offsets apply; keep the insets exact whatever it is.
                Vector2 pv = rt->pivot();
                rt->SetSizeDelta({-(inset[0] + inset[2]), -(inset[1] + inset[3])});
                // Example on x: insets 10 and 20 with pivot 0.5 give a size delta of -30 and an
                // offset of 5 - 10 = -5. In a parent 100 wide the width is 70 and the pivot sits
                // at 45, so the edges fall at 10 and 80. The pivot used is the one set when this
                // key is reached.
                rt->SetAnchoredPosition(
                    {inset[0] * (1 - pv.x) - inset[2] * pv.x, inset[1] * (1 - pv.y) - inset[3] * pv.y});
            } else {
                Fail(where, "unknown rect key \"" + key + "\"");
            }
        }
    } catch (const TemplateError& e) {
        std::string msg = e.what();
        // Messages from Fail above already start with the place and pass through as they are;
        // those from fieldcodec::Read do not, and get it added here.
        if (msg.rfind(where, 0) == 0) throw;
        Fail(where, std::string("rect: ") + msg);
    }
}

void ApplyField(Component* c, const TypeInfo& info, const std::string& field, const Json& value,
                const std::string& where) {
    // Handled apart from the registered fields because it is set through set_enabled, not through
    // a FieldInfo.
    if (field == "enabled") {
        bool on = true;
        try {
            fieldcodec::Read(value, on);
        } catch (const TemplateError& e) {
            Fail(where, std::string(info.name) + ".enabled: " + e.what());
        }
        c->set_enabled(on);
        return;
    }
    const FieldInfo* f = info.FindField(field);
    if (!f) Fail(where, info.name + " has no field \"" + field + "\"");
    try {
        f->set(*c, value);
    } catch (const TemplateError& e) {
        Fail(where, info.name + "." + field + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        Fail(where, info.name + "." + field + ": " + e.what());
    }
}

void ApplyComponent(GameObject* g, const Json& cj, const std::string& where) {
    if (!cj.is_object()) Fail(where, "a component must be an object");
    auto typeIt = cj.find("type");
    if (typeIt == cj.end() || !typeIt->is_string()) Fail(where, "a component needs a \"type\"");
    std::string type = typeIt->get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) Fail(where, "unknown component type \"" + type + "\"");
    Component* c = nullptr;
    if (type == "RectTransform") {
        // The object already has its transform, so the fields go to that one instead of a second
        // component.
        c = g->transform();
    } else {
        // A type can be registered without a factory; it can then be looked up but not created
        // from a description.
        if (!info->factory) Fail(where, "component type \"" + type + "\" cannot be created");
        c = g->AddComponent(info->factory());
    }
    // The component is added before its fields are set, so a bad field throws with it already on
    // the object; the caller discards the whole tree.
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() == "type") continue;
        ApplyField(c, *info, it.key(), it.value(), where);
    }
}

// "child/path:Type.field" or "Type.field" (on the object itself).
void ApplyOverride(GameObject* root, const std::string& key, const Json& value, const std::string& where) {
    std::string path, rest = key;
    // The last slash ends the path and the first dot after it ends the type, so object names in
    // the path may contain dots. For "board/title/Text.color" the path is "board/title", the type
    // "Text" and the field "color".
    auto slash = key.rfind('/');
    if (slash != std::string::npos) {
        path = key.substr(0, slash);
        rest = key.substr(slash + 1);
    }
    auto dot = rest.find('.');
    if (dot == std::string::npos) Fail(where, "override \"" + key + "\" must be [path/]Type.field");
    std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
    GameObject* target = path.empty() ? root : root->Find(path);
    if (!target) Fail(where, "override \"" + key + "\": no child \"" + path + "\"");
    for (auto& c : target->components()) {
        const TypeInfo* info = TypeRegistry::Find(c->TypeName());
        // A base type's name matches a derived component too, and the first match in component
        // order wins. The field is then looked up in the component's own type, so fields of the
        // derived type can be set through the base name.
        if (info && info->IsA(type)) {
            ApplyField(c.get(), *info, field, value, where + "/" + target->name);
            return;
        }
    }
    Fail(where, "override \"" + key + "\": no " + type + " on \"" + target->Path() + "\"");
}

// Declared ahead because the two builders call each other.
std::unique_ptr<GameObject> BuildNode(const Json& d, const std::string& where, int depth);

// Expects d to have a "template" key, as BuildNode has checked; operator[] on a const object must
// not be given a missing key.
std::unique_ptr<GameObject> BuildFromTemplate(const Json& d, const std::string& where, int depth) {
    if (depth > kMaxNesting) Fail(where, "templates nested too deep (a template that includes itself?)");
    const std::string path = d["template"].is_string() ? d["template"].get<std::string>() : "";
    if (path.empty()) Fail(where, "\"template\" must be a resource path");
    auto tpl = Resources::Load<Template>(path);
    if (!tpl) Fail(where, "template \"" + path + "\" not found");
    // The fault lies in the template's file, so its path is named and not the place that uses it.
    if (!tpl->error.empty()) Fail(path, tpl->error);
    // Faults inside the template are reported under its own path. From here on they are reported
    // under the instance, by the name the template gave it, even if "name" changes it below.
    auto g = BuildNode(tpl->root, path, depth + 1);
    std::string here = where + "/" + g->name;
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        // "components" is not accepted on an instance; existing components are changed through
        // "set".
        if (key == "template") continue;
        if (key == "name") {
            if (!v.is_string()) Fail(here, "\"name\" must be a string");
            g->name = v.get<std::string>();
        } else if (key == "active") {
            if (!v.is_boolean()) Fail(here, "\"active\" must be true or false");
            g->SetActive(v.get<bool>());
        } else if (key == "rect") {
            ApplyRect(g->transform(), v, here);
        } else if (key == "set") {
            if (!v.is_object()) Fail(here, "\"set\" must be an object");
            // Overrides search the tree as it stands at this point, including children already
            // added to the instance.
            for (auto s = v.begin(); s != v.end(); ++s)
                ApplyOverride(g.get(), s.key(), s.value(), here);
        } else if (key == "children") {
            if (!v.is_array()) Fail(here, "\"children\" must be an array");
            // These are added to the children that came with the template and do not replace them.
            for (auto& cd : v)
                g->AttachDetached(BuildNode(cd, here, depth + 1), g.get());
        } else {
            Fail(here, "unknown key \"" + key + "\" on a template instance");
        }
    }
    return g;
}

std::unique_ptr<GameObject> BuildNode(const Json& d, const std::string& where, int depth) {
    if (!d.is_object()) Fail(where, "an object must be a JSON object");
    if (d.contains("template")) return BuildFromTemplate(d, where, depth);
    std::string name = "GameObject";
    // Read ahead of the loop because both the new object and the place used in messages need the
    // name.
    if (auto it = d.find("name"); it != d.end()) {
        if (!it->is_string()) Fail(where, "\"name\" must be a string");
        name = it->get<std::string>();
    }
    // g owns the partial tree, so an exception from any key below frees what has been built so
    // far.
    auto g = GameObject::NewDetached(name);
    std::string here = where + "/" + name;
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name") continue;
        if (key == "active") {
            if (!v.is_boolean()) Fail(here, "\"active\" must be true or false");
            g->SetActive(v.get<bool>());
        } else if (key == "rect") {
            ApplyRect(g->transform(), v, here);
        } else if (key == "components") {
            if (!v.is_array()) Fail(here, "\"components\" must be an array");
            for (auto& cj : v)
                ApplyComponent(g.get(), cj, here);
        } else if (key == "children") {
            if (!v.is_array()) Fail(here, "\"children\" must be an array");
            // Attaching to a parent that is itself detached keeps the whole branch out of the
            // scene.
            for (auto& cd : v)
                g->AttachDetached(BuildNode(cd, here, depth + 1), g.get());
        } else {
            Fail(here, "unknown key \"" + key + "\"");
        }
    }
    return g;
}

// Writes the keys that ApplyRect reads, as stored values rather than computed ones, so the result
// does not depend on the parent's size. Depth and rotation are left out when zero, which is their
// default.
Json SerializeRect(const RectTransform* rt) {
    Json r = Json::object();
    r["anchorMin"] = fieldcodec::Write(rt->anchorMin());
    r["anchorMax"] = fieldcodec::Write(rt->anchorMax());
    r["pivot"] = fieldcodec::Write(rt->pivot());
    r["size"] = fieldcodec::Write(rt->sizeDelta());
    r["pos"] = fieldcodec::Write(rt->anchoredPosition());
    float z = rt->localPosition().z;
    if (z != 0) r["z"] = z;
    r["scale"] = fieldcodec::Write(rt->localScale());
    if (rt->localRotation() != 0) r["rotation"] = rt->localRotation();
    return r;
}

}  // namespace

// Null means the file could not be opened. Broken JSON gives a template with a null root and a
// filled error, which Resources caches like a good one, so callers must test error before they use
// root.
std::shared_ptr<Template> Template::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    auto t = std::make_shared<Template>();
    // With exceptions switched off, a syntax error yields a discarded value instead of a throw.
    t->root = Json::parse(ss.str(), nullptr, false);
    if (t->root.is_discarded()) {
        t->root = Json();
        // Parse again for the message: the non-throwing form does not give one.
        try {
            Json discard = Json::parse(ss.str());
        } catch (const nlohmann::json::parse_error& e) {
            t->error = std::string("broken JSON: ") + e.what();
        }
        // Makes sure that a failed parse never leaves error empty, since callers take an empty
        // error as success.
        if (t->error.empty()) t->error = "broken JSON";
    }
    return t;
}

// The caller owns the detached tree and must attach it to bring it into a scene; a bad description
// throws TemplateError.
std::unique_ptr<GameObject> Template::Build(const Json& description, const std::string& where) {
    return BuildNode(description, where, 0);
}

// Writes the tree fully expanded, recursing through the children: nothing refers back to the
// templates it was built from. "active" and "enabled" appear only when false, as true is what a
// reader gets without them.
Json Template::Serialize(const GameObject* g) {
    Json d = Json::object();
    d["name"] = g->name;
    if (!g->activeSelf()) d["active"] = false;
    d["rect"] = SerializeRect(g->transform());
    Json comps = Json::array();
    for (auto& c : g->components()) {
        // The transform is already written under "rect".
        if (c.get() == g->transform()) continue;
        const TypeInfo* info = TypeRegistry::Find(c->TypeName());
        // An unregistered type has no field list to write and could not be found again by
        // ApplyComponent.
        if (!info) throw TemplateError(g->Path() + ": component " + c->ToString() + " is not registered");
        Json cj = Json::object();
        cj["type"] = info->name;
        if (!c->enabled()) cj["enabled"] = false;
        for (const FieldInfo* f : info->AllFields())
            cj[f->name] = f->get(*c);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) d["components"] = std::move(comps);
    if (g->childCount() > 0) {
        Json ch = Json::array();
        for (auto& child : g->children())
            ch.push_back(Serialize(child.get()));
        d["children"] = std::move(ch);
    }
    return d;
}

GameObject* Template::InstantiateOrThrow(const std::string& path, GameObject* parent) {
    auto tpl = Resources::Load<Template>(path);
    if (!tpl) throw TemplateError(path + ": template not found under " + Resources::Root().string());
    if (!tpl->error.empty()) throw TemplateError(path + ": " + tpl->error);
    std::unique_ptr<GameObject> tree = Build(tpl->root, path);
    // tree is empty after the move below, so the address is taken first. ref then shows whether
    // the object still exists if attaching throws.
    GameObject* raw = tree.get();
    Ref<GameObject> ref(raw);
    try {
        raw->AttachDetached(std::move(tree), parent);
    } catch (const BindError& e) {
        if (ref) DestroyImmediate(ref.get());
        throw TemplateError(path + ": " + e.what());
    } catch (const TemplateError& e) {
        if (ref) DestroyImmediate(ref.get());
        throw TemplateError(path + ": " + e.what());
    }
    return raw;
}

// The form for callers that can go on without the object: test the result for null. errorOut is
// written on failure and left untouched on success.
GameObject* Template::Instantiate(const std::string& path, GameObject* parent, std::string* errorOut) {
    try {
        return InstantiateOrThrow(path, parent);
    } catch (const TemplateError& e) {
        Debug::LogError("{}", e.what());
        if (errorOut) *errorOut = e.what();
        return nullptr;
    }
}

}  // namespace engine
