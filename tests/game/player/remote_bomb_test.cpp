// The remote bomb: its fuse after "detonate" runs on game time and it explodes where it lies.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "game/util/remotebomb.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

class RemoteBombTest : public testing_support::EngineTest {
  protected:
    // Null slots and objects already marked for destruction are left out, so this counts the
    // blasts alive now.
    int Blasts() {
        int n = 0;
        for (GameObject* go : eng().allObjects()) {
            if (go != nullptr && go->name() == "blast" && !go->isDestroying()) ++n;
        }
        return n;
    }
    remotebomb& Bomb() {
        auto& go = eng().CreateGameObject("bomb");
        // Away from the origin, so a blast built at the default position would be told apart.
        go.transform().SetPositionAndRotation({1, 0, 4}, Quaternion::Euler(0, 90, 0));
        auto& bomb = go.AddComponent<remotebomb>();
        bomb.explosion =
            Prefab("blast", [](Engine& e) -> GameObject& { return e.CreateGameObject("blast"); });
        return bomb;
    }
};

TEST_F(RemoteBombTest, ExplodesOnceAtItsPlaceAfterTheFuseAndOnlyOnGameTime) {
    auto& bomb = Bomb();
    StepSeconds(2);
    EXPECT_EQ(Blasts(), 0);  // lies still until detonated
    bomb.gameObject().SendMessage("detonate", {}, SendMessageOptions::RequireReceiver);
    // This must not start a second fuse; the last count, a second after the first blast, would
    // show it.
    bomb.detonate();  // a second press during the fuse
    // With time stopped the fuse may not advance. Once it runs again, 0.7 seconds pass without a
    // blast and 0.85 bring it.
    Time::SetTimeScale(0);
    StepSeconds(2);
    EXPECT_EQ(Blasts(), 0);
    Time::SetTimeScale(1);
    StepSeconds(0.7);
    EXPECT_EQ(Blasts(), 0);
    StepSeconds(0.15);
    ASSERT_EQ(Blasts(), 1);
    Ref<GameObject> blast = GameObject::Find("blast");
    ASSERT_TRUE(blast);
    EXPECT_EQ(blast->transform().position(), (Vector3{1, 0, 4}));
    EXPECT_FALSE(GameObject::Find("bomb"));
    StepSeconds(1);
    EXPECT_EQ(Blasts(), 1);
}

}  // namespace
