#pragma once
// Headless engines for tests. EngineTest reads its assets from a fresh temporary folder that tests
// write templates and scenes into; EngineFixture adds a root canvas and frame helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "support/Driver.h"
#include "support/TestEnvironment.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() {
        engine::Resources::SetRoot(assets_.path());
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        driver = std::make_unique<testsupport::Driver>(*eng);
    }
    ~EngineTest() override {
        driver.reset();
        eng.reset();
    }
    // Before the test's own members go: the callbacks of tweens still alive may point at them.
    void TearDown() override { eng->tweens().Clear(); }

    // Writes assets/<path>.json.
    void WriteAsset(const std::string& path, const std::string& text) {
        auto file = assets_.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    const std::filesystem::path& assetsDir() const { return assets_.path(); }

    TempDir assets_;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<testsupport::Driver> driver;
};

class EngineFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    EngineFixture() {
        eng.rethrowExceptions = true;
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // Before the test's own members go: the callbacks of tweens still alive may point at them.
    void TearDown() override { eng.tweens().Clear(); }

    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i)
            eng.Frame(dt);
    }
    // One frame of `seconds`, however long: the stall cap is lifted for it.
    void BigFrame(float seconds) {
        float cap = eng.clock().maximumDeltaTime;
        eng.clock().maximumDeltaTime = seconds;
        eng.Frame(seconds);
        eng.clock().maximumDeltaTime = cap;
    }
    engine::GameObject* Child(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine::GameObject::Create(name, parent ? parent : canvas);
    }
    engine::RectTransform* Rect(const std::string& name, engine::GameObject* parent = nullptr) {
        return Child(name, parent)->transform();
    }

    // A component or child that the test relies on; missing is a broken test.
    template <class T>
    static T& Get(const engine::GameObject* g) {
        T* c = g ? g->GetComponent<T>() : nullptr;
        if (!c) throw std::logic_error(std::string("no ") + T::StaticTypeName());
        return *c;
    }
    static engine::GameObject* Found(const engine::GameObject* g, const std::string& path) {
        engine::GameObject* child = g ? g->Find(path) : nullptr;
        if (!child) throw std::logic_error("no child " + path);
        return child;
    }

    engine::Engine eng;
    engine::GameObject* canvas = nullptr;
};

}  // namespace testsupport
