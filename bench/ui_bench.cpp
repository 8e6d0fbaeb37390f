// What UI pointer routing costs on an in-level HUD, measured in one run:
//   hit test: UiSystem::Raycast, which walks the canvas hierarchy and lays out every rect,
//             against a scan of the same rects laid out beforehand (a cache we do not keep);
//   drag:     one look-area drag event routed to its handler, against the hit test alone.
// Prints each ratio after Google Benchmark's own table.

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

GameObject& Rect(Engine& e, GameObject& parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Set({0, 0}, {0, 0}, pos, size, {0, 0});
    go.AddComponent<Image>();
    return go;
}

// A HUD like the game's: stick and look areas, twelve buttons with labels, bars and texts.
void BuildHud(Engine& e) {
    GameObject& canvas = e.CreateGameObject("Hud");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Rect(e, canvas, "Stick", {0, 0}, {500, 400}).AddComponent<OnScreenStick>();
    Rect(e, canvas, "Look", {640, 0}, {640, 720}).AddComponent<TouchLookArea>();
    for (int i = 0; i < 12; ++i) {
        GameObject& b =
            Rect(e, canvas, "Button", {700.0f + 90 * (i % 6), 40.0f + 90 * (i / 6)}, {80, 80});
        b.AddComponent<Button>();
        GameObject& label = e.CreateGameObject("Label", &b.transform());
        label.AddComponent<RectTransform>().Stretch();
        label.AddComponent<Text>().text = "Fire";
    }
    for (int i = 0; i < 6; ++i) {
        Rect(e, canvas, "Bar", {20, 680.0f - 30 * i}, {300, 20})
            .GetComponent<Image>()
            ->raycastTarget = false;
    }
    e.Frame(1.0f / 60.0f);
}

const std::vector<Vector2> kPoints = {{100, 100},  {900, 300}, {735, 75},
                                      {1200, 700}, {50, 690},  {640, 360}};

void HitTestUi(benchmark::State& state) {
    Engine e;
    BuildHud(e);
    UiSystem& ui = e.System<UiSystem>();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.Raycast(kPoints[i++ % kPoints.size()]).get());
    }
}
BENCHMARK(HitTestUi);

void HitTestPrecomputedRects(benchmark::State& state) {
    Engine e;
    BuildHud(e);
    struct Target {
        engine::Rect rect;
        Graphic* graphic;
    };
    std::vector<Target> targets;
    e.System<UiSystem>().ForEachGraphicInDrawOrder([&](Graphic& g, const CanvasFrame& f) {
        if (g.raycastTarget) targets.push_back({f.CanvasRect(), &g});
    });
    std::size_t i = 0;
    for (auto _ : state) {
        Vector2 p = kPoints[i++ % kPoints.size()];
        Graphic* top = nullptr;
        for (const Target& t : targets) {
            if (t.rect.Contains(p)) top = t.graphic;
        }
        benchmark::DoNotOptimize(top);
    }
}
BENCHMARK(HitTestPrecomputedRects);

void LookDragEvent(benchmark::State& state) {
    Engine e;
    BuildHud(e);
    UiSystem& ui = e.System<UiSystem>();
    ui.PointerDown(1, {900, 300});
    float x = 900;
    for (auto _ : state) {
        x = x > 1200 ? 900 : x + 1;
        benchmark::DoNotOptimize(ui.PointerMove(1, {x, 300}));
    }
}
BENCHMARK(LookDragEvent);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("hit test ratio (hierarchy walk / precomputed rects)", "HitTestUi",
                        "HitTestPrecomputedRects");
    reporter.PrintRatio("look drag event ratio (routed drag / hit test)", "LookDragEvent",
                        "HitTestUi");
    return 0;
}
