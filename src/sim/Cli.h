#pragma once
// blockpuzzle-sim's command line, apart from main so the tests run it in-process.
#include <iosfwd>
#include <string>

namespace sim {

// Runs the command line; the result goes to `out`, errors and the progress bar (when `err` is a
// terminal) to `err`. `executable` is where the program lies, to find the packaged configuration.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   const std::string& executable, bool progressBar);

}  // namespace sim
