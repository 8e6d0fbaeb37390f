#pragma once
// The program's command line: --help, --version, the headless runner's options, and
// sub-commands chosen by their first word ("scrapline progress show").

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// The whole program: parses the command line and runs the chosen mode.
int RunProgram(int argc, char** argv);
// The same with the arguments after the program name and explicit streams.
int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in);

// A sub-command gets the words after its name and returns the exit code.
using Subcommand = std::function<int(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& err, std::istream& in)>;
// Adds (or replaces) the sub-command run by "scrapline NAME ...".
void RegisterSubcommand(std::string name, std::string summary, Subcommand run);

}  // namespace app
