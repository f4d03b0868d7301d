#pragma once
#include <string>

namespace bpserver {

// The signing secret: the environment variable BP_SERVER_SECRET when set, else the file at `path`,
// which is created owner-only with 32 random bytes when it does not exist yet. An empty path with no
// environment value gives a secret that lives only as long as the process.
std::string LoadOrCreateSecret(const std::string& path);

}  // namespace bpserver
