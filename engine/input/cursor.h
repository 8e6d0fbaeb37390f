#pragma once
// The pointer's lock and visibility, as the game asks for them; the windowed program applies them.

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

struct Cursor {
    static inline CursorLockMode lockState = CursorLockMode::None;
    static inline bool visible = true;
};

}  // namespace engine
