#pragma once
// Members of the firearm family beyond the common pattern: the rocket launcher `RPG` and the
// pump-action `shotgun`.

#include "game/player/firearms.h"

namespace game {

// Fires a rocket template instead of rays; the loaded rocket model shows while the tube holds one.
class RPG : public Firearm {
  public:
    Sound reloadSound;
    Clip reloadAnim;
    engine::Ref<engine::GameObject> rocket;  // the loaded rocket model
    engine::Prefab projectile;
    engine::Ref<engine::GameObject> projectilePos;
    int ammoToReload = 1;  // kept for scene data; the refill follows the clip size

    void fire() override;
    void reload() override;
    engine::Routine setreload(float length);

  protected:
    void ShowMagazine() override;
};

// Pellets through the ray firer, a pump after each shot, and a shell-by-shell reload.
class shotgun : public Firearm {
  public:
    Sound pumpSound, toreloadSound, reloadonceSound, reloadlastSound;
    Clip pumpAnim, toreloadAnim, reloadonceAnim, reloadlastAnim;
    engine::Ref<engine::GameObject> handshell;  // the shell in the hand while loading

    void fire() override;
    void reload() override;
    engine::Routine pump();

  protected:
    bool AimTogglesZoom() const override { return false; }

  private:
    engine::Routine ReloadShellByShell();
};

}  // namespace game
