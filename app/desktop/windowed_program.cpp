/*
 * Opens a window with an OpenGL 3.3 core context and runs the game in it until it is closed, the
 * game asks to quit or a given time is up. Setup goes from the data directory and settings through
 * the window, engine, renderer, sound and input to the chosen scene. Each turn of the loop then
 * drains SDL's events, settles pause and pointer state, runs one engine frame with the measured
 * time, takes screenshots and swaps buffers. One settings object feeds the window, renderer, input
 * and sound through a single function, and is saved when the settings screen closes and again at
 * the end. Locals are destroyed in reverse order, so the window and its context outlast whatever
 * is made after them.
 */
#include "app/desktop/windowed_program.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>

#include "app/desktop/background_watch.h"
#include "app/desktop/crash_handler.h"
#include "app/desktop/desktop_input.h"
#include "app/desktop/desktop_settings.h"
#include "app/desktop/fly_through.h"
#include "app/desktop/house_ads.h"
#include "app/desktop/openal_audio.h"
#include "app/desktop/pointer_capture.h"
#include "app/desktop/renderer.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/session_log.h"
#include "app/desktop/settings_screen.h"
#include "app/headless_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/cursor.h"
#include "engine/render/camera.h"
#include "engine/services/service_hub.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/build_list.h"

namespace app {
namespace {

// Close enough to the process's start: static objects are made before main runs.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// The cast drops the fraction: 12.9 ms after the start gives 12.
long long MillisecondsSinceStart(std::chrono::steady_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(when - kProgramStart).count();
}

// A variable that is present but empty counts as not set.
bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool DisplayNamed() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

// SDL with a window and a current GL context; everything undone in reverse on destruction.
class Window {
  public:
    // Each step has its own guard because Open can stop halfway, for instance with a window but no
    // context. The context goes before its window, and SDL_Quit comes last because it also shuts
    // down the pad subsystem started in Show.
    ~Window() {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (initialized_) SDL_Quit();
    }

    // On failure this returns false with the cause in reason. Whatever was already made stays in
    // the members for the destructor to undo, so the object must not be opened a second time.
    bool Open(int width, int height, bool fullscreen, bool verticalSync, std::string& reason) {
        // Without a display SDL would fall back to drawing off screen, which nobody sees; a
        // video driver asked for by name (SDL_VIDEODRIVER=kmsdrm, offscreen) is still tried.
        if (!DisplayNamed()) {
            reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return false;
        }
        // SDL would otherwise minimize a fullscreen window when another one takes the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (!InitVideo()) {
            reason = SDL_GetError();
            return false;
        }
        // Set only after InitVideo succeeds, so the destructor does not call SDL_Quit for a start
        // that failed.
        initialized_ = true;
        // SDL reads these attributes while it creates the window and the context, so they have to
        // be set before CreateWindowAndContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // With high DPI allowed, the drawable can have more pixels than the window has units,
        // which is why the main loop asks for the two sizes separately.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!CreateWindowAndContext(width, height, flags)) {
            // The members show how far creation got: no window, a window without a context, or a
            // context whose version is too low. SDL has no error to report in the last case, so
            // that text is fixed.
            reason = window_ == nullptr ? SDL_GetError()
                     : context_ == nullptr
                         ? std::string("no OpenGL 3.3 core context: ") + SDL_GetError()
                         : "the display's OpenGL is older than 3.3";
            return false;
        }
        return Show(verticalSync);
    }

    // When Open showed the window's first frame.
    std::chrono::steady_clock::time_point firstFrameShown() const { return firstFrameShown_; }

    SDL_Window* get() const { return window_; }
    bool fullscreen() const {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    // Does nothing when the window is already in the wanted state, so it can be called on every
    // settings change.
    void SetFullscreen(bool full) {
        if (full != fullscreen())
            SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Adaptive sync where the driver has it, else plain.
    static void SetVerticalSync(bool on) {
        if (!on) {
            SDL_GL_SetSwapInterval(0);
        } else if (SDL_GL_SetSwapInterval(-1) != 0) {
            SDL_GL_SetSwapInterval(1);
        }
    }
    // The size to remember: the windowed size, not the screen's while fullscreen.
    void RememberSize(DesktopSettings& settings) const {
        // A minimized window is skipped as well, leaving the size remembered earlier.
        if (fullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) return;
        // This is in window units, the same ones SDL_CreateWindow takes, so the size does not grow
        // from run to run on a high-DPI screen.
        SDL_GetWindowSize(window_, &settings.windowWidth, &settings.windowHeight);
    }

  private:
    // Stores each handle as soon as it exists, even when a later step fails: Open reads them to
    // word the reason and the destructor frees them.
    bool CreateWindowAndContext(int width, int height, Uint32 flags) {
        window_ = SDL_CreateWindow("Scrapline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (window_ == nullptr) return false;
        context_ = SDL_GL_CreateContext(window_);
        // Epoxy reports the version as ten times the major number plus the minor, so 3.3 is 33 and
        // 3.2 is 32, which is refused. It needs a current context, which SDL_GL_CreateContext has
        // just made.
        return context_ != nullptr && epoxy_gl_version() >= 33;
    }

    // The first frame: the loading screen's colour.
    bool Show(bool verticalSync) {
        SetVerticalSync(verticalSync);
        // The loading screen's colour at once, rather than whatever the window held, while the
        // shaders, the font and the first scene get ready.
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
        firstFrameShown_ = std::chrono::steady_clock::now();
        // Pads are looked for once something is on the screen; none is fine.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        return true;
    }

    // The game takes no typed text, so the input method SDL opens under X need not read the
    // compose tables of the user's locale, a good part of SDL's start: it opens under the
    // plain locale, and the environment is put back at once. Call before other threads run.
    static bool InitVideo() {
        const char* was = std::getenv("LC_ALL");
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // From then on that pointer is only compared with null.
        const std::string previous = was != nullptr ? was : "";
        setenv("LC_ALL", "C", 1);
        const bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        // An LC_ALL that was set but empty is put back as empty, while one that was absent is
        // removed again.
        if (was != nullptr) {
            setenv("LC_ALL", previous.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        return ok;
    }

    bool initialized_ = false;
    // Meaningful only once Open has returned true; Show fills it right after the first swap.
    std::chrono::steady_clock::time_point firstFrameShown_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Prints engine log lines as the headless runner does.
class LogToStream {
  public:
    // The sink keeps a reference to the stream, so the stream must outlive this object. The
    // destructor takes the sink out again.
    explicit LogToStream(std::ostream& out) {
        sink_ = engine::Log::AddSink([&out](const engine::LogLine& line) {
            out << '[' << engine::Log::LevelName(line.level) << "] " << line.text << '\n';
            out.flush();
        });
    }
    ~LogToStream() { engine::Log::RemoveSink(sink_); }
    // A copy would hold the same sink number and remove it a second time.
    LogToStream(const LogToStream&) = delete;
    LogToStream& operator=(const LogToStream&) = delete;

  private:
    int sink_ = 0;
};

}  // namespace

// Returns early with opened false and a reason when the window or renderer cannot start. A bad
// data directory or an unknown scene gives exit code 2 with opened left true, and a failed timed
// screenshot gives exit code 1.
WindowedOutcome RunWindowed(const WindowOptions& options, std::ostream& out, std::ostream& err) {
    WindowedOutcome outcome;
    const std::filesystem::path dataDir =
        engine::Application::ResolveDataDirectory(options.dataDir);
    std::error_code ec;
    // An error here is not acted on; DataDirectoryProblem on the next line decides whether the
    // directory will do.
    std::filesystem::create_directories(dataDir, ec);
    const std::string dataDirProblem = engine::Application::DataDirectoryProblem(dataDir);
    const bool dataDirReady = dataDirProblem.empty();
    DesktopSettings settings = dataDirReady ? DesktopSettings::Load(dataDir) : DesktopSettings{};
    if (options.fullscreen) settings.fullscreen = true;
    // Applied after the fullscreen option, so windowed wins when both are given.
    if (options.windowed) settings.fullscreen = false;
    // Zero or a negative number leaves the saved size in place.
    if (options.width > 0) settings.windowWidth = options.width;
    if (options.height > 0) settings.windowHeight = options.height;

    Window window;
    if (!window.Open(settings.windowWidth, settings.windowHeight, settings.fullscreen,
                     settings.verticalSync, outcome.reason))
        return outcome;
    outcome.opened = true;
    // Baked (or read from its cache) while the engine, the shaders and the scene get ready.
    std::future<LoadedFont> font;
    // Started after window.Open, which changes the environment and so must run before other
    // threads do.
    if (dataDirReady) font = LoadFontInBackground(kDefaultFontPath, dataDir / kFontCacheFile);

    engine::Application::SetHeadless(false);
    engine::Application::ClearQuitRequest();
    engine::Application::SetPersistentDataPath(dataDir);
    if (!dataDirReady) {
        err << "scrapline: the data directory '" << dataDir.string() << "' " << dataDirProblem
            << "\n";
        outcome.exitCode = 2;
        return outcome;
    }

    // Made before the engine, so it is destroyed after it and still prints lines logged while the
    // engine is torn down.
    LogToStream log(out);
    SessionLog sessionLog(dataDir);
    // The moment was recorded in Show; it is logged here because the log sinks did not exist then.
    engine::Log::Info("First frame shown after " +
                      std::to_string(MillisecondsSinceStart(window.firstFrameShown())) + " ms");
    InstallCrashHandler(dataDir);
    if (auto crash = TakeCrashLogOfLastRun(dataDir)) {
        err << "scrapline: the last run crashed; its crash log is " << crash->string() << '\n';
        engine::Log::Warning("The last run crashed; its crash log is " + crash->string());
    }
    auto engine = std::make_unique<engine::Engine>(engine::EngineConfig{options.seed});
    if (options.registerScenes) {
        options.registerScenes(engine->scenes());
    } else {
        game::RegisterScenes(engine->scenes());
    }
    const int sceneIndex = ResolveSceneIndex(engine->scenes(), options.scene, err);
    if (sceneIndex < 0) {
        outcome.exitCode = 2;
        return outcome;
    }

    Renderer renderer;
    std::string problem;
    const bool started = font.valid() ? renderer.Init(font.get(), problem) : renderer.Init(problem);
    if (!started) {
        // Withdraws the success noted earlier, so the caller sees the same result as for a window
        // that could not open.
        outcome.opened = false;
        outcome.reason = "the renderer could not start: " + problem;
        return outcome;
    }
    std::string audioProblem;
    OpenAlAudio* sound = nullptr;  // owned by the audio system, which outlives the loop
    if (auto audio = OpenAlAudio::Open(audioProblem)) {
        // Taken before the move below, which leaves audio empty.
        sound = audio.get();
        engine->System<engine::AudioSystem>().SetBackend(std::move(audio));
    } else {
        engine::Log::Warning("Audio: " + audioProblem + "; the game stays silent");
    }

    engine::UiSystem& ui = engine->System<engine::UiSystem>();
    engine::LocalAdSdk& ads = engine->System<engine::ServiceHub>().localAds();
    HouseAdOverlay overlay;
    DesktopInput input(*engine, overlay);
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(window.get(), &windowWidth, &windowHeight);
    // Given once by hand; later sizes arrive through SDL_WINDOWEVENT_SIZE_CHANGED.
    input.SetWindowSize(windowWidth, windowHeight);

    // The settings take effect at once, here and whenever the settings screen changes them.
    auto apply = [&] {
        engine::InputSystem& in = engine->input();
        in.lookSensitivityX = settings.lookSensitivityX;
        in.lookSensitivityY = settings.lookSensitivityY;
        in.invertY = settings.invertY;
        input.keyboardMouse().bindings = settings.KeyBindings();
        input.gamepad().bindings = settings.PadBindings();
        in.NoteBindingsChanged();
        renderer.mainFieldOfView = settings.fieldOfView;
        renderer.renderScale = settings.renderScale;
        if (sound != nullptr) sound->SetMasterGains(settings.musicVolume, settings.soundVolume);
        window.SetFullscreen(settings.fullscreen);
        Window::SetVerticalSync(settings.verticalSync);
    };
    apply();
    SettingsScreen settingsScreen(settings, apply);
    bool settingsWereOpen = false;
    float timeScaleBeforeSettings = 1;
    const bool flyThrough = FlyThroughRequested();
    FrameStatistics frameStatistics;
    engine->renderHook = [&] {
        // The pose replaces the main camera's own before Render runs. Without a main camera the
        // frame is drawn as it is.
        if (flyThrough) {
            if (engine::Ref<engine::Camera> camera = engine::Camera::main()) {
                const CameraPose pose = FlyThroughPose(engine->time().unscaledTime);
                camera->transform().SetPositionAndRotation(pose.position, pose.rotation);
            }
        }
        overlay.Update(ads, ui.canvasSize());
        settingsScreen.Draw(ui.gui(), ui.screenSize());
        renderer.Render(*engine, drawableWidth, drawableHeight, overlay);
    };

    engine->scenes().LoadNow(sceneIndex);
    BackgroundWatch background;
    PointerCaptureFacts capture;
    bool focusLostOnce = false;
    bool screenshotAsked = false;
    bool firstFrame = true;
    bool relativeMouse = false;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    // Read after LoadNow, so the time spent loading the scene does not count in the first frame's
    // delta.
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running) {
        // Brought up to date before the events, since input works with this overlay; the render
        // hook updates it again before drawing.
        overlay.Update(ads, ui.canvasSize());
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    input.SetWindowSize(e.window.data1, e.window.data2);
                }
                if (background.Handle(e.window)) input.ReleaseAll();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    capture.windowFocused = false;
                    focusLostOnce = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    capture.windowFocused = true;
                    // The focus gained at startup asks for no click, because nothing was lost
                    // before it. After a first loss, every return waits for one.
                    capture.waitingForClick = focusLostOnce;
                }
            } else if (settingsScreen.HandleEvent(e, ui.gui())) {
                // An event the settings screen takes goes no further, so neither the game nor F11,
                // F3 and F12 below see it.
                continue;
            } else if (e.type == SDL_MOUSEBUTTONDOWN && capture.waitingForClick) {
                // The click that brings the pointer back into play does not fire.
                capture.waitingForClick = false;
                // With the wait cleared, this asks whether the pointer would now be captured. If
                // so the click is swallowed; if not, as in a menu, it goes through and can press a
                // button.
                if (!ShouldCapturePointer(capture)) input.HandleEvent(e);
            } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                if (background.Enter()) input.ReleaseAll();
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 &&
                       e.key.repeat == 0) {
                // Turns round the window's real state and stores the result, so that a later apply
                // does not undo the switch. Key repeats are ignored, or holding F11 would flip it
                // back and forth.
                settings.fullscreen = !window.fullscreen();
                window.SetFullscreen(settings.fullscreen);
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F3 &&
                       e.key.repeat == 0) {
                renderer.frameTimes.Toggle();
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F12 &&
                       e.key.repeat == 0) {
                // Only noted here; the picture is read after the engine's frame has been drawn.
                screenshotAsked = true;
            } else {
                input.HandleEvent(e);
            }
        }
        if (!running) break;

        // The game stands still under the settings screen.
        if (settingsScreen.isOpen() != settingsWereOpen) {
            settingsWereOpen = settingsScreen.isOpen();
            engine::TimeState& time = engine->time();
            if (settingsWereOpen) {
                input.ReleaseAll();
                timeScaleBeforeSettings = time.timeScale;
                time.timeScale = 0;
            } else {
                // Restored only if the scale is still zero. A scale of 1 goes to 0 and back to 1,
                // but if something set 0.5 in the meantime, 0.5 stays.
                if (time.timeScale == 0) time.timeScale = timeScaleBeforeSettings;
                settings.Save(dataDir);
            }
        }
        capture.overlayOpen = overlay.fullScreenShowing() || settingsScreen.isOpen();
        // The facts must be filled in before ShouldCapturePointer and InMenus judge them below.
        ReadGameFacts(*engine, capture);
        const bool captured = ShouldCapturePointer(capture);
        if (captured != input.pointerCaptured()) {
            input.SetPointerCaptured(captured);
            engine::Log::Info(captured ? "Pointer captured for play" : "Pointer released");
        }
        const bool menus = InMenus(capture);
        ui.navigation().enabled = menus;
        input.gamepad().menus = menus;
        const bool look = input.looking();
        input.keyboardMouse().lookEnabled = look;
        // SDL is called only when the mode changes, not on every frame.
        if (look != relativeMouse) {
            relativeMouse = look;
            SDL_SetRelativeMouseMode(look ? SDL_TRUE : SDL_FALSE);
        }
        SDL_ShowCursor(engine::Cursor::visible && !look ? SDL_ENABLE : SDL_DISABLE);

        const Uint64 now = SDL_GetPerformanceCounter();
        // The division is done in double before narrowing: 1,670,000 ticks at 100,000,000 a second
        // give 0.0167 s.
        const float delta =
            static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
        last = now;
        renderer.frameTimes.AddFrame(delta);
        frameStatistics.Add(delta);
        SDL_GL_GetDrawableSize(window.get(), &drawableWidth, &drawableHeight);
        engine->Frame(delta);

        // Without a time limit this stays false and the loop runs until something asks it to quit.
        const bool timeUp = options.seconds && engine->time().unscaledTime >= *options.seconds;
        // Both kinds of screenshot are read before the swap, because the back buffer's contents
        // are undefined after it.
        if (timeUp && !options.screenshotPath.empty()) {
            std::string why;
            if (SaveFramebuffer(options.screenshotPath, drawableWidth, drawableHeight, why)) {
                engine::Log::Info("Screenshot written to " + options.screenshotPath);
            } else {
                err << "scrapline: screenshot: " << why << '\n';
                outcome.exitCode = 1;
            }
        }
        if (screenshotAsked) {
            screenshotAsked = false;
            const std::string path = NewScreenshotPath(dataDir).string();
            std::string why;
            if (SaveFramebuffer(path, drawableWidth, drawableHeight, why)) {
                engine::Log::Info("Screenshot written to " + path);
            } else {
                engine::Log::Warning("Screenshot not written: " + why);
            }
        }
        SDL_GL_SwapWindow(window.get());
        if (firstFrame) {
            firstFrame = false;
            engine::Log::Info(
                "Scene first drawn after " +
                std::to_string(MillisecondsSinceStart(std::chrono::steady_clock::now())) + " ms");
        }
        if (timeUp || engine::Application::QuitRequested()) running = false;
        // A wait of 16 ms holds a minimized game to about 60 turns a second at most.
        if (background.minimized()) SDL_Delay(16);  // nothing to show; do not spin
    }

    engine::Log::Info(frameStatistics.Summary());
    // Has to happen while the window still exists, and before the save that writes the size out.
    window.RememberSize(settings);
    settings.Save(dataDir);
    // Files are made durable on this announcement; the game may have made it already.
    engine::Application::Quit();
    // The hook refers to the overlay, renderer and settings screen, which are destroyed before the
    // engine, so it is dropped first.
    engine->renderHook = nullptr;
    return outcome;
}

}  // namespace app
