/*
 * Keeps one generator per engine as an engine system with a fixed seed, so each new engine repeats
 * the same cosmetic sequence.
 */
#include "game/util/cosmetic_random.h"

namespace game {

namespace {

constexpr std::uint64_t kCosmeticSeed = 0x5C2A9;

class CosmeticRandomSystem : public engine::EngineSystem {
  public:
    explicit CosmeticRandomSystem(engine::Engine&) : generator(kCosmeticSeed) {}
    engine::RandomGenerator generator;
};

}  // namespace

engine::RandomGenerator& CosmeticRandom() {
    return engine::Engine::Current()->System<CosmeticRandomSystem>().generator;
}

}  // namespace game
