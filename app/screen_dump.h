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

// "buttons": every button a player could press now (active, enabled, interactable and not
// covered by another control at its centre), "NAME" in hierarchy order, with its label when it
// has one: NAME "LABEL".
void DumpPressableButtons(engine::Engine& engine, std::ostream& out);

// Adds the three to the dump, once however often it is called.
void RegisterScreenDumpSections();

}  // namespace app
