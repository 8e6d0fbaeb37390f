#pragma once
// A behaviour that writes every callback it gets into a shared trace, for order checks.

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace core_tests {

using Trace = std::vector<std::string>;

// Listed before EngineTest among a fixture's bases, so the trace outlives the engine: its
// objects still write OnDisable and OnDestroy while the engine shuts down.
struct TraceHolder {
    Trace trace;
};

class Recorder : public engine::Behaviour {
  public:
    Recorder(Trace* trace, std::string label) : trace_(trace), label_(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const std::string& what) {
        trace_->push_back(label_.empty() ? what : label_ + "." + what);
    }

  private:
    Trace* trace_;
    std::string label_;
};

}  // namespace core_tests
