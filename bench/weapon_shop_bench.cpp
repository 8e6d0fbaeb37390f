// The weapon shop's per-frame refresh (reload the record, show the balances, save the record,
// refresh the nine slots) and a whole engine frame with the shop open. The shop runs this every
// frame while it is shown, so "allocs/op" should stay at 0 once the first frames have run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "game/frontend/weapon_shop.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"

namespace {

using game::WeaponSelectionController;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 10;

// A shop with every slot object and both balance texts, open and past its first frames, in a
// data directory of its own.
struct OpenShop {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
    WeaponSelectionController* shop = nullptr;

    OpenShop() {
        dir = std::filesystem::temp_directory_path() /
              ("scrapline-shop-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
        game::PreferenceFile::Forget();
        game::DataCentre::ResetToInitialValues();
        engine = std::make_unique<engine::Engine>(engine::EngineConfig{42});
        {
            engine::Engine::BuildScope scope(*engine);
            auto& root = engine->CreateGameObject("WeaponShop");
            shop = &root.AddComponent<WeaponSelectionController>();
            auto under = [&](std::string_view name) -> engine::GameObject& {
                return engine->CreateGameObject(std::string(name), &root.transform());
            };
            for (const auto& kind : WeaponSelectionController::Fields()) {
                for (const auto& slot : kind.slots) {
                    shop->*slot.lock = under(slot.lockName);
                    shop->*slot.unlocked = under(slot.unlockedName);
                    shop->*slot.equip = under(slot.equipName);
                    shop->*slot.unequip = under(slot.unequipName);
                }
            }
            shop->totalCoins = &under("TotalCoins").AddComponent<engine::Text>();
            shop->totalDiamonds = &under("TotalDiamonds").AddComponent<engine::Text>();
        }
        for (int i = 0; i < kWarmUpFrames; ++i) engine->Frame(kFrame);
    }
    ~OpenShop() {
        engine.reset();
        game::PreferenceFile::Forget();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations - before),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_ShopRefresh(benchmark::State& state) {
    OpenShop open;
    const long long before = gAllocations;
    for (auto _ : state) open.shop->Update();
    CountAllocations(state, before);
}
BENCHMARK(BM_ShopRefresh);

void BM_FrameWithTheShopOpen(benchmark::State& state) {
    OpenShop open;
    const long long before = gAllocations;
    for (auto _ : state) open.engine->Frame(kFrame);
    CountAllocations(state, before);
}
BENCHMARK(BM_FrameWithTheShopOpen);

}  // namespace

BENCHMARK_MAIN();
