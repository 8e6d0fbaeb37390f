#pragma once

namespace app {
// The whole program: parses the command line and runs the chosen mode.
int RunProgram(int argc, char** argv);
}  // namespace app
