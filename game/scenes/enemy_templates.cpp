/*
 * Describes the game's enemies, and what they leave behind, as prefabs, each wrapping a function
 * that assembles one object tree from primitive shapes. A walking enemy starts with a kinematic
 * body and a navigation agent on its root, then gets its animator and coloured parts with
 * colliders, and near the end its brain, because the brain's fields refer to the pieces made
 * before it. Dummy, robot and soldier pass hits from their parts to one DamageManager on the root,
 * while creeper and trooper hand their remains straight to their brains. Animator controllers are
 * built on first use and then shared by the enemies of that kind, so they must stay unchanged.
 */
#include "game/scenes/enemy_templates.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/enemies/damage_receivers.h"
#include "game/enemies/enemy_sight.h"
#include "game/enemies/robot_brain.h"
#include "game/enemies/robot_destroy.h"
#include "game/enemies/robot_parts.h"
#include "game/enemies/soldier_ai.h"
#include "game/enemies/wandering_enemies.h"
#include "game/player/effects.h"
#include "game/scenes/player_rig.h"
#include "game/scenes/scene_kit.h"

namespace game {

using namespace engine;

namespace {

// In seconds. Scrap pieces and the robot's ragdoll share it; the blast and the fall sound set
// shorter times of their own.
constexpr float kRemainsLifetime = 6;

// A collider that hands hits to the enemy's pool, scaled for where it was struck.
void BodyPart(GameObject& part, DamageManager& pool, float partDamage) {
    // Several parts feed the same pool, so a robot's hull at factor 1 and its head at factor 2
    // wear down one total. The collider itself is added by the caller, on the same object.
    auto& receiver = part.AddComponent<BodyPartDamage>();
    receiver.damageManager = pool;
    receiver.partDamage = partDamage;
}

// A child on its own kinematic body: its trigger's contacts reach only its own behaviours.
GameObject& Sensor(Engine& e, const std::string& name, GameObject& parent) {
    auto& sensor = e.CreateGameObject(name, &parent.transform());
    sensor.SetLayer(kLayerIgnoreRaycast);  // shots pass through it
    // Without a body of its own the trigger would count as part of the enemy's root body, and its
    // contacts would be reported there. The caller adds the trigger collider and the behaviour
    // that listens to the object returned.
    sensor.AddComponent<Rigidbody>().isKinematic = true;
    return sensor;
}

// Loose pieces that tumble where the enemy stood and clear away after a while.
Prefab ScrapRemains(const std::string& name, Color color, Vector3 pieceSize, int pieces) {
    // The settings are captured by value because the prefab outlives this call.
    return Prefab(name, [name, color, pieceSize, pieces](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject(name);
        // Pieces fill the corners of a 0.3 square in turn, each 0.3 higher than the last: piece 0
        // at (-0.15, 0.6, -0.15), piece 3 at (0.15, 1.5, 0.15). The callers' pieces are at most
        // 0.3 high, so no two start inside each other and get thrown apart.
        for (int i = 0; i < pieces; ++i) {
            auto& piece = AddPiece(
                e, PrimitiveType::Cube, "Scrap" + std::to_string(i), root,
                {0.3f * static_cast<float>(i % 2) - 0.15f, 0.6f + 0.3f * static_cast<float>(i),
                 0.3f * static_cast<float>((i / 2) % 2) - 0.15f},
                pieceSize, color);
            piece.AddComponent<BoxCollider>();
            piece.AddComponent<Rigidbody>().mass = 2;
        }
        // The pieces are children of the root, so this one timed destroy clears them together.
        e.Destroy(root, kRemainsLifetime);
        return root;
    });
}

Prefab ExplosionPrefab() {
    // Fireball and sound share one root, so the 2 second limit covers both and has to be long
    // enough for the longer of them.
    return Prefab("Explosion", [](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, "Explosion");
        auto& sound = root.AddComponent<AudioSource>();
        sound.SetClip(AudioClipBank::Shared().Clip("explosion_1"));
        sound.spatialBlend = 1;
        e.Destroy(root, 2.0f);
        return root;
    });
}

// A soldier goes down with a thud, not a blast.
Prefab FallSoundPrefab() {
    // Takes the place of the explosion in the soldier's pool, so like the explosion it must clear
    // itself away.
    return Prefab("SoldierFall", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("SoldierFall");
        auto& sound = root.AddComponent<AudioSource>();
        sound.SetClip(AudioClipBank::Shared().Clip("impact_flesh"));
        sound.spatialBlend = 1;
        e.Destroy(root, 1.0f);
        return root;
    });
}

// Transitions start from any state, and their guards set the ranking: a hit beats standing on
// patrol, which beats walking or turning. A new state needs the same IfNot guards, or it would
// compete with the ones above it.
std::shared_ptr<const AnimatorController> RobotAnimatorController() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Robot");
        c->AddBool("StandPatrol").AddBool("CanWalk").AddBool("CanTurn").AddBool("GetHit");
        c->AddState("Patrol", 1.2f);
        c->AddState("Walk", 0.8f);
        c->AddState("Turn", 1.0f);
        c->AddState("Hit", 0.5f, false);
        c->AddAnyStateTransition("Hit").If("GetHit").Duration(0.1f);
        c->AddAnyStateTransition("Patrol").If("StandPatrol").IfNot("GetHit");
        c->AddAnyStateTransition("Walk").If("CanWalk").IfNot("StandPatrol").IfNot("GetHit");
        c->AddAnyStateTransition("Turn").If("CanTurn").IfNot("StandPatrol").IfNot("GetHit");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// Walking on patrol, running at the player, standing to aim.
std::shared_ptr<const AnimatorController> SoldierAnimatorController() {
    // Shares three parameter names with the robot, but CanWalk leads to running here and CanTurn
    // to aiming. StandPatrol overrides both, and there is no state for being hit.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Soldier");
        c->AddBool("StandPatrol").AddBool("CanWalk").AddBool("CanTurn");
        c->AddState("Patrol", 1.1f);
        c->AddState("Run", 0.7f);
        c->AddState("Aim", 1.0f);
        c->AddAnyStateTransition("Patrol").If("StandPatrol").Duration(0.2f);
        c->AddAnyStateTransition("Run").If("CanWalk").IfNot("StandPatrol").Duration(0.15f);
        c->AddAnyStateTransition("Aim").If("CanTurn").IfNot("StandPatrol").Duration(0.15f);
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// Idle, walk and run by "speed", a flinch on "gethit", and the swing on "attack" whose event
// lands the blow halfway through.
std::shared_ptr<const AnimatorController> CreeperAnimatorController() {
    // Being hit outranks attacking, and attacking outranks movement. The speed bands do not
    // overlap: 0.05 gives Idle, 1 gives Walk and 2 gives Run. A speed of exactly 0.1 or 1.6
    // matches no movement transition, so the current state carries on.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Creeper");
        c->AddFloat("speed").AddBool("gethit").AddBool("attack");
        c->AddState("Idle", 1.5f);
        c->AddState("Walk", 1.0f);
        c->AddState("Run", 0.6f);
        c->AddState("Hit", 0.4f, false);
        auto swing = std::make_shared<AnimationClip>("CreeperAttack", 1.2f, WrapMode::Loop);
        // The clip loops, so while "attack" stays set the message is sent once per 1.2 second
        // swing, 0.6 seconds in. Change the clip's length and this time should move too, to keep
        // the blow at mid swing.
        swing->AddEvent(0.6f, MessageId("Attack"));
        c->AddState("Attack", swing);
        c->AddAnyStateTransition("Hit").If("gethit").Duration(0.05f);
        c->AddAnyStateTransition("Attack").If("attack").IfNot("gethit").Duration(0.1f);
        c->AddAnyStateTransition("Run")
            .When("speed", AnimatorConditionMode::Greater, 1.6f)
            .IfNot("attack")
            .IfNot("gethit");
        c->AddAnyStateTransition("Walk")
            .When("speed", AnimatorConditionMode::Greater, 0.1f)
            .When("speed", AnimatorConditionMode::Less, 1.6f)
            .IfNot("attack")
            .IfNot("gethit");
        c->AddAnyStateTransition("Idle")
            .When("speed", AnimatorConditionMode::Less, 0.1f)
            .IfNot("attack")
            .IfNot("gethit");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// The trooper's walk carries it forward (root motion); standing still carries nothing.
std::shared_ptr<const AnimatorController> TrooperAnimatorController() {
    // The same speed limit of 0.1 splits standing from walking, with a hit ranking above both;
    // there is no run and no attack.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Trooper");
        c->AddFloat("speed").AddBool("gethit");
        c->AddState("Idle", 1.5f);
        // At 1.4 units a second, one 1.1 second cycle carries the trooper about 1.5 units along
        // its own forward axis. The other two states set no velocity.
        c->AddState("Walk", 1.1f).rootVelocity = {0, 0, 1.4f};
        c->AddState("Hit", 0.4f, false);
        c->AddAnyStateTransition("Hit").If("gethit").Duration(0.05f);
        c->AddAnyStateTransition("Walk")
            .When("speed", AnimatorConditionMode::Greater, 0.1f)
            .IfNot("gethit");
        c->AddAnyStateTransition("Idle")
            .When("speed", AnimatorConditionMode::Less, 0.1f)
            .IfNot("gethit");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// The robot's hull pieces, named like the robot's so that the death pose carries over.
Prefab RobotRagdollPrefab() {
    return Prefab("RobotRagdoll", [](Engine& e) -> GameObject& {
        // Hull and turret stand at the same offsets as in RobotPrefab, so the wreck appears in the
        // shape of the robot it replaces. Move a piece there and it has to move here as well.
        auto& root = e.CreateGameObject("RobotRagdoll");
        Color steel(0.3f, 0.3f, 0.33f);
        auto& hull = AddPiece(e, PrimitiveType::Cube, "RobotHull", root, {0, 0.55f, 0},
                              {0.9f, 0.9f, 0.9f}, steel);
        hull.AddComponent<BoxCollider>();
        hull.AddComponent<Rigidbody>().mass = 8;
        auto& turret = e.CreateGameObject("Turret", &root.transform());
        turret.transform().SetLocalPosition({0, 1.25f, 0});
        auto& head =
            AddPiece(e, PrimitiveType::Sphere, "TurretHead", turret, {}, {0.5f, 0.5f, 0.5f}, steel);
        head.AddComponent<SphereCollider>();
        // Hull and head each have their own body and no joint between them, so the head can roll
        // off. The turret is just an empty parent that keeps the names in line.
        head.AddComponent<Rigidbody>().mass = 3;
        root.AddComponent<RobotDeadScript>().destroytime = kRemainsLifetime;
        return root;
    });
}

// Call it once per root, before the parts are added. Physics does not push a kinematic body, so
// movement is left to the agent or the animation. Radius and height describe the agent for
// navigation; the hit colliders come separately. The agent is returned so that callers can tune it
// further.
NavMeshAgent& Walker(GameObject& root, float speed, float radius, float height) {
    root.AddComponent<Rigidbody>().isKinematic = true;  // its colliders move as one body
    auto& agent = root.AddComponent<NavMeshAgent>();
    agent.speed = speed;
    agent.radius = radius;
    agent.height = height;
    return agent;
}

// Makes a positional source with no clip that stays silent until something plays through it. The
// soldier's brain is handed this source, while for creeper and trooper it is simply left on the
// root.
AudioSource& Voice(GameObject& root) {
    auto& voice = root.AddComponent<AudioSource>();
    voice.playOnAwake = false;
    voice.spatialBlend = 1;
    return voice;
}

// Plain pointers to children of the enemy's root: they own nothing and are meant for use while the
// enemy is being built.
struct HumanoidParts {
    GameObject* legs;
    GameObject* body;
    GameObject* head;
};

// A humanoid of primitives: legs, body and head, each a flesh collider.
HumanoidParts Humanoid(Engine& e, GameObject& root, const std::string& prefix, Color cloth,
                       Color skin) {
    // Trousers are the cloth colour at 70 percent brightness, so one colour dresses the whole
    // figure.
    const Color trousers(cloth.r * 0.7f, cloth.g * 0.7f, cloth.b * 0.7f);
    auto& legs = AddPiece(e, PrimitiveType::Cube, prefix + "Legs", root, {0, 0.45f, 0},
                          {0.4f, 0.9f, 0.25f}, trousers);
    legs.AddComponent<BoxCollider>();
    auto& body = AddPiece(e, PrimitiveType::Capsule, prefix + "Body", root, {0, 1.2f, 0},
                          {0.5f, 0.35f, 0.35f}, cloth);
    body.AddComponent<CapsuleCollider>();
    auto& head = AddPiece(e, PrimitiveType::Sphere, prefix + "Head", root, {0, 1.68f, 0},
                          {0.28f, 0.28f, 0.28f}, skin);
    head.AddComponent<SphereCollider>();
    // The tag goes on the parts rather than the root because the colliders that get struck are on
    // the parts. Damage receivers are not added here; a caller that wants them attaches them to
    // the returned parts.
    for (GameObject* part : {&legs, &body, &head}) part->SetTag("flesh");
    return {&legs, &body, &head};
}

}  // namespace

// The simplest user of the damage pool: no agent, animator or brain, just two colliders feeding
// one DamageManager. The head counts three times as much as the body.
Prefab TargetDummyPrefab() {
    return Prefab("TargetDummy", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("TargetDummy");
        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject =
            ScrapRemains("DummyRemains", Color(0.35f, 0.33f, 0.3f), {0.35f, 0.25f, 0.35f}, 4);
        pool.explosion = ExplosionPrefab();
        auto& body = AddPiece(e, PrimitiveType::Cube, "DummyBody", root, {0, 0.9f, 0},
                              {0.7f, 1.2f, 0.5f}, Color(0.55f, 0.57f, 0.6f));
        body.AddComponent<BoxCollider>();
        BodyPart(body, pool, 1);
        auto& head = AddPiece(e, PrimitiveType::Sphere, "DummyHead", root, {0, 1.8f, 0},
                              {0.45f, 0.45f, 0.45f}, Color(0.9f, 0.35f, 0.1f));
        head.AddComponent<SphereCollider>();
        BodyPart(head, pool, 3);
        return root;
    });
}

// The root carries body, agent, animator, pool, brain and health script; the turret carries head
// and gun; two sensor children watch for the player. Parts come first and scripts later, since the
// scripts take references to them.
Prefab RobotPrefab() {
    return Prefab("Robot", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("Robot");
        // Robots come in crowds: a coarser search for a way past each other is plenty.
        Walker(root, 2, 0.5f, 1.5f).obstacleAvoidanceType =
            ObstacleAvoidanceType::MedQualityObstacleAvoidance;
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(RobotAnimatorController());

        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject = RobotRagdollPrefab();
        pool.explosion = ExplosionPrefab();

        Color steel(0.42f, 0.45f, 0.5f);
        auto& hull = AddPiece(e, PrimitiveType::Cube, "RobotHull", root, {0, 0.55f, 0},
                              {0.9f, 0.9f, 0.9f}, steel);
        hull.AddComponent<BoxCollider>();
        BodyPart(hull, pool, 1);
        // An empty pivot that Robot_RotateTop turns. Head and gun hang under it and swing together
        // while the hull keeps its heading.
        auto& turret = e.CreateGameObject("Turret", &root.transform());
        turret.transform().SetLocalPosition({0, 1.25f, 0});
        auto& head = AddPiece(e, PrimitiveType::Sphere, "TurretHead", turret, {},
                              {0.5f, 0.5f, 0.5f}, Color(0.8f, 0.25f, 0.1f));
        head.AddComponent<SphereCollider>();
        BodyPart(head, pool, 2);
        auto& gun = AddPiece(e, PrimitiveType::Cube, "Gun", turret, {0, 0, 0.35f},
                             {0.1f, 0.1f, 0.5f}, Color(0.15f, 0.15f, 0.15f));
        // A child of the gun, so the point where shots start follows the turret as it turns.
        auto& muzzle = e.CreateGameObject("Muzzle", &gun.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.6f});
        auto& aim = gun.AddComponent<Robot_Gun>();
        aim.spawn = muzzle.transform();
        aim.Accuracy = 0.02f;

        auto& label = e.CreateGameObject("HealthText", &root.transform());
        // Hangs on the root, not the turret, so the text does not swing with the gun. The head's
        // top is at 1.5, which leaves the label 0.3 above it.
        label.transform().SetLocalPosition({0, 1.8f, 0});
        auto& text = label.AddComponent<TextMesh>();
        text.anchor = TextAnchor::MiddleCenter;
        text.alignment = TextAlignment::Center;
        text.characterSize = 0.12f;  // about 16 cm tall: readable from where a robot opens fire

        auto& brain = root.AddComponent<FinalAI>();
        brain.anim = animator;
        // The distances nest: the sight sphere below reaches 14, shooting 12 and stopping 5. Keep
        // that order when tuning, so that a robot notices the player before it is in range to
        // fire.
        brain.stop_distance = 5;
        brain.shoot_distance = 12;
        // Robots crowding one waypoint cannot all stand on it.
        brain.minWaypointDistance = 1;
        // Set down here because the gun is built before the brain exists.
        aim.robot_move = brain;
        auto& top = root.AddComponent<Robot_RotateTop>();
        top.top = turret.transform();
        top.RotationSpeedTop = 3;
        auto& health = root.AddComponent<Robot_Destroy>();
        health.firedamage = 1;
        health.knifedamage = 25;
        health.ragdoll = RobotRagdollPrefab();
        health.robot_health = text;

        // The sight looks for the player alone: it never pairs with the crowd of robots around.
        auto& sight = Sensor(e, "RobotSight", root);
        // The sensor is given no offset, so the sphere is centred on the robot's root at floor
        // level.
        auto& sphere = sight.AddComponent<SphereCollider>(14.0f);
        sphere.isTrigger = true;
        sphere.contactGroups = kGroupController;
        sight.AddComponent<EnemySight>();
        // A little wider than the hull, clear of the floor: the player or a loose body bumping
        // into the robot. Neighbouring robots brushing past do not wake it.
        auto& touch = Sensor(e, "RobotTouch", root);
        // Centred at 0.95 and 1.4 high, the box spans heights 0.25 to 1.65. Its width of 1.2
        // leaves 0.15 on each side of the 0.9 wide hull.
        auto& volume =
            touch.AddComponent<BoxCollider>(Vector3{1.2f, 1.4f, 1.2f}, Vector3{0, 0.95f, 0});
        volume.isTrigger = true;
        volume.contactGroups = kGroupController | kGroupDynamic;
        touch.AddComponent<PlayerDetect>();
        return root;
    });
}

// Unlike the robot, the soldier has its sight trigger on the root itself, so contacts arrive at
// the object that holds SoldierAI and no separate sensor is needed.
Prefab SoldierPrefab() {
    return Prefab("Soldier", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("Soldier");
        root.SetLayer(kLayerIgnoreRaycast);  // the sight sphere lives here; shots pass through it
        auto& agent = Walker(root, 2, 0.4f, 1.8f);
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(SoldierAnimatorController());
        auto& voice = Voice(root);
        // Its sight sphere looks for the player alone.
        auto& sight = root.AddComponent<SphereCollider>(18.0f);
        sight.isTrigger = true;
        sight.contactGroups = kGroupController;

        auto& pool = root.AddComponent<DamageManager>();
        pool.spawnobject =
            ScrapRemains("SoldierRemains", Color(0.25f, 0.3f, 0.2f), {0.3f, 0.3f, 0.3f}, 4);
        pool.explosion = FallSoundPrefab();
        pool.power = 40;
        const HumanoidParts parts =
            Humanoid(e, root, "Soldier", Color(0.28f, 0.34f, 0.22f), Color(0.8f, 0.62f, 0.5f));
        // The factors weigh where a shot lands: a hit of 20 counts as 20 on the body, 60 on the
        // head and 12 on the legs.
        BodyPart(*parts.body, pool, 1);
        BodyPart(*parts.head, pool, 3);
        BodyPart(*parts.legs, pool, 0.6f);

        auto& gun = AddPiece(e, PrimitiveType::Cube, "SoldierGun", root, {0.18f, 1.3f, 0.35f},
                             {0.08f, 0.1f, 0.6f}, Color(0.12f, 0.12f, 0.12f));
        auto& muzzle = e.CreateGameObject("Muzzle", &gun.transform());
        muzzle.transform().SetLocalPosition({0, 0, 0.55f});
        auto& flash = AddPiece(e, PrimitiveType::Sphere, "MuzzleFlash", muzzle, {}, {2, 2, 0.5f},
                               Color(1, 0.85f, 0.4f));
        flash.AddComponent<MuzzleFlash>();
        // Starts hidden; SoldierAI gets the object through _MuzzleFlash below. The flash hangs
        // under the muzzle, so it appears wherever the gun points.
        flash.SetActive(false);
        // The sight ray starts just in front of the face, clear of the soldier's own colliders.
        auto& eyes = e.CreateGameObject("Eyes", &root.transform());
        // Level with the head's centre. The head is 0.14 in radius, so 0.25 forward puts the ray's
        // start 0.11 in front of it. A bigger head needs a bigger offset.
        eyes.transform().SetLocalPosition({0, 1.68f, 0.25f});

        auto& soldier = root.AddComponent<SoldierAI>();
        soldier.nav = agent;
        soldier.animatorController = animator;
        soldier.head = eyes.transform();
        // Both spawn points share one muzzle, so they cannot drift apart when the gun is moved.
        soldier.BulletSpawnPoint = muzzle.transform();
        soldier.BulletSpawnPointForRealBullet = muzzle.transform();
        soldier._MuzzleFlash = flash;
        soldier.FireSound = AudioClipBank::Shared().Clip("rifle_shot");
        soldier.audioSource = voice;
        // Walls hide the player from a soldier's eyes.
        soldier.layermask = (1 << kLayerPlayer) | (1 << kLayerDefault);
        return root;
    });
}

// Has no DamageManager and no BodyPartDamage: its parts are flesh colliders, and the remains go
// directly to the brain. Factors for head or legs therefore do not apply to it.
Prefab CreeperPrefab() {
    return Prefab("Creeper", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("Creeper");
        auto& agent = Walker(root, 2, 0.4f, 1.6f);
        // Pulls up short of the player it runs at, within arm's reach, instead of sliding past.
        agent.stoppingDistance = 1;
        // From its speed of 2 it can stop in about 0.07 seconds, within 0.07 units. A low value
        // would let it overshoot the stopping distance of 1.
        agent.acceleration = 30;
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(CreeperAnimatorController());
        Voice(root);
        const HumanoidParts parts =
            Humanoid(e, root, "Creeper", Color(0.35f, 0.4f, 0.3f), Color(0.55f, 0.6f, 0.45f));
        // Hunched forward, arms reaching.
        parts.body->transform().SetLocalRotation(Quaternion::Euler(25, 0, 0));
        // Side -1 builds the left arm at x = -0.3 and side 1 the right arm at 0.3. The arms hang
        // on the root, not on the tilted body, so they stay level while the body leans 25 degrees.
        for (float side : {-1.0f, 1.0f}) {
            AddPiece(e, PrimitiveType::Cube, side < 0 ? "CreeperArmL" : "CreeperArmR", root,
                     {0.3f * side, 1.2f, 0.35f}, {0.12f, 0.12f, 0.7f}, Color(0.55f, 0.6f, 0.45f));
        }
        auto& brain = root.AddComponent<creeper>();
        brain.wanderRadius = 8;
        brain.wanderTimer = 5;
        brain.hurtSounds = AudioClipBank::Shared().Variants("hurt");
        // A layer number is a bit position, so it must be shifted into a mask. Just the default
        // layer is set here; the trooper's mask adds the player's.
        brain.mask = 1 << kLayerDefault;
        brain.spawnobject =
            ScrapRemains("CreeperRemains", Color(0.35f, 0.4f, 0.3f), {0.3f, 0.25f, 0.3f}, 3);
        return root;
    });
}

// Its walk animation has forward motion built in, unlike the other walkers here. Like the creeper
// it has no damage pool, so the parts returned by Humanoid are not needed and its brain holds the
// remains.
Prefab TrooperPrefab() {
    return Prefab("Trooper", [](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject("Trooper");
        Walker(root, 2, 0.4f, 1.8f);
        auto& animator = root.AddComponent<Animator>();
        animator.SetController(TrooperAnimatorController());
        Voice(root);
        Humanoid(e, root, "Trooper", Color(0.3f, 0.3f, 0.45f), Color(0.8f, 0.62f, 0.5f));
        // An empty marker on the left side, slightly in front of the chest, that the brain
        // receives as lefthandtarget. As a child of the root it moves and turns with the trooper.
        auto& hand = e.CreateGameObject("LeftHandTarget", &root.transform());
        hand.transform().SetLocalPosition({-0.25f, 1.1f, 0.3f});
        auto& brain = root.AddComponent<TrooperNPC>();
        brain.lefthandtarget = hand.transform();
        brain.wanderRadius = 10;
        brain.wanderTimer = 6;
        brain.hurtSounds = AudioClipBank::Shared().Variants("hurt");
        // Two shifted bits joined, so the mask covers both walls on the default layer and the
        // player.
        brain.mask = (1 << kLayerDefault) | (1 << kLayerPlayer);
        brain.spawnobject =
            ScrapRemains("TrooperRemains", Color(0.3f, 0.3f, 0.45f), {0.3f, 0.25f, 0.3f}, 3);
        return root;
    });
}

}  // namespace game
