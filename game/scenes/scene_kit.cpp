#include "game/scenes/scene_kit.h"

#include "engine/physics/colliders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/services/ad_manager.h"

namespace game {

using namespace engine;

void BuildPersistentManagers(Engine& e) {
    auto& menus = e.CreateGameObject("MenuManager");
    auto& manager = menus.AddComponent<MenuManager>();
    manager.SwitchMenuDelay = 1.0f;
    auto& loadingCanvas = e.CreateGameObject("LoadingCanvas", &menus.transform());
    loadingCanvas.AddComponent<RectTransform>().Stretch();
    loadingCanvas.AddComponent<Canvas>().sortingOrder = 100;
    auto& loading = BuildPanel(e, loadingCanvas, "LoadingScreen", Color(0.05f, 0.06f, 0.08f, 1));
    BuildText(e, loading, "LoadingText", "Loading...", {0.5f, 0.5f}, {0, 0}, {600, 80}, 40);
    manager.LoadingScreen = loading.AddComponent<LoadingScript>();
    loading.SetActive(false);

    e.CreateGameObject("GameManager").AddComponent<GameManager>();

    auto& ads = e.CreateGameObject("AdManager").AddComponent<AdManager>();
    ads.Day = 1;
    ads.Month = 1;
    ads.Year = 2020;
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
    text.raycastTarget = false;
    return text;
}

Button& BuildButton(Engine& e, GameObject& parent, const std::string& name,
                    const std::string& label, Vector2 anchor, Vector2 position,
                    std::function<void()> onClick, Vector2 size) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor(anchor, position, size);
    auto& background = go.AddComponent<Image>();
    background.color = Color(0.16f, 0.2f, 0.26f, 0.92f);
    auto& button = go.AddComponent<Button>();
    button.targetGraphic = background;
    button.onClick.AddListener(std::move(onClick));
    auto& text = BuildText(e, go, name + "Label", label, {0.5f, 0.5f}, {0, 0}, size, 26);
    text.color = Color::white();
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
    fillImage.raycastTarget = false;

    // The handle's parent is the track the pointer moves along; the handle overhangs it a little.
    auto& slideArea = e.CreateGameObject(name + "HandleArea", &go.transform());
    slideArea.AddComponent<RectTransform>().Stretch();
    auto& handle = e.CreateGameObject(name + "Handle", &slideArea.transform());
    auto& handleRect = handle.AddComponent<RectTransform>();
    handleRect.Stretch();
    handleRect.sizeDelta = {size.y, size.y * 0.4f};
    auto& handleImage = handle.AddComponent<Image>();
    handleImage.color = Color::white();

    auto& slider = go.AddComponent<Slider>();
    slider.targetGraphic = handleImage;
    slider.fillRect = fillRect;
    slider.handleRect = handleRect;
    slider.minValue = minValue;
    slider.maxValue = maxValue;
    slider.SetValueWithoutNotify(value);
    return slider;
}

GameObject& BuildFireball(Engine& e, const std::string& name) {
    auto& root = e.CreateGameObject(name);
    auto& particles = root.AddComponent<ParticleSystem>();
    particles.main.startLifetime = 0.8f;
    particles.main.startSpeed = 6;
    particles.main.startColor = Color(1, 0.6f, 0.2f);
    particles.main.loop = false;
    particles.emission.enabled = false;
    particles.Emit(40);
    auto& light = root.AddComponent<Light>();
    light.type = LightType::Point;
    light.color = Color(1, 0.7f, 0.3f);
    light.intensity = 4;
    light.range = 8;
    return root;
}

GameObject& BuildStaticBox(Engine& e, const std::string& name, const LayoutBox& box, Color color) {
    auto& go = CreatePrimitive(e, PrimitiveType::Cube, name);
    go.transform().SetPosition(box.center);
    go.transform().SetLocalScale(box.size);
    go.AddComponent<BoxCollider>();
    if (auto renderer = go.GetComponent<MeshRenderer>()) renderer->material().color = color;
    return go;
}

}  // namespace game
