/*
 * Both classes hand the engine a delayed Destroy instead of counting time themselves.
 */
#include "game/util/self_destroy.h"

namespace game {

void SelfDestroy::OnEnable() {
    if (autoDestroy) engine().Destroy(gameObject(), Life);
}

void waitAndDestroy::Start() {
    engine().Destroy(gameObject(), waitTime);
}

}  // namespace game
