#include "app/autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/damage_receivers.h"
#include "game/enemies/wandering_enemies.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/weapon_inventory.h"
#include "game/scenes/player_rig.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Mathf;
using engine::Vector3;

// Where the eye sits above the feet of a standing player.
constexpr float kEyeHeight = 1.75f;
// What one unit of the look axes turns the unzoomed view by per second (game/player/look.cpp).
// The aim loop closes on what it sees each frame, so another sensitivity only changes its pace.
constexpr float kYawDegreesPerUnit = 43.2f;
constexpr float kPitchDegreesPerUnit = 75.0f;
// The view turns slower while walking than while aiming.
constexpr float kWalkTurnShare = 0.5f;
// Turns smaller than this in a frame say too little about the look's sensitivity to learn from.
constexpr float kLearnTurnDegrees = 0.2f;
constexpr float kLearnShare = 0.5f;  // how much of a new reading of the sensitivity is taken
constexpr float kGainFloor = 0.05f;  // readings outside these shares of the nominal are noise
constexpr float kGainCeiling = 5.0f;

// The view counts as zoomed once its field of view is this far below the widest one seen.
constexpr float kZoomedFovDrop = 3;
constexpr double kAimToggleInterval = 1.0;  // between presses of "Aim", for the view to follow
constexpr int kIneffectiveAimPresses = 2;   // presses that change nothing: this gun does not zoom
constexpr double kZoomRestSeconds = 10;     // before trying again
constexpr double kUnzoomAfter = 1.5;        // seconds without a target before zooming out

// The same layers the player's shots see.
constexpr int kSightMask = engine::kDefaultRaycastLayers & ~(1 << game::kLayerPlayer);
// Triggers on the way are looked through, up to this many.
constexpr int kTriggersSeenThrough = 4;

constexpr float kCornerReached = 0.6f;      // metres from a path corner that count as there
constexpr double kReplanSeconds = 0.75;     // paths are planned again this often
constexpr double kMinReplanSeconds = 0.25;  // but not more often, even without a path
constexpr float kGoalMoveReplan = 1.0f;     // or when the goal has moved this far
constexpr float kWanderNear = 6;            // wandering goals lie this far off ...
constexpr float kWanderFar = 14;            // ... up to this far
constexpr float kWanderSnap = 4;            // and this close to the mesh
constexpr double kWanderGiveUp = 10;        // a goal not reached by then is given up

constexpr double kStuckWindow = 1.0;    // seconds over which progress is measured
constexpr float kStuckDistance = 0.4f;  // walking less than this in the window is being stuck
constexpr double kUnstickSeconds = 0.6;

constexpr float kTargetStickiness = 0.7f;  // the current target counts as this much nearer
// A creeper counts for no quota, but one this close is running at the player to strike.
constexpr float kCreeperThreatDistance = 10;
// Pickups (ammunition, grenades, guns) this close are fetched while no enemy is in sight.
constexpr float kPickupReach = 20;
// Seconds without an enemy in sight after which the clip is topped up.
constexpr double kQuietBeforeReload = 1.0;
constexpr double kScreenSettle = 1.0;  // a screen is up this long before it is clicked
constexpr double kClickRetry = 2.0;
constexpr double kCycleInterval = 1.5;

float YawOf(Vector3 d) {
    return std::atan2(d.x, d.z) * Mathf::Rad2Deg;
}

float PitchOf(Vector3 d) {
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Mathf::Rad2Deg;
}

float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The first solid collider along the ray, looking through triggers.
bool FirstSolidHit(Vector3 origin, Vector3 direction, float maxDistance, engine::RaycastHit& hit) {
    const Vector3 step = direction.normalized();
    for (int i = 0; i <= kTriggersSeenThrough; ++i) {
        if (!engine::Physics::Raycast(origin, step, hit, maxDistance, kSightMask)) return false;
        if (!hit.collider || !hit.collider->isTrigger) return true;
        constexpr float kPastTrigger = 0.05f;
        origin = hit.point + step * kPastTrigger;
        maxDistance -= hit.distance + kPastTrigger;
        if (maxDistance <= 0) return false;
    }
    return false;
}

// Where a player aims: the centre of the enemy's solid collider nearest chest height (the
// torso of a soldier, the body of a dummy, the turret of a robot), or the chest itself.
constexpr float kChestHeight = 1.2f;

void NearestToChest(const GameObject& object, float chestY, std::optional<Vector3>& best) {
    for (const auto& component : object.components()) {
        const auto* collider = dynamic_cast<const engine::Collider*>(component.get());
        if (collider == nullptr || !collider->enabled() || collider->isTrigger) continue;
        const Vector3 centre = collider->transform().TransformPoint(collider->center);
        if (!best || std::fabs(centre.y - chestY) < std::fabs(best->y - chestY)) best = centre;
    }
    for (const engine::Transform* child : object.transform().children()) {
        if (child->gameObject().activeSelf()) NearestToChest(child->gameObject(), chestY, best);
    }
}

Vector3 AimPointOf(const GameObject& enemy) {
    const Vector3 chest = enemy.transform().position() + Vector3::up() * kChestHeight;
    std::optional<Vector3> best;
    NearestToChest(enemy, chest.y, best);
    return best.value_or(chest);
}

bool InSight(Vector3 eye, Vector3 point, const GameObject& enemy) {
    const Vector3 d = point - eye;
    constexpr float kBeyondPoint = 1.0f;
    engine::RaycastHit hit;
    if (!FirstSolidHit(eye, d, d.magnitude() + kBeyondPoint, hit)) return true;
    return hit.transform && hit.transform->IsChildOf(enemy.transform());
}

}  // namespace

std::optional<AmmoReading> ParseAmmoText(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    AmmoReading reading;
    auto clip = std::from_chars(begin, end, reading.clip);
    if (clip.ec != std::errc() || clip.ptr == end || *clip.ptr != '/') return std::nullopt;
    auto reserve = std::from_chars(clip.ptr + 1, end, reading.reserve);
    if (reserve.ec != std::errc() || reserve.ptr != end) return std::nullopt;
    return reading;
}

Autoplay::Autoplay(engine::Engine& engine, AutoplaySettings settings)
    : engine_(engine), settings_(settings), random_(settings.seed), yawGain_(kYawDegreesPerUnit) {
    constexpr std::size_t kTypicalEnemies = 64;
    constexpr std::size_t kTypicalPickups = 16;
    enemies_.reserve(kTypicalEnemies);
    survey_.enemies.reserve(kTypicalEnemies);
    survey_.pickups.reserve(kTypicalPickups);
    engine_.input().AddSource(this);
}

Autoplay::~Autoplay() {
    engine_.input().RemoveSource(this);
}

float Autoplay::Uniform(float low, float high) {
    constexpr double kUnit = 1.0 / 9007199254740992.0;  // 2^-53: 53 random bits to [0, 1)
    return low + (high - low) * static_cast<float>(static_cast<double>(random_() >> 11) * kUnit);
}

float Autoplay::LookAxis(float errorDegrees, float degreesPerUnit, float maxRate) const {
    // Closing the whole error within one frame is the most a frame may do.
    const float rate = errorDegrees / std::max(settings_.aimTime, frameSeconds_);
    return Mathf::Clamp(rate, -maxRate, maxRate) / degreesPerUnit;
}

void Autoplay::Step(float frameSeconds) {
    next_ = {};
    if (frameSeconds > 0) frameSeconds_ = frameSeconds;
    clock_ += frameSeconds_;
    if (finished()) return;
    Survey();
    if (HandleScreens()) return;

    if (!hud_) hud_ = engine_.FindObjectOfType<game::HudMenuController>();
    engine::Ref<engine::Camera> camera = engine::Camera::main();
    if (!camera || !hud_ || !hud_->gameObject().activeInHierarchy()) return;  // not in play

    const Vector3 eye = camera->transform().position();
    const Vector3 forward = camera->transform().forward();
    const Vector3 feet = eye - Vector3::up() * kEyeHeight;
    const float viewYaw = YawOf(forward);
    if (camera.get() != camera_.get()) {  // a new level: its view starts unzoomed
        camera_ = camera;
        normalFov_ = camera->fieldOfView;
        yawGain_ = kYawDegreesPerUnit;
        lastYaw_.reset();
    }
    LearnLookGain(viewYaw);

    SeeEnemies(eye);
    const Enemy* target = ChooseTarget();
    if (target != nullptr) lastTargetTime_ = clock_;
    Zoom(camera->fieldOfView, clock_ - lastTargetTime_ < kUnzoomAfter);
    bool walking = false;
    if (target != nullptr) {
        AimAt(forward, target->aimPoint - eye);
        next_.fire = CrosshairOnEnemy(eye, forward);
        if (target->distance > settings_.engageDistance) {
            walking = WalkTowards(feet, target->root->transform().position(), viewYaw).has_value();
        }
    } else {
        const Enemy* nearest = nullptr;
        for (const Enemy& e : enemies_) {
            if (e.counts && (nearest == nullptr || e.distance < nearest->distance)) nearest = &e;
        }
        if (nearest == nullptr && (!wanderGoal_ || clock_ - wanderSince_ > kWanderGiveUp)) {
            PickWanderGoal(feet);
        }
        std::optional<float> moveYaw;
        if (std::optional<Vector3> pickup = NearestPickup(feet)) {
            moveYaw = WalkTowards(feet, *pickup, viewYaw);
        } else if (nearest != nullptr) {
            moveYaw = WalkTowards(feet, nearest->root->transform().position(), viewYaw);
        } else if (wanderGoal_) {
            moveYaw = WalkTowards(feet, *wanderGoal_, viewYaw);
            if (!moveYaw) wanderGoal_.reset();  // there: the next one comes next frame
        }
        walking = moveYaw.has_value();
        LookAlong(forward, moveYaw.value_or(viewYaw));
    }
    UseAmmoText();
    WatchProgress(feet, walking);
}

void Autoplay::Feed(engine::InputFrame& frame) {
    auto axis = [&frame](const char* name, float value) {
        if (value != 0) frame.SetAxis(name, value);
    };
    auto button = [&frame](const char* name, bool held) {
        if (held) frame.HoldButton(name);
    };
    axis("Horizontal", next_.horizontal);
    axis("Vertical", next_.vertical);
    axis("Mouse X", next_.lookX);
    axis("Mouse Y", next_.lookY);
    button("Fire1", next_.fire);
    button("Reload", next_.reload);
    button("CycleWeapons", next_.cycleWeapons);
    button("Jump", next_.jump);
    button("Aim", next_.aim);
    fedLookX_ = next_.lookX;
    next_ = {};  // one decision is one frame's input
}

void Autoplay::Survey() {
    survey_.completeUp = survey_.failedUp = survey_.pauseUp = false;
    survey_.enemies.clear();
    survey_.pickups.clear();
    for (GameObject* object : engine_.allObjects()) {
        if (object == nullptr || !object->activeInHierarchy()) continue;
        const std::string& name = object->name();
        survey_.completeUp = survey_.completeUp || name == "LevelComplete";
        survey_.failedUp = survey_.failedUp || name == "LevelFailed";
        survey_.pauseUp = survey_.pauseUp || name == "PauseMenu";
        if (object->GetComponent<game::DamageManager>() || object->GetComponent<game::creeper>())
            survey_.enemies.push_back(object);
        if (object->GetComponent<game::InventoryPickup>())
            survey_.pickups.push_back(object->transform().position());
    }
}

bool Autoplay::HandleScreens() {
    engine::UiSystem& ui = engine_.System<engine::UiSystem>();
    const bool completeUp = survey_.completeUp;
    if (!completeUp) {
        completeSeen_ = false;
    } else if (!completeSeen_) {
        completeSeen_ = true;
        nextClick_ = clock_ + kScreenSettle;
        ++levelsWon_;
        engine::Log::Info("autoplay: level won (" + std::to_string(levelsWon_) + " of " +
                          std::to_string(settings_.levelsToWin) + ")");
    }
    if (completeUp) {
        if (!finished() && clock_ >= nextClick_) {
            nextClick_ = clock_ + kClickRetry;
            engine::Log::Info("autoplay: pressing Next");
            ui.ClickByName("NextButton");
        }
        return true;
    }
    if (survey_.failedUp) {
        lost_ = true;
        engine::Log::Info("autoplay: the level was lost after " + std::to_string(levelsWon_) +
                          " won");
        return true;
    }
    if (survey_.pauseUp) {
        if (pausedSince_ < 0) pausedSince_ = clock_;
        if (clock_ - pausedSince_ >= kScreenSettle) {
            pausedSince_ = clock_;
            ui.ClickByName("ResumeButton");
        }
        return true;
    }
    pausedSince_ = -1;
    return false;
}

void Autoplay::SeeEnemies(Vector3 eye) {
    enemies_.clear();
    for (GameObject* object : survey_.enemies) {
        Enemy enemy;
        enemy.root = object;
        enemy.counts = static_cast<bool>(object->GetComponent<game::DamageManager>());
        enemy.aimPoint = AimPointOf(*object);
        enemy.distance = Vector3::Distance(eye, enemy.aimPoint);
        if (!enemy.counts && enemy.distance > kCreeperThreatDistance) continue;
        enemy.visible = InSight(eye, enemy.aimPoint, *object);
        enemies_.push_back(enemy);
    }
}

std::optional<Vector3> Autoplay::NearestPickup(Vector3 feet) const {
    std::optional<Vector3> best;
    float bestDistance = kPickupReach;
    for (const Vector3& at : survey_.pickups) {
        const float distance = FlatDistance(at, feet);
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

const Autoplay::Enemy* Autoplay::ChooseTarget() {
    const Enemy* best = nullptr;
    float bestScore = 0;
    for (const Enemy& e : enemies_) {
        if (!e.visible) continue;
        const float score = e.distance * (target_.get() == e.root ? kTargetStickiness : 1.0f);
        if (best == nullptr || score < bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    target_ = best != nullptr ? engine::Ref<GameObject>(best->root) : engine::Ref<GameObject>();
    return best;
}

bool Autoplay::CrosshairOnEnemy(Vector3 eye, Vector3 forward) const {
    engine::RaycastHit hit;
    if (!FirstSolidHit(eye, forward, settings_.fireDistance, hit) || !hit.gameObject) return false;
    for (const Enemy& e : enemies_) {
        if (hit.transform && hit.transform->IsChildOf(e.root->transform())) return true;
    }
    return false;
}

void Autoplay::LearnLookGain(float viewYaw) {
    const float frame = engine_.time().deltaTime;  // the frame that applied the last look
    if (lastYaw_ && fedLookX_ != 0 && frame > 0 &&
        std::fabs(fedLookX_ * yawGain_ * frame) >= kLearnTurnDegrees) {
        const float observed = Mathf::DeltaAngle(*lastYaw_, viewYaw) / (fedLookX_ * frame);
        if (observed > kYawDegreesPerUnit * kGainFloor &&
            observed < kYawDegreesPerUnit * kGainCeiling) {
            yawGain_ += (observed - yawGain_) * kLearnShare;
        }
    }
    lastYaw_ = viewYaw;
    fedLookX_ = 0;
}

float Autoplay::pitchGain() const {
    // Recoil and hurt kicks move the pitch too, so it follows what the yaw has shown.
    return kPitchDegreesPerUnit * yawGain_ / kYawDegreesPerUnit;
}

void Autoplay::Zoom(float fieldOfView, bool wanted) {
    normalFov_ = std::max(normalFov_, fieldOfView);
    const bool zoomed = fieldOfView < normalFov_ - kZoomedFovDrop;
    if (zoomed == wanted || clock_ < nextAimPress_) return;
    if (aimPressed_) {
        // The last press changed nothing a player could see (or was refused, mid-reload).
        ineffectiveAimPresses_ = zoomed == zoomedAtPress_ ? ineffectiveAimPresses_ + 1 : 0;
        aimPressed_ = false;
    }
    if (ineffectiveAimPresses_ >= kIneffectiveAimPresses) {
        ineffectiveAimPresses_ = 0;
        nextAimPress_ = clock_ + kZoomRestSeconds;
        return;
    }
    next_.aim = true;
    aimPressed_ = true;
    zoomedAtPress_ = zoomed;
    nextAimPress_ = clock_ + kAimToggleInterval;
}

void Autoplay::AimAt(Vector3 forward, Vector3 toPoint) {
    next_.lookX = LookAxis(Mathf::DeltaAngle(YawOf(forward), YawOf(toPoint)), yawGain_,
                           settings_.maxTurnRate);
    next_.lookY = LookAxis(PitchOf(toPoint) - PitchOf(forward), pitchGain(), settings_.maxTurnRate);
}

void Autoplay::LookAlong(Vector3 forward, float yaw) {
    const float rate = settings_.maxTurnRate * kWalkTurnShare;
    next_.lookX = LookAxis(Mathf::DeltaAngle(YawOf(forward), yaw), yawGain_, rate);
    next_.lookY = LookAxis(-PitchOf(forward), pitchGain(), rate);
}

std::optional<float> Autoplay::WalkTowards(Vector3 feet, Vector3 goal, float viewYaw) {
    const double sincePlan = clock_ - planTime_;
    const bool pathUsedUp = corner_ >= path_.corners.size();
    if (FlatDistance(goal, pathGoal_) > kGoalMoveReplan || sincePlan >= kReplanSeconds ||
        (pathUsedUp && sincePlan >= kMinReplanSeconds)) {
        planTime_ = clock_;
        pathGoal_ = goal;
        corner_ = 1;  // corner 0 is where the path starts
        if (!engine::NavMesh::CalculatePath(feet, goal, engine::NavMesh::AllAreas, path_)) {
            path_.corners.clear();
        }
    }
    while (corner_ < path_.corners.size() &&
           FlatDistance(path_.corners[corner_], feet) < kCornerReached) {
        ++corner_;
    }
    if (corner_ >= path_.corners.size()) return std::nullopt;
    const float moveYaw = YawOf(path_.corners[corner_] - feet);
    // The stick is relative to the view: forward is where the camera faces.
    const float relative = Mathf::DeltaAngle(viewYaw, moveYaw) * Mathf::Deg2Rad;
    next_.vertical = std::cos(relative);
    next_.horizontal = std::sin(relative);
    return moveYaw;
}

bool Autoplay::PickWanderGoal(Vector3 feet) {
    constexpr int kTries = 4;
    for (int i = 0; i < kTries; ++i) {
        const float angle = Uniform(0, 360) * Mathf::Deg2Rad;
        const float distance = Uniform(kWanderNear, kWanderFar);
        const Vector3 candidate =
            feet + Vector3{std::sin(angle) * distance, 0, std::cos(angle) * distance};
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(candidate, hit, kWanderSnap,
                                            engine::NavMesh::AllAreas)) {
            wanderGoal_ = hit.position;
            wanderSince_ = clock_;
            return true;
        }
    }
    return false;
}

void Autoplay::WatchProgress(Vector3 feet, bool walking) {
    if (clock_ < unstickUntil_) {
        next_.jump = true;
        next_.horizontal = unstickSide_;
        next_.vertical = 0;
        return;
    }
    if (!walking) {
        progressFrom_ = feet;
        progressSince_ = clock_;
        return;
    }
    if (clock_ - progressSince_ < kStuckWindow) return;
    if (FlatDistance(feet, progressFrom_) < kStuckDistance) {
        unstickUntil_ = clock_ + kUnstickSeconds;
        unstickSide_ = Uniform(0, 1) < 0.5f ? -1.0f : 1.0f;
        planTime_ = -1e9;  // plan afresh from wherever the sidestep ends
        wanderGoal_.reset();
    }
    progressFrom_ = feet;
    progressSince_ = std::max(clock_, unstickUntil_);
}

void Autoplay::UseAmmoText() {
    if (!ammoText_ || !ammoText_->gameObject().activeInHierarchy()) {
        engine::Ref<GameObject> text = engine_.Find("AmmoText");
        ammoText_ = text ? text->GetComponent<engine::Text>() : engine::Ref<engine::Text>();
    }
    if (!ammoText_) return;
    const std::optional<AmmoReading> ammo = ParseAmmoText(ammoText_->text);
    if (!ammo) return;
    if (ammo->clip > 0) {
        // Quiet: top the clip up (a full one ignores the button).
        next_.reload = ammo->reserve > 0 && clock_ - lastTargetTime_ >= kQuietBeforeReload;
        return;
    }
    next_.fire = false;  // an empty clip only clicks
    if (ammo->reserve > 0) {
        next_.reload = true;
    } else if (clock_ >= nextCycle_) {
        next_.cycleWeapons = true;  // this one is dry: take the next
        nextCycle_ = clock_ + kCycleInterval;
    }
}

std::unique_ptr<Autoplay> StartAutoplay(engine::Engine& engine, int levels, std::uint64_t seed) {
    if (levels <= 0) return nullptr;
    AutoplaySettings settings;
    settings.levelsToWin = levels;
    settings.seed = seed;
    engine::Log::Info("autoplay: playing until " + std::to_string(levels) +
                      (levels == 1 ? " level is won" : " levels are won"));
    return std::make_unique<Autoplay>(engine, settings);
}

int AutoplayExitCode(const Autoplay* bot, std::ostream& err) {
    if (bot == nullptr || bot->goalReached()) return 0;
    err << "scrapline: autoplay won " << bot->levelsWon() << " of " << bot->levelsToWin()
        << (bot->levelsToWin() == 1 ? " level" : " levels")
        << (bot->lost() ? "; the level was lost\n" : "; the run ended first\n");
    return 1;
}

}  // namespace app
