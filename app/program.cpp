#include "app/program.h"

#include <cstdio>

namespace app {
int RunProgram(int, char**) {
    std::puts("scrapline");
    return 0;
}
}  // namespace app
