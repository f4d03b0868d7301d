#pragma once
// A headless engine per test, with its assets read from a fresh temporary folder that tests write
// templates and scenes into.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/testing/Driver.h"
#include "support/TestEnvironment.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() {
        engine::Resources::SetRoot(assets_.path());
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        driver = std::make_unique<engine::testing::Driver>(*eng);
    }
    ~EngineTest() override {
        driver.reset();
        eng.reset();
    }

    // Writes assets/<path>.json.
    void WriteAsset(const std::string& path, const std::string& text) {
        auto file = assets_.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    const std::filesystem::path& assetsDir() const { return assets_.path(); }

    TempDir assets_;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::testing::Driver> driver;
};

}  // namespace testsupport
