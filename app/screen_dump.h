#pragma once
// Sections of the --dump output that show what a player sees: the screens that are up (and
// the one on top of the menu stack) and every text on them.

#include <iosfwd>

namespace engine {
class Engine;
}

namespace app {

// "screens": every active screen, "NAME [Type]" in hierarchy order, then "top of stack: ...".
void DumpScreens(engine::Engine& engine, std::ostream& out);
// "texts": every active Text, "NAME: \"content\"" in hierarchy order (newlines as \n).
void DumpTexts(engine::Engine& engine, std::ostream& out);

// Adds both to the dump, once however often it is called.
void RegisterScreenDumpSections();

}  // namespace app
