#pragma once
// The panel switcher: shows one of several animated panels at a time. Each panel is an object
// whose animator has a bool parameter "Open" and a state named "Closed" it rests in once its
// closing animation is over.
//
// Opening a panel that is already open does nothing. Otherwise, in this order: the panel's
// object is activated; the current input selection is noted; the panel moves to the front of
// its siblings; the open panel closes ("Open" false, the selection goes back to the control
// that had it before that panel opened, and, checked at the end of every frame, its object is
// deactivated as soon as its animator rests in "Closed" and is not in a transition, unless
// "Open" has become true again meanwhile); the noted control becomes the one to restore
// later; the new panel's "Open" is set; and the first enabled selectable inside it is
// selected.
//
// When enabled, the switcher looks up the parameter's hash and opens `initiallyOpen`, if set.
//
// PanelSwitcher works with the engine's Animator; BasicPanelSwitcher takes any animator with
// the operations PanelAnimator lists.

#include <concepts>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"

namespace engine {

template <class A>
concept PanelAnimator = std::derived_from<A, Component> && requires(A& a, const A& ca, int id) {
    { A::StringToHash(std::string_view{}) } -> std::convertible_to<int>;
    a.SetBool(id, true);
    { ca.GetBool(id) } -> std::convertible_to<bool>;
    { ca.IsInTransition(0) } -> std::convertible_to<bool>;
    { ca.GetCurrentAnimatorStateInfo(0).IsName(std::string_view{}) } -> std::convertible_to<bool>;
};

template <PanelAnimator AnimatorT>
class BasicPanelSwitcher : public Behaviour {
  public:
    // Opened when the switcher is enabled.
    Ref<AnimatorT> initiallyOpen;

    void OnEnable() override {
        openParameterId_ = AnimatorT::StringToHash("Open");
        if (initiallyOpen) OpenPanel(*initiallyOpen);
    }

    void OpenPanel(AnimatorT& anim) {
        if (open_.get() == &anim) return;
        anim.gameObject().SetActive(true);
        Ref<GameObject> newPreviouslySelected = CurrentSelection();
        anim.transform().SetAsLastSibling();
        CloseCurrent();
        previouslySelected_ = newPreviouslySelected;
        open_ = Ref<AnimatorT>(&anim);
        anim.SetBool(openParameterId_, true);
        SetSelected(EventSystem::FirstEnabledSelectableIn(anim.gameObject()));
    }

    void CloseCurrent() {
        if (!open_) return;
        Ref<AnimatorT> closing = open_;
        open_.Reset();
        closing->SetBool(openParameterId_, false);
        SetSelected(previouslySelected_);
        StartCoroutine(DeactivateOnceClosed(closing));
    }

    // The panel now open, or empty.
    Ref<AnimatorT> openPanel() const { return open_; }
    Ref<GameObject> previouslySelected() const { return previouslySelected_; }

  private:
    Routine DeactivateOnceClosed(Ref<AnimatorT> anim) {
        for (;;) {
            co_await EndOfFrame();
            if (!anim) co_return;
            if (anim->GetBool(openParameterId_)) co_return;  // opened again meanwhile
            bool closed =
                !anim->IsInTransition(0) && anim->GetCurrentAnimatorStateInfo(0).IsName("Closed");
            if (closed) {
                anim->gameObject().SetActive(false);
                co_return;
            }
        }
    }

    static Ref<GameObject> CurrentSelection() {
        auto events = EventSystem::current();
        return events ? events->currentSelectedGameObject() : Ref<GameObject>();
    }
    static void SetSelected(Ref<GameObject> go) {
        if (auto events = EventSystem::current()) events->SetSelectedGameObject(go);
    }

    int openParameterId_ = 0;
    Ref<AnimatorT> open_;
    Ref<GameObject> previouslySelected_;
};

class PanelSwitcher final : public BasicPanelSwitcher<Animator> {};

}  // namespace engine
