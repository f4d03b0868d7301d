/*
 * Finds the server's secret in the environment or in a file, and makes a new one when neither has
 * it. Secrets that come from outside are trimmed and checked for length before use; generated ones
 * are returned directly.
 */
#include "Secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "Crypto.h"

namespace bpserver {
namespace {

std::string Trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    // Blank text has no first character to keep, and substr would throw on npos.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

void Require(const std::string& secret, const std::string& from) {
    if (secret.size() < 16)
        throw std::runtime_error("the server secret from " + from + " is shorter than 16 characters");
}

}  // namespace

std::string LoadOrCreateSecret(const std::string& path) {
    // An empty variable counts as unset, but one holding only blanks is trimmed to nothing and
    // refused.
    if (const char* env = std::getenv("BP_SERVER_SECRET"); env != nullptr && *env != '\0') {
        std::string secret = Trim(env);
        Require(secret, "BP_SERVER_SECRET");
        return secret;
    }
    if (path.empty()) return RandomHex(32);

    // O_EXCL makes the existence test and the creation one step, so of two servers starting
    // together only one writes a secret.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string secret = RandomHex(32);
        const std::string line = secret + "\n";
        // A short write counts as failure, and fsync must succeed before the secret is used, or a
        // crash could lose it.
        const bool ok =
            ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok) {
            // A part of a secret would stop every later start; without the file the next one makes it.
            ::unlink(path.c_str());
            throw std::runtime_error("cannot write the server secret to " + path);
        }
        return secret;
    }
    // Only an already existing file leads on to reading.
    if (errno != EEXIST) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));

    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::cerr << "warning: " << path << " is readable by others; chmod 600 it\n";
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that did not open; an empty one passes here and is refused by Require.
    if (!in) throw std::runtime_error("cannot read the server secret from " + path);
    std::string secret = Trim(text.str());
    Require(secret, path);
    return secret;
}

}  // namespace bpserver
