#pragma once
// `scrapline progress`: shows, edits and resets the saved progress record.

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// args are the words after `scrapline progress`:
//   show                  every saved field, one "Field = value" a line, in save order
//   set FIELD VALUE       changes one saved field (FIELD may be an element: UnlockPistol[1])
//   reset [--yes]         removes the preference file after asking on `in`
// each with an optional --data-dir DIR (else the usual data directory).
// Returns 0 on success, 1 when the command failed or was declined, 2 on a usage error.
int RunProgressCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::istream& in);

}  // namespace app
