// Messages by name up and down the hierarchy, and delayed calls.

#include <gmock/gmock.h>

#include <stdexcept>

#include "engine/core/format.h"
#include "support/engine_fixture.h"
#include "trace.h"

namespace {

using core_tests::Trace;
using engine::GameObject;
using engine::Log;
using engine::SendMessageOptions;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sends messages by name to listeners that write each delivery into a shared trace, which shows
// who received what and in which order. A message table ties names to member functions, and a
// subclass's table extends its base's. Immediate sends deliver inside the call; delayed ones wait
// for stepped game time. Deliveries that fail show up in the log and not in the trace, so tests
// check both.
class Listener : public engine::Behaviour {
  public:
    Listener(Trace* trace, std::string label) : trace_(trace), label_(std::move(label)) {}

    void Ping() { trace_->push_back(label_ + ".Ping"); }
    void Damage(float amount) {
        trace_->push_back(label_ + ".Damage " + engine::FormatFloat(amount));
    }
    void Ammo(int rounds) { trace_->push_back(label_ + ".Ammo " + std::to_string(rounds)); }
    void Hit(Vector3 p) { trace_->push_back(label_ + ".Hit " + engine::FormatFloat(p.y)); }
    void Fail() {
        // Names the registry has never seen, interned while the callback is running: the
        // registry grows under the name of the message being delivered.
        static int fresh = 0;
        // The counter is static, so each call brings new names: 0 to 199 on the first, 200 to 399
        // on the second. Repeated names would not make the registry grow.
        for (int i = 0; i < 200; ++i) engine::MessageId("fresh name " + std::to_string(fresh++));
        throw std::runtime_error("receiver failed");
    }

    MESSAGE_TABLE(Listener, engine::Behaviour, Receiver("Ping", &Listener::Ping),
                  Receiver("Damage", &Listener::Damage), Receiver("Ammo", &Listener::Ammo),
                  Receiver("Hit", &Listener::Hit), Receiver("Fail", &Listener::Fail))

  private:
    Trace* trace_;
    std::string label_;
};

// A subclass adds to its base's table.
class LoudListener : public Listener {
  public:
    using Listener::Listener;
    // Records under the name "Ping", so a delivered Shout appears in the trace as one more Ping.
    void Shout() { Ping(); }
    // Names Listener as the base, which is how "Ping" is still found on this class.
    MESSAGE_TABLE(LoudListener, Listener, Receiver("Shout", &LoudListener::Shout))
};

class MessagesTest : public core_tests::TraceHolder, public testing_support::EngineTest {
  protected:
    // The listener is labelled with the object's name, so trace entries tell which object
    // received. Without a parent the object becomes a root.
    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        GameObject& go = eng().CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go.AddComponent<Listener>(&trace, name);
        return go;
    }
};

// Ping reaches both listeners in the order they were added. Shout reaches only the second, whose
// table has it, and that gives the second "second.Ping". The unrelated object hears nothing.
TEST_F(MessagesTest, SendMessageReachesEveryReceiverOfTheObjectInComponentOrder) {
    GameObject& go = eng().CreateGameObject("gun");
    go.AddComponent<Listener>(&trace, "first");
    go.AddComponent<engine::Behaviour>();  // no table: skipped
    auto& second = go.AddComponent<LoudListener>(&trace, "second");
    second.SetEnabled(false);  // disabled behaviours still receive
    Make("other");

    go.SendMessage("Ping");
    go.SendMessage("Shout");
    EXPECT_THAT(trace, ElementsAre("first.Ping", "second.Ping", "second.Ping"));
}

TEST_F(MessagesTest, ArgumentsAreAdaptedOrTheReceiverIsSkippedWithAnError) {
    GameObject& go = Make("target");
    go.SendMessage("Damage", 12.5f);
    go.SendMessage("Damage", 3);  // int to a float receiver
    go.SendMessage("Ammo", 30);
    go.SendMessage("Ammo", 7.0f);  // a whole float to an int receiver
    go.SendMessage("Hit", Vector3{0, 2, 0});
    EXPECT_THAT(trace, ElementsAre("target.Damage 12.5", "target.Damage 3", "target.Ammo 30",
                                   "target.Ammo 7", "target.Hit 2"));

    trace.clear();
    // These three can't be adapted: a float with a fraction to an int, a vector to a float, and no
    // argument where one is needed. Each skips the receiver and logs one error.
    go.SendMessage("Ammo", 7.5f);
    go.SendMessage("Damage", Vector3{});
    go.SendMessage("Damage");
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_EQ(Log::ErrorCount(), 3u);
    EXPECT_TRUE(Log::Contains("Failed to call function Ammo of class Listener"));
}

// Activity is checked on the object that would receive. A direct send to the inactive child is
// dropped, a broadcast from the root passes it over, and an inactive root gets nothing itself.
// Only the root's own copy of the broadcast arrives.
TEST_F(MessagesTest, InactiveObjectsReceiveNothing) {
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    child.SetActive(false);
    child.SendMessage("Ping");
    root.BroadcastMessage("Ping");
    root.SetActive(false);
    root.SendMessage("Ping");
    EXPECT_THAT(trace, ElementsAre("root.Ping"));
}

TEST_F(MessagesTest, UpwardsWalksTheAncestorsAndBroadcastWalksTheDescendants) {
    GameObject& root = Make("root");
    GameObject& arm = Make("arm", &root);
    GameObject& hand = Make("hand", &arm);
    Make("leg", &root);

    // The walk begins with the sender's own object and then climbs.
    hand.SendMessageUpwards("Damage", 5.0f);
    EXPECT_THAT(trace, ElementsAre("hand.Damage 5", "arm.Damage 5", "root.Damage 5"));

    trace.clear();
    root.BroadcastMessage("Ping");
    // Depth first: the whole arm branch, down to the hand, comes before its sibling leg.
    EXPECT_THAT(trace, ElementsAre("root.Ping", "arm.Ping", "hand.Ping", "leg.Ping"));

    trace.clear();
    // Starting lower down stays within that branch; neither the root nor the leg is reached.
    arm.BroadcastMessage("Ping");
    EXPECT_THAT(trace, ElementsAre("arm.Ping", "hand.Ping"));
}

TEST_F(MessagesTest, RequireReceiverLogsWhenNobodyTakesTheMessage) {
    GameObject& go = Make("lonely");
    GameObject& child = Make("kid", &go);

    go.SendMessage("Nobody");  // not required: silent
    EXPECT_EQ(Log::ErrorCount(), 0u);

    // A pointer to member lets one loop run all three ways of sending, which share a signature.
    struct Case {
        void (GameObject::*send)(engine::MessageId, engine::MessageArg, SendMessageOptions);
        // The upward case starts at the child, so its walk passes through two objects.
        GameObject* target;
    };
    for (Case c :
         {Case{&GameObject::SendMessage, &go}, Case{&GameObject::SendMessageUpwards, &child},
          Case{&GameObject::BroadcastMessage, &go}}) {
        // The checks below count errors, so each case has to begin with an empty log.
        Log::Clear();
        (c.target->*c.send)("melee", {}, SendMessageOptions::RequireReceiver);
        // One error for the whole walk, not one for each object that lacked a receiver. The
        // wording is the same for all three ways of sending.
        EXPECT_EQ(Log::ErrorCount(), 1u);
        EXPECT_TRUE(Log::Contains("SendMessage melee has no receiver!"));
    }

    Log::Clear();
    go.SendMessage("Ping", {}, SendMessageOptions::RequireReceiver);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

// Both listeners throw, and an error from each shows that the first exception didn't cut the
// delivery short. The logged name must still read "Fail" although the registry grew during the
// call.
TEST_F(MessagesTest, AThrowingReceiverIsLoggedWithItsNameAndTheOthersStillReceive) {
    GameObject& go = Make("first");
    go.AddComponent<Listener>(&trace, "second");
    go.SendMessage("Fail");
    go.SendMessage("Ping");
    EXPECT_EQ(Log::Count("Exception in Listener on 'first' Fail: receiver failed"), 2u);
    EXPECT_THAT(trace, ElementsAre("first.Ping", "second.Ping"));
}

TEST_F(MessagesTest, InvokeRunsInGameTimeAndStandsStillAtTimeScaleZero) {
    GameObject& go = Make("timer");
    auto& listener = *go.GetComponent<Listener>();
    // Due after 0.5 seconds of game time. The two seconds at scale 0 don't count, 0.45 is too
    // early, and 0.55 is past it.
    listener.Invoke("Ping", 0.5f);
    EXPECT_TRUE(listener.IsInvoking("Ping"));

    eng().time().timeScale = 0;
    StepSeconds(2);
    EXPECT_THAT(trace, IsEmpty());

    eng().time().timeScale = 1;
    listener.SetEnabled(false);  // a disabled behaviour still gets its delayed calls
    StepSeconds(0.45);
    EXPECT_THAT(trace, IsEmpty());
    StepSeconds(0.1);
    EXPECT_THAT(trace, ElementsAre("timer.Ping"));
    // A single call is no longer pending once it has been delivered.
    EXPECT_FALSE(listener.IsInvoking("Ping"));
}

// Two kinds of pending Ping share one name, while the cancelled Shout must neither arrive nor log
// an error.
TEST_F(MessagesTest, CancelInvokeByNameOrAll) {
    GameObject& go = Make("timer");
    auto& listener = *go.GetComponent<Listener>();
    listener.Invoke("Ping", 0.1f);
    listener.Invoke("Shout", 0.1f);  // not in this class's table
    listener.InvokeRepeating("Ping", 0.2f, 0.2f);
    listener.CancelInvoke("Shout");
    StepSeconds(0.5);
    // The single call at 0.1 and the repeats at 0.2 and 0.4 make three within half a second; the
    // next repeat would be due at 0.6.
    EXPECT_THAT(trace, ElementsAre("timer.Ping", "timer.Ping", "timer.Ping"));
    EXPECT_EQ(Log::ErrorCount(), 0u);

    // Without a name this drops everything pending for the behaviour, so another second adds
    // nothing.
    listener.CancelInvoke();
    StepSeconds(1);
    EXPECT_EQ(trace.size(), 3u);

    listener.Invoke("Damage", 0);  // takes an argument: cannot be invoked
    StepFrames(1);
    EXPECT_TRUE(Log::Contains("Trying to Invoke method: Listener.Damage couldn't be called."));
}

}  // namespace
