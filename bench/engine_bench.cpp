// What the engine's dispatch costs against the plain C++ it replaces, measured in one run:
//   update dispatch: Engine::Frame over N objects with a trivial Update, against a loop of
//                    virtual Update calls over the same behaviours;
//   send message:    SendMessage with a float to one receiver, against a direct call;
//   invoke:          a frame firing N repeating delayed calls, and one scheduling N Invoke calls
//                    by name and firing them, against N direct calls;
//   routine resume:  a frame resuming N routines that wait a frame, against N direct calls.
// Prints each ratio after Google Benchmark's own table.

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 60.0f;

class Spinner : public engine::Behaviour {
  public:
    void Update() override { ++updates; }
    long long updates = 0;
};

class Target : public engine::Behaviour {
  public:
    [[gnu::noinline]] void Damage(float amount) { health -= amount; }
    float health = 1e9f;
    MESSAGE_TABLE(Target, engine::Behaviour, Receiver("Damage", &Target::Damage))
};

// A receiver with a delayed call and a routine, each counting in the same place.
class Ticker : public engine::Behaviour {
  public:
    [[gnu::noinline]] void Tick() { ++ticks; }
    engine::Routine Loop() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    long long ticks = 0;
    MESSAGE_TABLE(Ticker, engine::Behaviour, Receiver("Tick", &Ticker::Tick))
};

// Asks every ticker for a Tick by name, each frame, as game code writes it.
class InvokeDriver : public engine::Behaviour {
  public:
    std::vector<Ticker*> tickers;
    void Update() override {
        for (Ticker* t : tickers) t->Invoke("Tick", 0);
    }
};

std::vector<Ticker*> MakeTickers(engine::Engine& e) {
    std::vector<Ticker*> all;
    for (int i = 0; i < kObjects; ++i)
        all.push_back(&e.CreateGameObject("ticker").AddComponent<Ticker>());
    return all;
}

// One frame to settle, then whole frames, each doing kObjects of the work measured.
void TimeFrames(benchmark::State& state, engine::Engine& e) {
    e.Frame(kFrame);
    for (auto _ : state) e.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void InvokeFiring(benchmark::State& state) {
    engine::Engine e;
    for (Ticker* t : MakeTickers(e)) t->InvokeRepeating("Tick", 0, 1e-4f);  // due every frame
    TimeFrames(state, e);
}
BENCHMARK(InvokeFiring);

void InvokeByName(benchmark::State& state) {
    engine::Engine e;
    auto& driver = e.CreateGameObject("driver").AddComponent<InvokeDriver>();
    driver.tickers = MakeTickers(e);
    TimeFrames(state, e);
}
BENCHMARK(InvokeByName);

void RoutineResume(benchmark::State& state) {
    engine::Engine e;
    for (Ticker* t : MakeTickers(e)) t->StartCoroutine(t->Loop());
    TimeFrames(state, e);
}
BENCHMARK(RoutineResume);

void TickDirectCalls(benchmark::State& state) {
    engine::Engine e;
    std::vector<Ticker*> all = MakeTickers(e);
    for (auto _ : state) {
        for (Ticker* t : all) t->Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(TickDirectCalls);

std::vector<engine::Behaviour*> MakeSpinners(engine::Engine& e) {
    std::vector<engine::Behaviour*> all;
    for (int i = 0; i < kObjects; ++i)
        all.push_back(&e.CreateGameObject("spinner").AddComponent<Spinner>());
    e.Frame(kFrame);  // past Start
    return all;
}

void UpdateDispatchEngine(benchmark::State& state) {
    engine::Engine e;
    MakeSpinners(e);
    for (auto _ : state) e.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(UpdateDispatchEngine);

void UpdateDispatchVirtualLoop(benchmark::State& state) {
    engine::Engine e;
    std::vector<engine::Behaviour*> all = MakeSpinners(e);
    for (auto _ : state) {
        for (engine::Behaviour* b : all) b->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(UpdateDispatchVirtualLoop);

void SendMessageByName(benchmark::State& state) {
    engine::Engine e;
    engine::GameObject& go = e.CreateGameObject("target");
    go.AddComponent<Target>();
    for (auto _ : state) go.SendMessage("Damage", 1.0f);  // as the game writes it
}
BENCHMARK(SendMessageByName);

void SendMessageInterned(benchmark::State& state) {
    engine::Engine e;
    engine::GameObject& go = e.CreateGameObject("target");
    go.AddComponent<Target>();
    const engine::MessageId damage("Damage");
    for (auto _ : state) go.SendMessage(damage, 1.0f);
}
BENCHMARK(SendMessageInterned);

void SendMessageDirectCall(benchmark::State& state) {
    engine::Engine e;
    Target* target = &e.CreateGameObject("target").AddComponent<Target>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        target->Damage(1.0f);
    }
}
BENCHMARK(SendMessageDirectCall);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("update dispatch ratio", "UpdateDispatchEngine",
                        "UpdateDispatchVirtualLoop");
    reporter.PrintRatio("send message ratio", "SendMessageByName", "SendMessageDirectCall");
    reporter.PrintRatio("send message ratio (interned id)", "SendMessageInterned",
                        "SendMessageDirectCall");
    reporter.PrintRatio("invoke firing ratio", "InvokeFiring", "TickDirectCalls");
    reporter.PrintRatio("invoke by name ratio", "InvokeByName", "TickDirectCalls");
    reporter.PrintRatio("routine resume ratio", "RoutineResume", "TickDirectCalls");
    reporter.PrintGoal("Update dispatch / virtual loop", "UpdateDispatchEngine",
                       "UpdateDispatchVirtualLoop", 1.5);
    reporter.PrintGoal("SendMessage by name / direct call", "SendMessageByName",
                       "SendMessageDirectCall", 3.0);
    reporter.PrintGoal("Invoke firing / direct call", "InvokeFiring", "TickDirectCalls", 5.0);
    reporter.PrintGoal("Invoke by name / direct call", "InvokeByName", "TickDirectCalls", 5.0);
    reporter.PrintGoal("routine resume / direct call", "RoutineResume", "TickDirectCalls", 5.0);
    return 0;
}
