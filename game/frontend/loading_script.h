#pragma once
// Other code includes this for LoadingScript::Loading_Index; the screens live in
// loading_screens.h.

#include "game/frontend/loading_screens.h"
