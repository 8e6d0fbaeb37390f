// Window events into the game: keys, mouse and touches reach the input registry and the UI at
// the right canvas points, and the house-ad overlay takes what lands on an ad.

#include <gtest/gtest.h>

#include <memory>

#include "app/desktop/background_watch.h"
#include "app/desktop/desktop_input.h"
#include "app/desktop/house_ads.h"
#include "engine/core/application.h"
#include "engine/services/service_hub.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/scene_kit.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

SDL_Event MouseButtonEvent(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MotionEvent(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
SDL_Event KeyEvent(bool down, SDL_Scancode key, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A 1920×1080 window: the 1280×720 canvas at 1.5 pixels per unit. One button covers canvas
// (200, 100)–(400, 200), which is window pixels (300, 780)–(600, 930); its centre is (450, 855).
class DesktopInputTest : public testing_support::EngineTest {
  protected:
    DesktopInputTest() {
        ads().SetLoadSeconds(0);
        ads().SetShowSeconds(-1);
        auto& canvas = game::BuildCanvas(eng(), "Canvas");
        game::BuildButton(eng(), canvas, "Play", "Play", {0, 0}, {200, 100}, [this] { ++clicks; },
                          {200, 100});
        input = std::make_unique<app::DesktopInput>(eng(), overlay);
        input->SetWindowSize(1920, 1080);
        StepFrames(1);
    }
    LocalAdSdk& ads() { return Services().localAds(); }
    void Send(const SDL_Event& e) { input->HandleEvent(e); }
    void Click(int x, int y) {
        Send(MouseButtonEvent(true, x, y));
        Send(MouseButtonEvent(false, x, y));
    }
    void ShowFullScreen(const char* name) {
        ads().Initialize({});
        StepFrames(2);
        ads().Find(name)->ShowAd();
        ASSERT_EQ(ads().fullScreenAd(), name);
        overlay.Update(ads(), eng().System<UiSystem>().canvasSize());
    }
    // The close button's centre in window pixels.
    std::pair<int, int> CloseButton() {
        Vector2 c = overlay.closeButton().center();
        Vector2 px = eng().System<UiSystem>().CanvasToScreen(c);
        return {static_cast<int>(px.x), static_cast<int>(px.y)};
    }

    int clicks = 0;
    app::HouseAdOverlay overlay;
    std::unique_ptr<app::DesktopInput> input;
};

TEST_F(DesktopInputTest, AClickOnAButtonLandsOnItAtTheWindowsScaleAndDoesNotFire) {
    Send(MouseButtonEvent(true, 450, 855));
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_FALSE(input->looking());
    Send(MouseButtonEvent(false, 450, 855));
    EXPECT_EQ(clicks, 1);
    // Just outside the button's edge (canvas x 199.3) is the game's.
    Click(299, 855);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopInputTest, APressOnTheGameFiresAndTheMouseLooksWhileItIsHeld) {
    Send(MouseButtonEvent(true, 1500, 300));
    EXPECT_TRUE(input->looking());
    Send(MotionEvent(1500, 300, 12, -6));  // right and up
    StepFrames(1);
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_GT(Input::GetAxis("Mouse X"), 0);
    EXPECT_GT(Input::GetAxis("Mouse Y"), 0);
    Send(MouseButtonEvent(false, 1500, 300));
    Send(MotionEvent(1510, 300, 10, 0));
    StepFrames(1);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);  // a free pointer does not turn the view
    // The right button aims (and looks too).
    Send(MouseButtonEvent(true, 1500, 300, SDL_BUTTON_RIGHT));
    StepFrames(1);
    EXPECT_TRUE(Input::GetButton("Aim"));
    EXPECT_TRUE(input->looking());
}

TEST_F(DesktopInputTest, KeysReachTheirButtonsAxesAndKeyCodes) {
    Send(KeyEvent(true, SDL_SCANCODE_W));
    Send(KeyEvent(true, SDL_SCANCODE_F));
    Send(KeyEvent(true, SDL_SCANCODE_Q));
    Send(KeyEvent(true, SDL_SCANCODE_ESCAPE));
    StepFrames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_TRUE(Input::GetButton("Action"));
    EXPECT_EQ(Input::GetAxis("CycleWeapons"), -1);  // Q goes back
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Held keys repeat without pressing again; releasing ends them.
    Send(KeyEvent(true, SDL_SCANCODE_ESCAPE, true));
    Send(KeyEvent(false, SDL_SCANCODE_Q));
    Send(KeyEvent(true, SDL_SCANCODE_E));
    StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::GetAxis("CycleWeapons"), 1);
    // Losing focus lets go of everything.
    input->ReleaseAll();
    StepFrames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_FALSE(Input::GetButton("Action"));
}

TEST(KeyFromScancode, NamesTheKeysTheGameKnows) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode key;
    };
    for (Case c :
         {Case{SDL_SCANCODE_A, KeyCode::A}, Case{SDL_SCANCODE_Z, KeyCode::Z},
          Case{SDL_SCANCODE_0, KeyCode::Alpha0}, Case{SDL_SCANCODE_9, KeyCode::Alpha9},
          Case{SDL_SCANCODE_F12, KeyCode::F12}, Case{SDL_SCANCODE_ESCAPE, KeyCode::Escape},
          Case{SDL_SCANCODE_AC_BACK, KeyCode::Escape},
          Case{SDL_SCANCODE_RSHIFT, KeyCode::LeftShift},
          Case{SDL_SCANCODE_KP_ENTER, KeyCode::Return}, Case{SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
          Case{SDL_SCANCODE_PRINTSCREEN, KeyCode::None}}) {
        EXPECT_EQ(app::KeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    }
}

TEST_F(DesktopInputTest, FingersPressTheUiEachOnItsOwn) {
    // Finger positions are fractions of the window.
    Send(FingerEvent(SDL_FINGERDOWN, 7, 450.0f / 1920, 855.0f / 1080));
    Send(FingerEvent(SDL_FINGERDOWN, 9, 0.9f, 0.1f));  // elsewhere
    Send(FingerEvent(SDL_FINGERUP, 9, 0.9f, 0.1f));
    EXPECT_EQ(clicks, 0);
    Send(FingerEvent(SDL_FINGERUP, 7, 450.0f / 1920, 855.0f / 1080));
    EXPECT_EQ(clicks, 1);
    // A touch that also arrives as a mouse press is taken once.
    SDL_Event synthetic = MouseButtonEvent(true, 450, 855);
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Send(synthetic);
    synthetic.type = SDL_MOUSEBUTTONUP;
    Send(synthetic);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopInputTest, AFullScreenAdTakesPointersAndItsCloseButtonClosesIt) {
    ShowFullScreen("Interstitial Ad");
    bool closed = false;
    ads().Find("Interstitial Ad")->onAdClosed.Connect([&] { closed = true; });
    // The button under the ad does not see the press.
    Click(450, 855);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ads().fullScreenAd(), "Interstitial Ad");
    // A press on the close button that is released elsewhere does not close it.
    auto [x, y] = CloseButton();
    Send(MouseButtonEvent(true, x, y));
    Send(MouseButtonEvent(false, 100, 100));
    EXPECT_EQ(ads().fullScreenAd(), "Interstitial Ad");
    Click(x, y);
    EXPECT_EQ(ads().fullScreenAd(), "");
    StepFrames(1);
    EXPECT_TRUE(closed);
}

TEST_F(DesktopInputTest, ClosingARewardedVideoEarlyPaysNothingAndBackClosesIt) {
    ShowFullScreen("Rewarded Ad");
    bool rewarded = false, closed = false;
    ads().Find("Rewarded Ad")->onUserEarnedReward.Connect([&](const AdReward&) {
        rewarded = true;
    });
    ads().Find("Rewarded Ad")->onAdClosed.Connect([&] { closed = true; });
    Send(KeyEvent(true, SDL_SCANCODE_ESCAPE));
    StepFrames(2);
    EXPECT_EQ(ads().fullScreenAd(), "");
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // the game never saw that Back
}

TEST_F(DesktopInputTest, BannersTakeTheirPlacesOnTheCanvas) {
    LocalAdSdk& sdk = ads();
    sdk.Initialize({});
    StepFrames(2);
    overlay.Update(sdk, {1280, 720});
    ASSERT_EQ(overlay.adCount(), 2);  // the two banners that load by themselves
    EXPECT_EQ(overlay.ad(0).name, "Banner Ad");
    EXPECT_EQ(overlay.ad(0).rect, Rect(276, 630, 728, 90));  // top centre
    EXPECT_EQ(overlay.ad(1).rect, Rect(276, 0, 728, 90));    // bottom centre
    EXPECT_FALSE(overlay.fullScreenShowing());
    // A press on a banner is the banner's; one beside it is not.
    EXPECT_TRUE(overlay.PointerDown({640, 700}));
    EXPECT_TRUE(overlay.PointerUp({640, 700}, sdk));
    EXPECT_FALSE(overlay.PointerDown({100, 700}));
    sdk.Find("Banner Ad")->HideAd();
    overlay.Update(sdk, {1280, 720});
    EXPECT_EQ(overlay.adCount(), 1);
}

TEST(BackgroundWatch, AnnouncesOncePerTripToTheBackground) {
    int announced = 0;
    int listener =
        Application::AddListener([&](AppEvent e) { announced += e == AppEvent::Backgrounded; });
    app::BackgroundWatch watch;
    auto send = [&](Uint8 what) {
        SDL_WindowEvent e{};
        e.type = SDL_WINDOWEVENT;
        e.event = what;
        return watch.Handle(e);
    };
    // Minimising also takes the focus away: one announcement for both.
    EXPECT_TRUE(send(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(send(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(watch.minimized());
    EXPECT_EQ(announced, 1);
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(watch.minimized());
    EXPECT_TRUE(send(SDL_WINDOWEVENT_FOCUS_LOST));  // the next trip is announced again
    EXPECT_FALSE(watch.Enter());
    EXPECT_FALSE(send(SDL_WINDOWEVENT_MOVED));
    EXPECT_EQ(announced, 2);
    Application::RemoveListener(listener);
}

// The touch controls follow the device in use: the desktop starts on keyboard and mouse, a finger
// brings touch, and a key, a clear mouse move, a pad button or a pushed stick takes it away again;
// a nudge of the mouse or a resting stick's drift does not.
TEST_F(DesktopInputTest, EachDeviceUsedTellsTheInputLayerWhetherTouchIsInUse) {
    EXPECT_EQ(eng().input().lastDevice(), InputDevice::KeyboardMouse);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    auto axis = [](float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = static_cast<Sint16>(value * 32767);
        return e;
    };
    const struct {
        const char* what;
        SDL_Event event;
        InputDevice after;
    } steps[] = {
        {"a finger", FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f), InputDevice::Touch},
        {"a nudge of the mouse", MotionEvent(10, 10, 1, 0), InputDevice::Touch},
        {"a key", KeyEvent(true, SDL_SCANCODE_W), InputDevice::KeyboardMouse},
        {"a finger again", FingerEvent(SDL_FINGERDOWN, 2, 0.5f, 0.5f), InputDevice::Touch},
        {"a resting stick", axis(0.2f), InputDevice::Touch},
        {"a pushed stick", axis(0.9f), InputDevice::Gamepad},
        {"a third finger", FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.5f), InputDevice::Touch},
        {"a pad button", button, InputDevice::Gamepad},
        {"a fourth finger", FingerEvent(SDL_FINGERDOWN, 4, 0.5f, 0.5f), InputDevice::Touch},
        {"the mouse moved", MotionEvent(40, 40, 12, 5), InputDevice::KeyboardMouse},
    };
    for (const auto& step : steps) {
        Send(step.event);
        EXPECT_EQ(eng().input().lastDevice(), step.after) << step.what;
    }
}

}  // namespace
