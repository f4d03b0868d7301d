// blockpuzzle-sim: bots play the game's rules many times over; see the README's "Simulator".
#include <unistd.h>

#include <iostream>
#include <string>

#include "sim/Cli.h"

namespace {

std::string Executable() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    return sim::RunCommandLine(argc, argv, std::cout, std::cerr, Executable(), isatty(2) != 0);
}
