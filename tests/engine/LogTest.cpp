// The debug log's file: it holds device and advertising ids, so only its owner may read it.
#include "engine/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Keeps only the nine permission bits; st_mode also carries the file type, which would spoil the
// comparison with 0600.
unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST(LogFile, IsOwnerOnlyWhetherNewOrAlreadyThere) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("bp-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fresh = dir / "new.log";
    const auto existing = dir / "old.log";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the log opens it.
    std::ofstream(existing) << "kept\n";
    ::chmod(existing.c_str(), 0644);
    const mode_t before = ::umask(022);  // a usual desktop umask would make 0644
    for (const auto& file : {fresh, existing}) {
        std::string error;
        ASSERT_TRUE(Debug::SetEnabled(true, file.string(), &error)) << error;
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    }
    ::umask(before);
    Debug::SetEnabled(false);
    std::ifstream in(existing);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "kept") << "an existing log is appended to, not replaced";
    std::string error;
    // The parent folder does not exist, so opening fails and the reason comes back through the
    // error string.
    EXPECT_FALSE(Debug::SetEnabled(true, (dir / "missing" / "x.log").string(), &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
