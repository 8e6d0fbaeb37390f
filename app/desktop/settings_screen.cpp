/*
 * Shows the settings as pages of rows and edits them by keyboard, mouse or gamepad. RowAt
 * describes a row from the page and its index; Draw, Step, Press and Bind all go through it, so
 * they agree on what an index means. HandleEvent turns keys and pad buttons into calls to Key or
 * Bind, while mouse events are queued for the buttons that Draw lays out. Edits go straight into
 * the settings and are reported through Changed at once, so closing the screen neither saves nor
 * undoes them.
 */
#include "app/desktop/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/desktop/desktop_input.h"
#include "engine/core/format.h"
#include "engine/input/key_names.h"
#include "engine/ui/gui.h"

namespace app {

using engine::GamepadButton;
using engine::KeyCode;
using engine::Rect;

namespace {

constexpr int kPageCount = static_cast<int>(SettingsScreen::Page::Count);
// In the order of the Page values, which index this table. A page added without a name here would
// leave a null pointer at the end.
constexpr const char* kPageNames[kPageCount] = {"Look, sound and display", "Keys", "Gamepad"};
// Must equal the number of settings RowAt lists for the general page; rowCount and the position of
// the close row follow from it.
constexpr int kGeneralRows = 9;  // between the page row and the close row
constexpr engine::Color kSelectedTint{1.0f, 0.85f, 0.45f, 1};

}  // namespace

SettingsScreen::SettingsScreen(DesktopSettings& settings, std::function<void()> changed)
    : settings_(settings), changed_(std::move(changed)) {}

// The page and the selected row stay as they were last time. They remain valid together, because a
// page change resets the selection.
void SettingsScreen::Open() {
    open_ = true;
    waiting_ = false;
}

void SettingsScreen::Close() {
    open_ = false;
    waiting_ = false;
}

int SettingsScreen::rowCount() const {
    switch (page_) {
        case Page::General:
            // The two extra rows are page and close. The binding pages have a third, the reset
            // row.
            return kGeneralRows + 2;
        case Page::Keys:
            return kKeyActionCount + 3;
        default:
            return kPadActionCount + 3;
    }
}

// Builds a row afresh on each call, with pointers into the settings for values that can be edited.
// Index 0 is the page row and the last index the close row on every page. On the general page 1 to
// 9 are settings and 10 closes; on a page with n actions, 1 to n are bindings, n + 1 resets and n
// + 2 closes.
SettingsScreen::Row SettingsScreen::RowAt(int index) const {
    Row r;
    if (index == 0) {
        r.kind = RowKind::Page;
        r.label = "Page";
        return r;
    }
    if (index == rowCount() - 1) {
        r.kind = RowKind::Close;
        r.label = "";
        return r;
    }
    DesktopSettings& s = settings_;
    // Without the page row, so on the binding pages this is directly the action's number.
    const int i = index - 1;
    if (page_ == Page::General) {
        auto number = [&](const char* label, float* value, float min, float max, float step,
                          bool percent = false) {
            r.kind = RowKind::Number;
            r.percent = percent;
            r.label = label;
            r.number = value;
            r.min = min;
            r.max = max;
            r.step = step;
        };
        auto flag = [&](const char* label, bool* value) {
            r.kind = RowKind::Flag;
            r.label = label;
            r.flag = value;
        };
        switch (i) {
            case 0:
                number("Look sensitivity X", &s.lookSensitivityX, 0.1f, 5, 0.1f);
                break;
            case 1:
                number("Look sensitivity Y", &s.lookSensitivityY, 0.1f, 5, 0.1f);
                break;
            case 2:
                flag("Invert Y", &s.invertY);
                break;
            case 3:
                number("Field of view", &s.fieldOfView, 50, 100, 5);
                break;
            case 4:
                number("Music volume", &s.musicVolume, 0, 1, 0.1f, true);
                break;
            case 5:
                number("Sound volume", &s.soundVolume, 0, 1, 0.1f, true);
                break;
            case 6:
                flag("Fullscreen", &s.fullscreen);
                break;
            case 7:
                flag("Vertical sync", &s.verticalSync);
                break;
            // Takes index 8, the last of kGeneralRows. A new setting needs its own case as well as
            // a higher kGeneralRows, or it would show up as a second render scale.
            default:
                number("Render scale", &s.renderScale, 0.5f, 1, 0.05f, true);
                break;
        }
        return r;
    }
    const int actions = page_ == Page::Keys ? kKeyActionCount : kPadActionCount;
    // The first index past the actions is the reset row; it must be caught before `i` is used as
    // an action below.
    if (i == actions) {
        r.kind = page_ == Page::Keys ? RowKind::ResetKeys : RowKind::ResetPad;
        r.label = "";
        return r;
    }
    r.kind = page_ == Page::Keys ? RowKind::Key : RowKind::Pad;
    r.action = i;
    r.label = page_ == Page::Keys ? Info(static_cast<KeyAction>(i)).label
                                  : Info(static_cast<PadAction>(i)).label;
    return r;
}

// Runs after each edit; an empty callback is allowed.
void SettingsScreen::Changed() {
    if (changed_) changed_();
}

// Moves a row's value one step down (-1) or up (1). Pages wrap round, numbers stop at their
// limits, and a flag flips whichever the direction. Binding, reset and close rows ignore it, so
// left and right do nothing there.
void SettingsScreen::Step(int row, int direction) {
    const Row r = RowAt(row);
    switch (r.kind) {
        case RowKind::Page:
            // Adding kPageCount keeps the remainder from going negative: from page 0 to the left,
            // (0 - 1 + 3) % 3 is page 2.
            page_ =
                static_cast<Page>((static_cast<int>(page_) + direction + kPageCount) % kPageCount);
            // Pages differ in length, so the old index could lie past the new page's end.
            selected_ = 0;
            waiting_ = false;
            return;
        case RowKind::Number: {
            // Snap to the step so repeated presses land on round values.
            const float steps = std::round(*r.number / r.step) + static_cast<float>(direction);
            const float next = std::clamp(steps * r.step, r.min, r.max);
            // At a limit the clamp gives the old value back, and the callback is not run for
            // nothing.
            if (next == *r.number) return;
            *r.number = next;
            Changed();
            return;
        }
        case RowKind::Flag:
            *r.flag = !*r.flag;
            Changed();
            return;
        default:
            return;
    }
}

// Activates a row, as Enter or a click does, and selects it first. The selection matters for
// bindings: Bind later puts the key or button into the selected row.
void SettingsScreen::Press(int row) {
    selected_ = row;
    const Row r = RowAt(row);
    switch (r.kind) {
        case RowKind::Page:
            Step(row, 1);
            return;
        case RowKind::Number:
            Step(row, 1);
            return;
        case RowKind::Flag:
            Step(row, 1);
            return;
        case RowKind::Key:
        case RowKind::Pad:
            // Nothing changes yet; the next usable key or pad button ends the wait in Bind.
            waiting_ = true;
            return;
        case RowKind::ResetKeys:
            settings_.keys = DesktopSettings::DefaultKeys();
            Changed();
            return;
        case RowKind::ResetPad:
            settings_.pad = DesktopSettings::DefaultPad();
            Changed();
            return;
        case RowKind::Close:
            Close();
            return;
    }
}

namespace {
// Puts `value` at `at`; the entry that had it takes the one given up, so nothing does two things.
template <class T, std::size_t N>
void BindSwapping(std::array<T, N>& table, std::size_t at, T value) {
    // The swap has to finish before the new value is stored, because it still reads the old one
    // from `at`. With W, S, A in the table, putting A at 0 gives A, S, W. Binding the value an
    // entry already has changes nothing.
    for (auto& other : table) {
        if (other == value) other = table.at(at);
    }
    table.at(at) = value;
}
}  // namespace

void SettingsScreen::Bind(KeyCode key) {
    const Row r = RowAt(selected_);
    // The wait ends even when nothing is bound, as when a key arrives for a gamepad row or the key
    // is KeyCode::None.
    waiting_ = false;
    if (r.kind != RowKind::Key || key == KeyCode::None) return;
    BindSwapping(settings_.keys, static_cast<std::size_t>(r.action), key);
    Changed();
}

// The counterpart for pad buttons; while a keyboard row waits, a pad button only ends the wait.
void SettingsScreen::Bind(GamepadButton button) {
    const Row r = RowAt(selected_);
    waiting_ = false;
    if (r.kind != RowKind::Pad) return;
    BindSwapping(settings_.pad, static_cast<std::size_t>(r.action), button);
    Changed();
}

// Handles a key press while the screen is open, and also the pad's navigation buttons, which
// HandleEvent passes on as scancodes. It reports every key as used, so none reaches the game
// behind.
bool SettingsScreen::Key(SDL_Scancode scancode) {
    if (waiting_) {
        // Escape cancels the wait and therefore cannot be bound from this screen.
        if (scancode == SDL_SCANCODE_ESCAPE) {
            waiting_ = false;
        } else {
            Bind(KeyFromScancode(scancode));
        }
        return true;
    }
    switch (scancode) {
        case SDL_SCANCODE_UP:
            // The selection stops at the first and last row instead of wrapping.
            selected_ = std::max(0, selected_ - 1);
            break;
        case SDL_SCANCODE_DOWN:
            selected_ = std::min(rowCount() - 1, selected_ + 1);
            break;
        case SDL_SCANCODE_LEFT:
            Step(selected_, -1);
            break;
        case SDL_SCANCODE_RIGHT:
            Step(selected_, 1);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE:
            Press(selected_);
            break;
        case SDL_SCANCODE_ESCAPE:
            Close();
            break;
        default:
            break;
    }
    return true;
}

// Returns true when the screen has used the event and the caller should not pass it on. F1 is
// checked before all else, so it opens the closed screen, and closes it even during a wait for a
// key. While open, the screen swallows the input listed below even where it does nothing with it.
bool SettingsScreen::HandleEvent(const SDL_Event& e, engine::ImmediateGui& gui) {
    // Without the repeat test, holding F1 would flick the screen open and shut.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F1 && e.key.repeat == 0) {
        open_ ? Close() : Open();
        return true;
    }
    if (!open_) return false;
    // The window's own keys (fullscreen, screenshot) work over the screen too.
    if (e.type == SDL_KEYDOWN &&
        (e.key.keysym.scancode == SDL_SCANCODE_F11 || e.key.keysym.scancode == SDL_SCANCODE_F12))
        return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            // A held key repeating must not bind itself to the row it just pressed.
            if (waiting_ && e.key.repeat != 0) return true;
            return Key(e.key.keysym.scancode);
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEWHEEL:
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down) waiting_ = false;  // a click elsewhere gives up the wait
                // Only queued here; the click takes effect when Draw asks its buttons whether they
                // were pressed.
                gui.QueueEvent(
                    {down ? engine::GuiPointerEvent::Type::Down : engine::GuiPointerEvent::Type::Up,
                     -1,
                     {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}});
            }
            return true;
        case SDL_MOUSEMOTION:
            gui.QueueEvent({engine::GuiPointerEvent::Type::Move,
                            -1,
                            {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}});
            return true;
        case SDL_CONTROLLERBUTTONDOWN: {
            GamepadButton b;
            // A button without a mapping is swallowed here, before `b` is read.
            if (!PadButtonFromSdl(e.cbutton.button, b)) return true;
            if (waiting_) {
                // Start and Back cancel the wait as Escape does, so a pad alone can get out of it;
                // neither can be bound here.
                if (b == GamepadButton::Start || b == GamepadButton::Back) {
                    waiting_ = false;
                } else {
                    Bind(b);
                }
                return true;
            }
            // No wait is running at this point, so Key takes these scancodes as navigation and
            // cannot bind them.
            switch (b) {
                case GamepadButton::DPadUp:
                    return Key(SDL_SCANCODE_UP);
                case GamepadButton::DPadDown:
                    return Key(SDL_SCANCODE_DOWN);
                case GamepadButton::DPadLeft:
                    return Key(SDL_SCANCODE_LEFT);
                case GamepadButton::DPadRight:
                    return Key(SDL_SCANCODE_RIGHT);
                case GamepadButton::South:
                    return Key(SDL_SCANCODE_RETURN);
                case GamepadButton::East:
                case GamepadButton::Start:
                case GamepadButton::Back:
                    return Key(SDL_SCANCODE_ESCAPE);
                default:
                    return true;
            }
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        // Events of other types stay with the caller even while the screen is open.
        default:
            return false;
    }
}

// Lays out the rows and handles clicks in the same pass, since each Button call both draws and
// reports a press. It can therefore change the settings, the page or the selection while drawing.
void SettingsScreen::Draw(engine::ImmediateGui& gui, engine::Vector2 window) {
    if (!open_) return;
    const float w = std::min(window.x * 0.9f, 760.0f);
    // Rows are sized for the keys page whichever page is showing, so they keep their height when
    // the page changes. The extra 1.5 rows are the title line above and half a row of margin
    // below.
    const float rows = static_cast<float>(kKeyActionCount + 3) + 1.5f;  // the longest page
    const float rowHeight = std::clamp(window.y * 0.9f / rows, 14.0f, 40.0f);
    const float h = rowHeight * (static_cast<float>(rowCount()) + 1.5f);
    const float x = (window.x - w) / 2;
    const float y = (window.y - h) / 2;
    engine::GUI::color = engine::Color::white();
    gui.Box(Rect(x, y, w, h), "");  // twice: the game behind only shows faintly
    gui.Box(Rect(x, y, w, h), waiting_ ? "Settings: press a key or a pad button (Escape cancels)"
                                       : "Settings (F1 closes)");
    const float labelWidth = w * 0.45f;
    const float controlX = x + labelWidth + rowHeight * 0.5f;
    // Leaves half a row free at the right edge. With w = 760 and rows of 40, the label takes 342,
    // the control starts at 362 and is 378 wide, ending at 740.
    const float controlWidth = w - labelWidth - rowHeight;
    // At most a quarter of the control each, so the value between the arrows keeps at least half.
    const float arrow = std::min(rowHeight * 1.2f, controlWidth / 4);
    std::string value;
    // rowCount() has to be read on every pass: an arrow on the page row switches the page in
    // mid-loop, and the remaining rows are then those of the new page. The box keeps the old
    // page's height until the next Draw.
    for (int i = 0; i < rowCount(); ++i) {
        const Row r = RowAt(i);
        const float rowY = y + rowHeight * (static_cast<float>(i) + 1.0f);
        const Rect control(controlX, rowY + 2, controlWidth, rowHeight - 4);
        engine::GUI::color = i == selected_ ? kSelectedTint : engine::Color::white();
        if (i == selected_) gui.Box(Rect(x + 4, rowY, w - 8, rowHeight), "");
        gui.Label(Rect(x + rowHeight * 0.5f, rowY + rowHeight * 0.25f, labelWidth, rowHeight),
                  r.label);
        auto arrows = [&](const std::string& shown) {
            if (gui.Button(Rect(control.x, control.y, arrow, control.height), "<")) {
                // Selected before stepping, so that a page change can still move the selection to
                // row 0.
                selected_ = i;
                Step(i, -1);
            }
            gui.Label(Rect(control.x + arrow, control.y + rowHeight * 0.2f,
                           control.width - 2 * arrow, control.height),
                      shown);
            if (gui.Button(Rect(control.xMax() - arrow, control.y, arrow, control.height), ">")) {
                selected_ = i;
                Step(i, 1);
            }
        };
        switch (r.kind) {
            case RowKind::Page:
                arrows(kPageNames[static_cast<int>(page_)]);
                break;
            case RowKind::Number:
                // Shares show as whole percentages, 0.85 as 85 %. Other numbers get one decimal
                // when their step is below 1, and none otherwise.
                value = r.percent ? engine::FormatFixed(*r.number * 100, 0) + " %"
                                  : engine::FormatFixed(*r.number, r.step < 1 ? 1 : 0);
                arrows(value);
                break;
            case RowKind::Flag:
                if (gui.Button(control, *r.flag ? "On" : "Off")) Press(i);
                break;
            case RowKind::Key:
            case RowKind::Pad: {
                // Only the selected row shows the dots, as it is the one Bind will fill.
                const bool asking = waiting_ && i == selected_;
                const std::string_view name =
                    r.kind == RowKind::Key
                        ? engine::KeyName(settings_.keys.at(static_cast<std::size_t>(r.action)))
                        : engine::GamepadButtonName(
                              settings_.pad.at(static_cast<std::size_t>(r.action)));
                if (gui.Button(control, asking ? std::string_view("...") : name)) Press(i);
                break;
            }
            case RowKind::ResetKeys:
                if (gui.Button(control, "Reset keys")) Press(i);
                break;
            case RowKind::ResetPad:
                if (gui.Button(control, "Reset gamepad")) Press(i);
                break;
            case RowKind::Close:
                if (gui.Button(control, "Close")) Press(i);
                break;
        }
    }
    // The colour is shared by all GUI drawing, so the last row's tint must not carry over to
    // whatever is drawn next.
    engine::GUI::color = engine::Color::white();
}

}  // namespace app
