/*
 * Feeds key, mouse, gamepad and finger events into the engine and checks the axes, buttons and
 * keys that game code reads back. Events only take effect when a frame is stepped, so a test sends
 * them, steps, reads, and steps again to see a release or a value falling back to zero. The
 * sources and the on-screen controls all write to the engine's one InputSystem, which also holds
 * the look settings they share. Finger events go through UiSystem to a small HUD, so they test
 * pointer routing as well as the controls themselves.
 */
#include <string>
#include <vector>

#include "engine/input/device_sources.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class InputSourcesTest : public testing_support::EngineTest {
  protected:
    InputSystem& in() { return eng().input(); }
};

// ---- keyboard and mouse ----

TEST_F(InputSourcesTest, KeysAndMouseButtonsReachTheNamedAxesAndButtons) {
    KeyboardMouseSource keyboard(eng());
    // Keys and mouse buttons of one case are held together for a single frame. The axes are
    // compared exactly, because keys give full deflection or none.
    struct Case {
        std::vector<KeyCode> keys;
        std::vector<int> mouse;
        float horizontal, vertical;
        std::vector<const char*> buttons;
    } cases[] = {
        {{KeyCode::W}, {}, 0, 1, {}},
        {{KeyCode::S}, {}, 0, -1, {}},
        {{KeyCode::A, KeyCode::W}, {}, -1, 1, {}},
        {{KeyCode::RightArrow, KeyCode::DownArrow}, {}, 1, -1, {}},
        {{KeyCode::W, KeyCode::S}, {}, 0, 0, {}},  // opposite keys cancel
        {{}, {0}, 0, 0, {"Fire1"}},
        {{}, {1}, 0, 0, {"Aim"}},
        {{KeyCode::LeftShift, KeyCode::Space, KeyCode::R}, {}, 0, 0, {"Fire2", "Jump", "Reload"}},
        {{KeyCode::G, KeyCode::V, KeyCode::E, KeyCode::C},
         {},
         0,
         0,
         {"ThrowGrenade", "Melee", "Action", "Crouch"}},
        {{KeyCode::Q}, {}, 0, 0, {"CycleWeapons"}},
        {{KeyCode::F10}, {}, 0, 0, {"Quit"}},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) keyboard.SetKey(k, true);
        for (int b : c.mouse) keyboard.SetMouseButton(b, true);
        StepFrames(1);
        EXPECT_EQ(in().GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(in().GetAxis("Vertical"), c.vertical);
        for (const char* b : c.buttons) EXPECT_TRUE(in().GetButtonDown(b)) << b;
        for (int b : c.mouse) EXPECT_TRUE(in().GetMouseButton(b));
        // Checked in every case, so no key in the table may fire by accident. The test for empty
        // must come first, as most cases have no mouse button to look at.
        EXPECT_EQ(in().GetButton("Fire1"), !c.mouse.empty() && c.mouse[0] == 0);
        // The release is seen in the very next frame and only there, and the next case then starts
        // with nothing held.
        keyboard.ReleaseAll();
        StepFrames(1);
        for (const char* b : c.buttons) EXPECT_TRUE(in().GetButtonUp(b)) << b;
    }

    // The Back key passes through as Escape; a tap between two frames reads as one press.
    keyboard.SetKey(KeyCode::Escape, true);
    keyboard.SetKey(KeyCode::Escape, false);
    keyboard.SetKey(KeyCode::Space, true);
    keyboard.SetKey(KeyCode::Space, false);
    StepFrames(1);
    EXPECT_TRUE(in().GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(in().GetButtonDown("Jump"));
    // Press and release both came before the first frame. The release is held back until this one,
    // so the game sees a press and then a release, each in its own frame.
    StepFrames(1);
    EXPECT_FALSE(in().GetKey(KeyCode::Escape));
    EXPECT_TRUE(in().GetButtonUp("Jump"));
}

TEST_F(InputSourcesTest, MouseMotionIsALookRateWithSensitivityAndInvertY) {
    KeyboardMouseSource mouse(eng());
    StepFrames(1);  // frames of 1/60 s from here on
    // Motion is turned into a rate by dividing by the frame time: 10 * 0.0035 * 60 = 2.1 across
    // and 1.05 up in the first case. Sensitivity scales both axes, while inverting flips only the
    // vertical one.
    struct Case {
        float sensitivity;
        bool invert;
        Vector2 motion;
        float x, y;
    } cases[] = {
        {1, false, {10, 5}, 10 * 0.0035f * 60, 5 * 0.0035f * 60},
        {2, false, {10, 5}, 2 * 10 * 0.0035f * 60, 2 * 5 * 0.0035f * 60},
        {1, true, {-4, 5}, -4 * 0.0035f * 60, -5 * 0.0035f * 60},
    };
    for (const Case& c : cases) {
        in().lookSensitivity = c.sensitivity;
        in().invertY = c.invert;
        mouse.AddMouseMotion(c.motion * 0.5f);  // two motion events in one frame add up
        mouse.AddMouseMotion(c.motion * 0.5f);
        StepFrames(1);
        EXPECT_NEAR(in().GetAxis("Mouse X"), c.x, 1e-4f);
        EXPECT_NEAR(in().GetAxis("Mouse Y"), c.y, 1e-4f);
        // Motion is used up by the frame that reads it, so a mouse at rest must not repeat its
        // last rate.
        StepFrames(1);  // no motion, no look
        EXPECT_EQ(in().GetAxis("Mouse X"), 0);
    }
    // Turning look off drops the motion but lets the wheel and the pointer position through, as a
    // menu needs them.
    mouse.lookEnabled = false;
    mouse.AddMouseMotion({50, 50});
    mouse.AddMouseWheel(1);
    mouse.SetMousePosition({300, 200});
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("Mouse X"), 0);
    EXPECT_EQ(in().GetAxis("CycleWeapons"), 1);
    EXPECT_EQ(Input::mousePosition(), Vector2(300, 200));
    // A wheel step lasts one frame, like the motion.
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("CycleWeapons"), 0);
}

// ---- gamepads ----

TEST_F(InputSourcesTest, GamepadSticksTriggersAndButtonsMapToTheGameNames) {
    GamepadSource pad(eng());
    StepFrames(1);
    // Beyond the dead zone of 0.15 the rest of the range is stretched to 0..1, so there is no jump
    // at the edge: 0.6 becomes 0.45 / 0.85, about 0.53.
    auto stretched = [](float m) { return (m - 0.15f) / 0.85f; };

    // Both values are under 0.15, and so is the length of the two together, about 0.11.
    pad.SetAxis(GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    pad.SetAxis(GamepadAxis::LeftY, 0.05f);
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("Horizontal"), 0);
    EXPECT_EQ(in().GetAxis("Vertical"), 0);

    pad.SetAxis(GamepadAxis::LeftX, 0);
    pad.SetAxis(GamepadAxis::LeftY, 0.6f);
    pad.SetAxis(GamepadAxis::RightX, -1);
    pad.SetAxis(GamepadAxis::RightY, 0);
    // The point where a trigger counts as pressed lies between these two values: 0.8 gives Fire1,
    // 0.3 does not give Aim.
    pad.SetAxis(GamepadAxis::RightTrigger, 0.8f);
    pad.SetAxis(GamepadAxis::LeftTrigger, 0.3f);  // not pressed far enough
    pad.SetButton(GamepadButton::South, true);
    pad.SetButton(GamepadButton::LeftStick, true);
    pad.SetButton(GamepadButton::Start, true);
    in().lookSensitivity = 0.5f;
    StepFrames(1);
    EXPECT_NEAR(in().GetAxis("Vertical"), stretched(0.6f), 1e-5f);
    // The stick is already a rate, so the frame time plays no part: full deflection is 2.5, halved
    // here by the sensitivity to 1.25.
    EXPECT_NEAR(in().GetAxis("Mouse X"), -2.5f * 0.5f, 1e-5f);
    EXPECT_TRUE(in().GetButtonDown("Fire1"));
    EXPECT_FALSE(in().GetButton("Aim"));
    EXPECT_TRUE(in().GetButtonDown("Jump"));
    EXPECT_TRUE(in().GetButton("Fire2"));
    EXPECT_TRUE(in().GetKeyDown(KeyCode::Escape));

    in().invertY = true;
    pad.SetAxis(GamepadAxis::RightX, 0);
    pad.SetAxis(GamepadAxis::RightY, 1);
    StepFrames(1);
    // Full up would read +1.25; inverting makes it -1.25.
    EXPECT_NEAR(in().GetAxis("Mouse Y"), -2.5f * 0.5f, 1e-5f);

    // The left stick, the trigger and the buttons are still held at this point. Disconnecting has
    // to let go of them all, and the game must see an ordinary release of Fire1 rather than a
    // button stuck down.
    pad.Disconnect();
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("Vertical"), 0);
    EXPECT_EQ(in().GetAxis("Mouse Y"), 0);
    EXPECT_TRUE(in().GetButtonUp("Fire1"));
    EXPECT_FALSE(in().GetButton("Jump"));
}

TEST_F(InputSourcesTest, InMenusThePadPressesTheMenuKeysInsteadOfItsPlayButtons) {
    GamepadSource pad(eng());
    StepFrames(1);
    struct Case {
        bool menus;
        GamepadButton button;
        KeyCode key;             // expected key, None for none
        const char* playButton;  // expected play button, null for none
    } cases[] = {
        {false, GamepadButton::East, KeyCode::None, "Crouch"},
        {true, GamepadButton::East, KeyCode::Escape, nullptr},
        {false, GamepadButton::South, KeyCode::None, "Jump"},
        {true, GamepadButton::South, KeyCode::Return, nullptr},
        {false, GamepadButton::DPadUp, KeyCode::None, "Action"},
        {true, GamepadButton::DPadUp, KeyCode::UpArrow, nullptr},
        {true, GamepadButton::DPadLeft, KeyCode::LeftArrow, nullptr},
        {true, GamepadButton::West, KeyCode::None, "Reload"},  // no menu use: still reloads
        {true, GamepadButton::Start, KeyCode::Escape, nullptr},
    };
    for (const Case& c : cases) {
        // The mode is set before the press, so it decides what the whole press means.
        pad.menus = c.menus;
        pad.SetButton(c.button, true);
        StepFrames(1);
        // All four keys and all four play buttons are checked in each case, so a press that gave
        // both a menu key and a play action would fail.
        for (KeyCode k : {KeyCode::Escape, KeyCode::Return, KeyCode::UpArrow, KeyCode::LeftArrow})
            EXPECT_EQ(in().GetKey(k), k == c.key) << static_cast<int>(c.button) << c.menus;
        for (const char* b : {"Crouch", "Jump", "Action", "Reload"}) {
            // The null check comes first, because a std::string must not be built from a null
            // pointer.
            const bool expected = c.playButton != nullptr && std::string(c.playButton) == b;
            EXPECT_EQ(in().GetButton(b), expected) << b << ' ' << c.menus;
        }
        // Let go and step before the next case switches the mode, so no key or button carries over
        // into it.
        pad.SetButton(c.button, false);
        StepFrames(1);
    }
    // The left stick pushed far in menus is an arrow too; a light push is not.
    pad.menus = true;
    pad.SetAxis(GamepadAxis::LeftY, -0.9f);
    StepFrames(1);
    EXPECT_TRUE(in().GetKeyDown(KeyCode::DownArrow));
    // Easing back to -0.3 without centring the stick is enough to release the arrow, so the limit
    // lies between 0.3 and 0.9.
    pad.SetAxis(GamepadAxis::LeftY, -0.3f);
    StepFrames(1);
    EXPECT_FALSE(in().GetKey(KeyCode::DownArrow));
    pad.menus = false;
    // The same far push outside menus only moves the player and presses no arrow.
    pad.SetAxis(GamepadAxis::LeftY, -0.9f);
    StepFrames(1);
    EXPECT_FALSE(in().GetKey(KeyCode::DownArrow));
}

// ---- on-screen controls ----

class TouchControlsTest : public InputSourcesTest {
  protected:
    UiSystem& ui() { return eng().System<UiSystem>(); }

    // The last {0, 0} given to Set is the pivot, so pos is the corner with the smallest x and y.
    // The stick's base leaves it out and is placed by its centre instead.
    GameObject& Zone(GameObject& parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject& go = eng().CreateGameObject(name, &parent.transform());
        go.AddComponent<RectTransform>().Set({0, 0}, {0, 0}, pos, size, {0, 0});
        go.AddComponent<Image>().color = Color::clear();  // invisible, still takes pointers
        return go;
    }

    void SetUp() override {
        canvas_ = &eng().CreateGameObject("Hud");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<Canvas>();
        GameObject& stickZone = Zone(*canvas_, "Stick", {0, 0}, {500, 400});
        GameObject& base = eng().CreateGameObject("Base", &stickZone.transform());
        // At 160 wide the base has a radius of 80, the drag that gives full deflection in the
        // stick test.
        base.AddComponent<RectTransform>().Set({0, 0}, {0, 0}, {150, 150}, {160, 160});
        GameObject& knob = eng().CreateGameObject("Knob", &base.transform());
        knob.AddComponent<RectTransform>().sizeDelta = {60, 60};
        stick_ = &stickZone.AddComponent<OnScreenStick>();
        stick_->background = base.GetComponent<RectTransform>();
        stick_->handle = knob.GetComponent<RectTransform>();
        look_ = &Zone(*canvas_, "Look", {640, 0}, {640, 720}).AddComponent<TouchLookArea>();
        // Lies inside the look area, x 1100 to 1220 within 640 to 1280, and is created after it,
        // so it is on top and gets the presses made there.
        fire_ = &Zone(*canvas_, "Fire", {1100, 100}, {120, 120}).AddComponent<OnScreenButton>();
        fire_->buttonName = "Fire1";
        StepFrames(1);
    }

    // These point to objects the engine holds; the fixture only borrows them.
    GameObject* canvas_ = nullptr;
    OnScreenStick* stick_ = nullptr;
    TouchLookArea* look_ = nullptr;
    OnScreenButton* fire_ = nullptr;
};

TEST_F(TouchControlsTest, StickDragReadsAsHorizontalAndVertical) {
    // Deflection is the drag divided by the radius of 80, with a dead zone of 0.1 stretched away.
    // A drag of 40 gives (0.5 - 0.1) / 0.9 = 0.444, and (4, 4) is only 0.07 long. (48, 64) is
    // exactly 80 long, so its direction (0.6, 0.8) comes through unchanged.
    struct Case {
        Vector2 drag;
        float h, v;
    } cases[] = {
        {{40, 0}, (0.5f - 0.1f) / 0.9f, 0},  // half way out
        {{0, -80}, 0, -1},                   // fully down
        {{300, 0}, 1, 0},                    // beyond the radius: full
        {{4, 4}, 0, 0},                      // inside the dead zone
        {{48, 64}, 0.6f, 0.8f},              // full deflection along a diagonal
    };
    for (const Case& c : cases) {
        // Inside the stick's zone but away from the base's resting centre at (150, 150), so the
        // jump to the finger can be seen.
        Vector2 down{200, 120};
        ui().PointerDown(0, down);
        // The drag is measured from where the finger went down. If moves were summed, the half
        // step and the full one would make 1.5 times the drag.
        ui().PointerMove(0, down + c.drag * 0.5f);
        ui().PointerMove(0, down + c.drag);
        StepFrames(1);
        EXPECT_NEAR(in().GetAxis("Horizontal"), c.h, 1e-4f) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(in().GetAxis("Vertical"), c.v, 1e-4f) << c.drag.x << "," << c.drag.y;
        // The base jumped under the finger; the knob follows it up to the radius.
        EXPECT_NEAR(stick_->background->GetWorldRect().center().x, down.x, 1e-3f);
        ui().PointerUp(0, down + c.drag);
        StepFrames(1);
        EXPECT_EQ(in().GetAxis("Horizontal"), 0);
        EXPECT_EQ(in().GetAxis("Vertical"), 0);
    }
    // Released, the base goes back where it was drawn.
    EXPECT_NEAR(stick_->background->GetWorldRect().center().x, 150, 1e-3f);
    EXPECT_EQ(stick_->handle->anchoredPosition(), Vector2(0, 0));
}

TEST_F(TouchControlsTest, LookAreaDragTakesTheSameLookSettingsAsTheMouse) {
    KeyboardMouseSource mouse(eng());
    struct Case {
        float sensitivity, factorX, factorY;
        bool invert;
    } cases[] = {
        {1, 1, 1, false},     {0.5f, 1, 1, false}, {0.5f, 1, 1, true},    {1, 2, 1, false},
        {1, 1, 0.25f, false}, {1, 3, 0.5f, true},  {1.5f, 0.2f, 4, true},
    };
    // 30 right and 12 down in one frame of 1/60 s.
    const float baseX = 30 * 0.006f * 60, baseY = -12 * 0.006f * 60;
    // The same movement gives different rates, 10.8 by touch and 6.3 by mouse across, because
    // touch counts 0.006 per unit and the mouse 0.0035.
    const float mouseX = 30 * 0.0035f * 60, mouseY = -12 * 0.0035f * 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensitivity << " x" << c.factorX << " y" << c.factorY
                                        << (c.invert ? " inverted" : ""));
        in().lookSensitivity = c.sensitivity;
        in().lookSensitivityX = c.factorX;
        in().lookSensitivityY = c.factorY;
        in().invertY = c.invert;
        const float flip = c.invert ? -1.0f : 1.0f;
        ui().PointerDown(2, {900, 300});
        ui().PointerMove(2, {920, 294});
        ui().PointerMove(2, {930, 288});
        StepFrames(1);
        const float touchX = in().GetAxis("Mouse X"), touchY = in().GetAxis("Mouse Y");
        EXPECT_NEAR(touchX, baseX * c.sensitivity * c.factorX, 1e-4f);
        // For the case 1, 3, 0.5 inverted: -4.32 * 0.5 * -1 = 2.16, while the horizontal is 10.8 *
        // 3 = 32.4.
        EXPECT_NEAR(touchY, baseY * c.sensitivity * c.factorY * flip, 1e-4f);
        StepFrames(1);  // a finger resting still does not turn the view
        EXPECT_EQ(in().GetAxis("Mouse X"), 0);
        ui().PointerUp(2, {930, 288});
        // Both controls feed the same axes, so the finger is lifted and a frame passes before the
        // mouse is read.
        StepFrames(1);

        // The mouse under the same settings turns the view in the same proportions.
        mouse.AddMouseMotion({30, -12});
        StepFrames(1);
        // Dividing each reading by its own base rate cancels the two constants and leaves
        // sensitivity times factor, which must be equal for both.
        EXPECT_NEAR(in().GetAxis("Mouse X") / mouseX, touchX / baseX, 1e-4f);
        EXPECT_NEAR(in().GetAxis("Mouse Y") / mouseY, touchY / baseY, 1e-4f);
        StepFrames(1);
    }
}

TEST_F(TouchControlsTest, FingersWorkTheControlsTogether) {
    // Move with the left thumb, look and fire with two right fingers.
    ui().PointerDown(0, {200, 200});
    ui().PointerMove(0, {200, 280});
    ui().PointerDown(1, {800, 400});
    ui().PointerDown(3, {1150, 150});
    ui().PointerMove(1, {810, 400});
    ui().PointerDown(4, {210, 210});  // a second finger on the stick is ignored
    // If this finger counted, its 190 to the right would pull Horizontal to full.
    ui().PointerMove(4, {400, 210});
    StepFrames(1);
    EXPECT_NEAR(in().GetAxis("Vertical"), 1, 1e-5f);
    EXPECT_NEAR(in().GetAxis("Horizontal"), 0, 1e-5f);
    EXPECT_GT(in().GetAxis("Mouse X"), 0);
    EXPECT_TRUE(in().GetButtonDown("Fire1"));
    EXPECT_TRUE(in().GetMouseButtonDown(0));  // any press is the primary pointer too

    ui().PointerDown(5, {1160, 160});  // two fingers on fire: held until both lift
    // The first finger lifts while the second is still down, so the button has to keep track of
    // its fingers and not just react to any lift.
    ui().PointerUp(3, {1150, 150});
    StepFrames(1);
    EXPECT_TRUE(in().GetButton("Fire1"));
    ui().PointerUp(5, {1160, 160});
    StepFrames(1);
    EXPECT_TRUE(in().GetButtonUp("Fire1"));
    EXPECT_NEAR(in().GetAxis("Vertical"), 1, 1e-5f);  // the thumb still holds the stick

    // A tap between two frames is one press; switching the HUD off lets go of everything.
    ui().PointerDown(6, {1150, 150});
    ui().PointerUp(6, {1150, 150});
    StepFrames(1);
    EXPECT_TRUE(in().GetButtonDown("Fire1"));
    StepFrames(1);
    EXPECT_FALSE(in().GetButton("Fire1"));
    // The thumb was never lifted and no PointerUp will come, so the stick must let go when its
    // object is switched off, or Vertical would stay at 1.
    canvas_->SetActive(false);
    StepFrames(1);
    EXPECT_EQ(in().GetAxis("Vertical"), 0);
    EXPECT_FALSE(stick_->isHeld());
}

}  // namespace
