#pragma once
// Behaviours that scenes carry for the editor or for later work; they do nothing in play.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace game {

// Marks a spot in editor views only.
class DrawGizmoz : public engine::Behaviour {};
class TestCompression : public engine::Behaviour {};
class BGMUSIC : public engine::Behaviour {};
class ReferencedFrom : public engine::Behaviour {};
// An episode screen not filled in yet.
class EpisodeSelectionController : public IMenuController {};

}  // namespace game
