#pragma once
// The frame's per-behaviour passes. One list per per-frame callback holds the behaviours whose
// class overrides it (found when the component is added), in creation order, and one list the
// behaviours still waiting for Start: a pass touches nothing else.

#include <vector>

namespace engine {

class Behaviour;
struct RemovedObjects;

class CallbackLists {
  public:
    void Add(Behaviour& b);

    // Start for each behaviour that can start: enabled and awake on an active object.
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void RunGUI();

    void Forget(const RemovedObjects& removed);

  private:
    template <void (Behaviour::*Hook)()>
    static void Run(std::vector<Behaviour*>& list, const char* name);

    std::vector<Behaviour*> update_, lateUpdate_, fixedUpdate_, gui_;
    std::vector<Behaviour*> waitingToStart_;
};

}  // namespace engine
