#include "game/scenes/scene_kit.h"

#include "engine/physics/colliders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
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

Button& BuildButton(Engine& e, GameObject& parent, const std::string& name, const std::string& label,
                    Vector2 anchor, Vector2 position, std::function<void()> onClick, Vector2 size) {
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

GameObject& BuildStaticBox(Engine& e, const std::string& name, const LayoutBox& box, Color color) {
    auto& go = CreatePrimitive(e, PrimitiveType::Cube, name);
    go.transform().SetPosition(box.center);
    go.transform().SetLocalScale(box.size);
    go.AddComponent<BoxCollider>();
    if (auto renderer = go.GetComponent<MeshRenderer>()) renderer->material().color = color;
    return go;
}

}  // namespace game
