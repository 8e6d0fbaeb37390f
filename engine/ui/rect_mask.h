#pragma once
// RectMask2D: everything below its object is drawn, and takes pointers, only inside its rect (and
// inside any mask above it). A carousel's entries slide out of view at its edges instead of
// spilling over the buttons beside it.

#include "engine/core/component.h"

namespace engine {

class RectMask2D final : public Behaviour {
  public:
    // The enabled mask on an object, or null; layout asks for every node.
    static const RectMask2D* On(const GameObject& go);
};

}  // namespace engine
