#include "game/util/remotebomb.h"

#include "game/player/spawn_template.h"

namespace game {

void remotebomb::detonate() {
    // A second press during the fuse would otherwise leave a second explosion.
    if (lit_) return;
    lit_ = true;
    StartCoroutine(ExplodeAfterFuse());
}

engine::Routine remotebomb::ExplodeAfterFuse() {
    co_await engine::Seconds(waitdetonate);
    SpawnTemplate(explosion, transform().position(), transform().rotation(), *this, "explosion");
    engine::Destroy(gameObject());
}

}  // namespace game
