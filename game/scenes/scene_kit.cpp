/*
 * Creates the menu, game and ad managers with their loading cover, and supplies the small builders
 * from which interface and scene objects are put together. The interface builders share one order:
 * create the object, add and place its RectTransform, then add graphics and controls, with a
 * control's child parts built before the control is pointed at them. Builders return references to
 * what they created, so callers can go on adjusting it. The one piece of state consulted across
 * calls is the current MenuManager instance, which decides whether a loading cover is built and
 * which manager the caller receives.
 */
#include "game/scenes/scene_kit.h"

#include "engine/physics/colliders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/carousel.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/scenes/ambience.h"
#include "game/scenes/screen_layout.h"
#include "game/services/ad_manager.h"

namespace game {

using namespace engine;

namespace {

// The loading cover's panels, bars and percent texts by Loading_Index, and its two
// cross-promotion buttons, which report themselves to Market_Icon.
void BuildLoadingScreen(Engine& e, GameObject& canvas, MenuManager& manager) {
    // The layout decides how many loading panels exist; without it the cover is a single dark
    // panel whose LoadingScript gets no panels, bars or texts from here.
    std::optional<ScreenLayout> layout = LoadUiLayout("loading.json");
    if (!layout) {
        // Still a cover, so that switches and loads look the same without the file.
        auto& plain = BuildPanel(e, canvas, "LoadingScreen", Color(0.05f, 0.06f, 0.08f, 1));
        manager.LoadingScreen = plain.AddComponent<LoadingScript>();
        // Hidden only after the script is attached and handed to the manager, which can then show
        // it when needed.
        plain.SetActive(false);
        return;
    }
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    Ref<GameObject> screen = built.Object("LoadingScreen");
    if (!screen) return;
    auto& loading = screen->AddComponent<LoadingScript>();
    // Panels are numbered from 0 without gaps, because the first missing number ends the loop:
    // with panels 0, 1 and 3 in the layout, only 0 and 1 are used. The three lists grow together,
    // so one index picks a panel together with its bar and percent text. Only the panel's name is
    // tested, so every panel in the layout needs a matching bar and text.
    for (int i = 0; built.Has("LoadingPanel" + std::to_string(i)); ++i) {
        const std::string n = std::to_string(i);
        loading.LoadingPanels.push_back(built.Object("LoadingPanel" + n));
        loading.slider.push_back(built.Get<Image>("LoadingBar" + n));
        loading.ProgressText.push_back(built.Get<Text>("LoadingPercent" + n));
    }
    // The click handlers outlive this function, so they capture Refs by value instead of the local
    // reference, and test the script's Ref before calling it.
    Ref<LoadingScript> ref(loading);
    for (const char* name : {"CrossPromoOne", "CrossPromoTwo"}) {
        Ref<GameObject> button = built.Object(name);
        built.OnClick(name, [ref, button] {
            if (ref) ref->Market_Icon(button);
        });
    }
    // Must follow the OnClick calls above, or the two promotion buttons would still count as
    // unwired.
    built.CheckAllButtonsWired();
    // The cross-promotion buttons wait for the advertising release date.
    AddMarketingIcons(*screen);
    manager.LoadingScreen = loading;
}

}  // namespace

MenuManager& BuildPersistentManagers(Engine& e) {
    // Read before the new MenuManager is added, so it can only refer to an earlier one.
    Ref<MenuManager> surviving = MenuManager::Instance();
    auto& menus = e.CreateGameObject("MenuManager");
    auto& manager = menus.AddComponent<MenuManager>();
    manager.SwitchMenuDelay = 1.0f;
    // The canvas is a child of the manager's object, so the cover shares that object's lifetime.
    auto& loadingCanvas = e.CreateGameObject("LoadingCanvas", &menus.transform());
    loadingCanvas.AddComponent<RectTransform>().Stretch();
    // A high order draws the cover over canvases with a lower one; a canvas meant to be hidden
    // during loading must stay below 100.
    loadingCanvas.AddComponent<Canvas>().sortingOrder = 100;
    // A later copy removes itself when it wakes: its cover need not be built.
    if (!surviving) BuildLoadingScreen(e, loadingCanvas, manager);

    e.CreateGameObject("GameManager").AddComponent<GameManager>();

    auto& ads = e.CreateGameObject("AdManager").AddComponent<AdManager>();
    ads.Day = 1;
    ads.Month = 1;
    ads.Year = 2020;
    // With an earlier manager present, the one just made is about to remove itself, so callers
    // must get the survivor for their wiring to last.
    return surviving ? *surviving : manager;
}

GameObject& BuildCanvas(Engine& e, const std::string& name, int sortingOrder) {
    auto& go = e.CreateGameObject(name);
    go.AddComponent<RectTransform>().Stretch();
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return go;
}

GameObject& BuildPanel(Engine& e, GameObject& parent, const std::string& name, Color background) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Stretch();
    // With zero alpha no Image is added: the panel is then purely a layout rectangle, with no
    // graphic to draw or to catch the pointer.
    if (background.a > 0) {
        auto& image = go.AddComponent<Image>();
        image.color = background;
    }
    return go;
}

Text& BuildText(Engine& e, GameObject& parent, const std::string& name, const std::string& value,
                Vector2 anchor, Vector2 position, Vector2 size, int fontSize) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    auto& text = go.AddComponent<Text>();
    text.text = value;
    text.fontSize = fontSize;
    text.alignment = TextAnchor::MiddleCenter;
    // Text ignores the pointer, so a label lying over a button leaves the hit to the button's
    // background.
    text.raycastTarget = false;
    return text;
}

Button& BuildButton(Engine& e, GameObject& parent, const std::string& name,
                    const std::string& label, Vector2 anchor, Vector2 position,
                    std::function<void()> onClick, Vector2 size, const ButtonStyle& style) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    // The cast gives both branches the common type Graphic, since RawImage and Image references
    // cannot otherwise meet in one conditional. A picture button gets only its RawImage here; no
    // texture is assigned.
    Graphic& background = style.picture ? static_cast<Graphic&>(go.AddComponent<RawImage>())
                                        : go.AddComponent<Image>();
    background.color = style.background;
    auto& button = go.AddComponent<Button>();
    // The state colours below act on this graphic, not on the label. Values above 1 lighten it,
    // values below 1 darken it, and the disabled state also lowers the alpha.
    button.targetGraphic = background;
    button.colors.highlightedColor = Color(1.45f, 1.45f, 1.45f, 1);
    button.colors.pressedColor = Color(0.7f, 0.7f, 0.7f, 1);
    button.colors.selectedColor = Color(1.3f, 1.25f, 1.1f, 1);
    button.colors.disabledColor = Color(0.6f, 0.6f, 0.6f, 0.6f);
    // An empty function adds no listener, so a caller may pass none and wire the button later
    // through the returned reference.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    // The label is centred and given the button's full size, so its text is laid out within the
    // same rectangle.
    auto& text =
        BuildText(e, go, name + "Label", label, {0.5f, 0.5f}, {0, 0}, size, style.fontSize);
    text.color = style.label;
    return button;
}

Slider& BuildSlider(Engine& e, GameObject& parent, const std::string& name, Vector2 anchor,
                    Vector2 position, Vector2 size, float minValue, float maxValue, float value) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    go.AddComponent<Image>().color = Color(0.1f, 0.12f, 0.16f, 0.92f);

    auto& fillArea = e.CreateGameObject(name + "FillArea", &go.transform());
    fillArea.AddComponent<RectTransform>().Stretch();
    auto& fill = e.CreateGameObject(name + "Fill", &fillArea.transform());
    auto& fillRect = fill.AddComponent<RectTransform>();
    fillRect.Stretch();
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.color = Color(0.35f, 0.6f, 0.85f, 1);
    // The fill is display only; pointer hits pass through to the track behind it.
    fillImage.raycastTarget = false;

    // The handle's parent is the track the pointer moves along; the handle overhangs it a little.
    auto& slideArea = e.CreateGameObject(name + "HandleArea", &go.transform());
    slideArea.AddComponent<RectTransform>().Stretch();
    auto& handle = e.CreateGameObject(name + "Handle", &slideArea.transform());
    auto& handleRect = handle.AddComponent<RectTransform>();
    handleRect.Stretch();
    // On a stretched rectangle sizeDelta is added to the parent's size, so for a track 20 high the
    // handle is 20 + 8 = 28 high, 4 beyond each edge.
    handleRect.sizeDelta = {size.y, size.y * 0.4f};
    auto& handleImage = handle.AddComponent<Image>();
    handleImage.color = Color::white();

    auto& slider = go.AddComponent<Slider>();
    slider.targetGraphic = handleImage;
    slider.fillRect = fillRect;
    slider.handleRect = handleRect;
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    // Set after the limits, so the value is judged against the final range, and without notifying,
    // so building a screen does not look like a player's change.
    slider.SetValueWithoutNotify(value);
    return slider;
}

Scrollbar& BuildScrollbar(Engine& e, GameObject& parent, const std::string& name, Vector2 anchor,
                          Vector2 position, Vector2 size, float value) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    go.AddComponent<Image>().color = Color(0.1f, 0.12f, 0.16f, 0.92f);
    auto& slideArea = e.CreateGameObject(name + "SlidingArea", &go.transform());
    slideArea.AddComponent<RectTransform>().Stretch();
    auto& handle = e.CreateGameObject(name + "Handle", &slideArea.transform());
    auto& handleRect = handle.AddComponent<RectTransform>();
    handleRect.Stretch();
    auto& handleImage = handle.AddComponent<Image>();
    handleImage.color = Color(0.35f, 0.6f, 0.85f, 1);

    auto& bar = go.AddComponent<Scrollbar>();
    bar.targetGraphic = handleImage;
    bar.handleRect = handleRect;
    bar.colors.highlightedColor = Color(1.3f, 1.3f, 1.3f, 1);
    bar.colors.selectedColor = Color(1.3f, 1.25f, 1.1f, 1);
    // The handle covers 0.15 of the track: 60 units on a track 400 long.
    bar.SetSize(0.15f);
    bar.SetValueWithoutNotify(value);
    return bar;
}

GameObject& BuildCarousel(Engine& e, GameObject& parent, const std::string& name, Vector2 anchor,
                          Vector2 position, Vector2 size, bool vertical, float cellWidth) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    // Both directions are handled through the common base, so the settings below apply to either;
    // cellWidth is the entry spacing setting for a vertical list too. Entries are left to the
    // caller.
    CarouselScrollView& view =
        vertical ? static_cast<CarouselScrollView&>(go.AddComponent<CarouselScrollViewVertical>())
                 : go.AddComponent<CarouselScrollViewHorizontal>();
    view.cellWidth = cellWidth;
    view.inputMode = CarouselInputMode::UI;
    // Entries slide out of sight at its edges instead of over the buttons beside it.
    go.AddComponent<RectMask2D>();
    return go;
}

GameObject& BuildFireball(Engine& e, const std::string& name) {
    auto& root = e.CreateGameObject(name);
    auto& particles = root.AddComponent<ParticleSystem>();
    // These settings come before Emit because particles take their lifetime, speed and colour when
    // they are emitted. At speed 6 for 0.8 seconds a particle travels about 4.8 units.
    particles.main.startLifetime = 0.8f;
    particles.main.startSpeed = 6;
    particles.main.startColor = Color(1, 0.6f, 0.2f);
    particles.main.loop = false;
    // Continuous emission is off, so the fireball is the single burst of 40 particles below.
    particles.emission.enabled = false;
    particles.Emit(40);
    // The light has no fade or time limit set here, so how long it shines depends on how long the
    // caller keeps the object.
    auto& light = root.AddComponent<Light>();
    light.type = LightType::Point;
    light.color = Color(1, 0.7f, 0.3f);
    light.intensity = 4;
    light.range = 8;
    return root;
}

GameObject& AddPiece(Engine& e, PrimitiveType type, const std::string& name, GameObject& parent,
                     Vector3 local, Vector3 scale, Color color, Vector3 euler, PieceShadow shadow) {
    auto& go = CreatePrimitive(e, type, name);
    // Passing false drops the world pose, so the position, rotation and scale set next are all
    // relative to the parent. A piece therefore also inherits the parent's scale.
    go.transform().SetParent(&parent.transform(), false);
    go.transform().SetLocalPosition(local);
    // A zero angle leaves the primitive's own rotation untouched.
    if (euler != Vector3()) go.transform().SetLocalRotation(Quaternion::Euler(euler));
    go.transform().SetLocalScale(scale);
    if (auto renderer = go.GetComponent<MeshRenderer>()) {
        renderer->material().color = color;
        if (shadow == PieceShadow::None) renderer->castShadows = false;
    }
    return go;
}

GameObject& BuildStaticBox(Engine& e, const std::string& name, const StaticBox& box, Color color) {
    auto& go = CreatePrimitive(e, PrimitiveType::Cube, name);
    go.transform().SetPosition(box.center);
    // The cube primitive has unit sides, so the scale is the box's size: a size of (4, 3, 0.2)
    // gives a wall 4 wide, 3 high and 0.2 thick. The collider on the same object scales with it,
    // and with no rigid body added it stays a static one.
    go.transform().SetLocalScale(box.size);
    go.AddComponent<BoxCollider>();
    if (auto renderer = go.GetComponent<MeshRenderer>()) renderer->material().color = color;
    return go;
}

}  // namespace game
