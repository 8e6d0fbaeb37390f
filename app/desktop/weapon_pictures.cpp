#include "app/desktop/weapon_pictures.h"

#include "app/desktop/picture_painter.h"

namespace app {

using engine::Vector2;

namespace {

// Every weapon is drawn on a 256 × 128 design canvas, origin bottom-left.
constexpr float kDesignWidth = 256;
constexpr float kDesignHeight = 128;

// Tones: bright steel, the frame's darker metal, grips and furniture, and the dark of openings.
constexpr float kSteel = 0.94f;
constexpr float kFrame = 0.8f;
constexpr float kGrip = 0.7f;
constexpr float kDark = 0.4f;

Shape Box(float x0, float y0, float x1, float y1, float radius = 0) {
    return Shape::Box({x0, y0}, {x1, y1}, radius);
}

// A trigger guard: the loop below the frame, open at its top where the frame covers it.
void TriggerGuard(PicturePainter& p, float x0, float y0, float x1, float y1) {
    p.Fill(Shape::Outline(Box(x0, y0, x1, y1, (y1 - y0) * 0.45f), 3.5f), kFrame);
}

void Trigger(PicturePainter& p, float x, float top) {
    p.Fill(Shape::TurnedBox({x - 2.5f, top - 16}, {x + 2.5f, top}, -14, 2), kGrip);
}

// Ridges across a part: `count` flat grooves from x0 every `step`.
void Grooves(PicturePainter& p, float x0, float y0, float y1, int count, float step,
             float width = 2.5f) {
    for (int k = 0; k < count; ++k) {
        const float x = x0 + step * static_cast<float>(k);
        p.Flat(Box(x, y0, x + width, y1, width * 0.5f), kDark);
    }
}

// A plain semi-automatic: a short slide over the frame, a grip raked back.
void Pistol(PicturePainter& p) {
    p.Fill(Shape::TurnedBox({52, 86}, {62, 104}, 24, 2.5f), kGrip);  // hammer
    p.Fill(Shape::Polygon({{70, 72}, {114, 72}, {102, 20}, {62, 20}}, 3), kGrip);
    p.Flat(Shape::Polygon({{76, 66}, {106, 66}, {98, 30}, {70, 30}}, 2), kGrip * 0.82f);
    for (int k = 0; k < 4; ++k) {
        const float y = 36 + 8 * static_cast<float>(k), shift = 1.7f * static_cast<float>(k);
        p.Flat(Box(76 + shift, y, 98 + shift, y + 2.5f, 1.2f), kGrip * 0.6f);
    }
    p.Fill(Box(58, 14, 104, 22, 2.5f), kFrame * 0.85f);  // magazine base
    TriggerGuard(p, 112, 44, 152, 70);
    Trigger(p, 128, 68);
    p.Fill(Box(68, 62, 196, 80, 3), kFrame);   // frame and dust cover
    p.Fill(Box(194, 84, 208, 96, 2), kFrame);  // barrel bushing
    p.Fill(Box(58, 78, 204, 104, 3), kSteel);  // slide
    Grooves(p, 66, 83, 100, 6, 5);
    p.Flat(Box(128, 88, 158, 99, 2), kDark);         // ejection port
    p.Flat(Box(96, 73, 128, 77, 2), kFrame * 0.7f);  // slide stop
    p.Fill(Box(188, 103, 197, 110, 1.5f), kFrame);   // front sight
    p.Fill(Box(62, 103, 78, 111, 1.5f), kFrame);     // rear sight
    p.Cut(Box(68, 107, 72, 112));
}

// Automatic and longer: a long magazine out of the grip, a front grip, a ported compensator
// and a rail on top.
void MachinePistol(PicturePainter& p) {
    p.Fill(Shape::Outline(Box(30, 70, 52, 94, 7), 3.5f), kFrame);  // sling loop
    p.Fill(Shape::Polygon({{80, 26}, {102, 26}, {98, 2}, {77, 2}}, 1.5f), kFrame * 0.9f);
    p.Fill(Box(74, 2, 101, 8, 2), kFrame * 0.75f);  // magazine base
    p.Fill(Shape::Polygon({{72, 68}, {110, 68}, {104, 24}, {70, 24}}, 3), kGrip);
    for (int k = 0; k < 4; ++k) {
        const float y = 32 + 8 * static_cast<float>(k), shift = 0.6f * static_cast<float>(k);
        p.Flat(Box(77 + shift, y, 101 + shift, y + 2.5f, 1.2f), kGrip * 0.6f);
    }
    TriggerGuard(p, 108, 42, 146, 66);
    Trigger(p, 124, 64);
    p.Fill(Shape::Polygon({{154, 62}, {174, 62}, {170, 26}, {156, 26}}, 3), kGrip);  // fore grip
    for (int k = 0; k < 3; ++k)
        p.Flat(Box(158, 32 + 9 * static_cast<float>(k), 170, 34.5f + 9 * static_cast<float>(k), 1),
               kGrip * 0.6f);
    p.Fill(Box(62, 60, 194, 78, 3), kFrame);
    p.Fill(Box(196, 80, 240, 96, 2.5f), kFrame);  // compensator
    for (int k = 0; k < 3; ++k)
        p.Flat(Box(206 + 10 * static_cast<float>(k), 92, 212 + 10 * static_cast<float>(k), 97, 1),
               kDark);
    p.Fill(Box(48, 76, 202, 102, 2.5f), kSteel);  // receiver
    for (int k = 0; k < 12; ++k)
        p.Fill(Box(60 + 11 * static_cast<float>(k), 101, 67 + 11 * static_cast<float>(k), 107, 1),
               kFrame);
    Grooves(p, 176, 81, 97, 4, 5.5f);
    p.Flat(Box(114, 86, 148, 97, 2), kDark);       // ejection port
    p.Flat(Shape::Circle({84, 72}, 3.5f), kDark);  // fire selector
}

// A heavy revolver: fluted cylinder, a long ribbed barrel over a full lug, a hammer spur.
void HandCannon(PicturePainter& p) {
    p.Fill(Shape::TurnedBox({56, 92}, {65, 108}, 32, 2.5f), kGrip);  // hammer spur
    p.Fill(Shape::Polygon({{62, 70}, {96, 70}, {90, 42}, {82, 14}, {46, 14}, {52, 46}}, 4), kGrip);
    for (int k = 0; k < 3; ++k) {  // the wood's grain
        const float y = 24 + 12 * static_cast<float>(k), shift = 3 * static_cast<float>(k);
        p.Flat(Shape::TurnedBox({56 + shift, y}, {80 + shift, y + 2}, 12, 1), kGrip * 0.78f);
    }
    p.Flat(Shape::Circle({72, 46}, 3), kGrip * 0.55f);  // grip screw
    TriggerGuard(p, 86, 40, 122, 68);
    Trigger(p, 100, 66);
    p.Fill(Shape::Polygon({{58, 66}, {132, 66}, {132, 102}, {72, 102}, {58, 86}}, 2), kFrame);
    p.Fill(Box(128, 68, 238, 84, 3), kFrame);      // lug
    p.Fill(Box(126, 82, 242, 100, 2), kSteel);     // barrel
    p.Fill(Box(126, 99, 242, 104, 1.5f), kFrame);  // rib
    p.Fill(Shape::Polygon({{226, 103}, {240, 103}, {240, 112}, {233, 112}}, 1), kFrame);
    p.Flat(Box(238, 86, 242, 96, 1), kDark);   // muzzle
    p.Fill(Box(90, 70, 134, 100, 7), kSteel);  // cylinder
    p.Flat(Box(95, 78, 129, 81.5f, 1.75f), kDark * 1.4f);
    p.Flat(Box(95, 88, 129, 91.5f, 1.75f), kDark * 1.4f);
    p.Fill(Box(70, 101, 84, 107, 1.5f), kFrame);    // rear sight
    p.Flat(Shape::Circle({144, 76}, 2.5f), kDark);  // ejector rod latch
}

// A pump gun: a long barrel over its magazine tube, a ribbed forend, a sporting stock.
void PumpShotgun(PicturePainter& p) {
    p.Fill(Shape::Polygon(
               {{82, 82}, {12, 74}, {6, 72}, {6, 36}, {12, 34}, {58, 52}, {74, 58}, {82, 60}}, 2),
           kGrip);
    p.Fill(Shape::Polygon({{3, 72}, {11, 73}, {11, 34}, {3, 36}}, 1.5f), kGrip * 0.6f);  // pad
    TriggerGuard(p, 84, 40, 114, 62);
    Trigger(p, 98, 60);
    p.Fill(Box(118, 74, 250, 82, 2), kSteel);             // barrel
    p.Fill(Box(118, 62, 236, 72, 3), kFrame);             // magazine tube
    p.Fill(Box(232, 61, 241, 73, 2.5f), kFrame * 0.85f);  // its cap
    p.Fill(Box(78, 58, 124, 84, 3), kFrame);              // receiver
    p.Flat(Box(92, 72, 114, 79, 1.5f), kDark);            // ejection port
    p.Fill(Box(140, 56, 196, 76, 6), kGrip);              // pump
    Grooves(p, 148, 59, 73, 6, 7.5f);
    p.Fill(Shape::Circle({246, 84}, 2.5f), kSteel);  // bead sight
}

// A tactical pump: pistol grip, skeleton stock, vented heat shield, shells on the side, a
// ghost-ring sight.
void CombatShotgun(PicturePainter& p) {
    p.Fill(Shape::Polygon({{84, 82}, {20, 80}, {12, 82}, {12, 32}, {20, 32}, {84, 60}}, 2),
           kFrame * 0.9f);
    p.Cut(Shape::Polygon({{28, 72}, {76, 74}, {76, 64}, {28, 46}}, 2));
    p.Fill(Box(8, 30, 16, 84, 3), kGrip * 0.6f);  // butt pad
    p.Fill(Shape::Polygon({{88, 62}, {110, 62}, {102, 26}, {82, 26}}, 3), kGrip);
    TriggerGuard(p, 104, 42, 134, 62);
    Trigger(p, 118, 60);
    p.Fill(Box(226, 74, 250, 84, 2), kSteel);  // barrel's end
    p.Flat(Box(246, 76, 250, 82, 1), kDark);
    p.Fill(Box(124, 60, 222, 70, 3), kFrame);    // magazine tube
    p.Fill(Box(80, 58, 130, 86, 2.5f), kFrame);  // receiver
    for (int k = 0; k < 4; ++k) {                // spare shells
        const float x = 84 + 10.5f * static_cast<float>(k);
        p.Fill(Box(x, 62, x + 8, 80, 3), kSteel);
        p.Flat(Box(x + 1, 62, x + 7, 66, 1), kFrame * 0.8f);
    }
    p.Fill(Box(124, 72, 230, 88, 3), kFrame);  // heat shield
    for (int k = 0; k < 6; ++k) {
        const float x = 132 + 16 * static_cast<float>(k);
        p.Flat(Box(x, 77, x + 10, 83, 3), kDark);
    }
    p.Fill(Box(146, 54, 200, 70, 5), kGrip);  // pump
    Grooves(p, 153, 57, 67, 6, 7.5f);
    p.Fill(Shape::Outline(Shape::Circle({110, 94}, 5), 3), kFrame);  // ghost ring
    p.Fill(Box(106, 85, 114, 90, 1), kFrame);
    p.Fill(Shape::Polygon({{218, 87}, {226, 87}, {226, 96}, {222, 96}}, 1), kFrame);
}

// A magazine-fed brute: a drum under the receiver, a carry handle, a straight stock and a
// slotted muzzle brake on a short, thick barrel.
void HeavyShotgun(PicturePainter& p) {
    p.Fill(Shape::Polygon({{14, 88}, {72, 88}, {72, 56}, {14, 48}}, 3), kGrip);  // stock
    p.Fill(Box(6, 44, 16, 92, 3.5f), kGrip * 0.6f);                              // butt pad
    p.Flat(Box(26, 80, 62, 83, 1.5f), kGrip * 0.7f);
    p.Fill(Shape::Polygon({{72, 58}, {96, 58}, {90, 20}, {68, 20}}, 3), kGrip);  // grip
    TriggerGuard(p, 90, 38, 112, 58);
    Trigger(p, 100, 56);
    p.Fill(Box(156, 66, 226, 84, 3), kSteel);  // barrel
    p.Fill(Box(220, 62, 250, 88, 3), kFrame);  // muzzle brake
    Grooves(p, 226, 66, 84, 3, 7, 3);
    p.Fill(Shape::Outline(Box(86, 88, 144, 106, 6), 4.5f), kFrame);  // carry handle
    p.Fill(Box(66, 54, 162, 92, 4), kFrame);                         // receiver
    p.Flat(Box(82, 74, 120, 84, 2), kDark);                          // ejection port
    p.Flat(Box(134, 60, 156, 86, 3), kFrame * 0.85f);
    p.Fill(Shape::Circle({136, 42}, 24), kFrame);  // drum
    p.Fill(Shape::Outline(Shape::Circle({136, 42}, 17), 2), kFrame * 0.8f);
    p.Fill(Shape::Circle({136, 42}, 8), kSteel);
    p.Flat(Shape::Circle({136, 42}, 3), kDark);
    p.Fill(Box(210, 83, 216, 94, 1.5f), kFrame);  // front sight
}

// A modern tube: a flared rear, a fat front section with the warhead in it, an optic on top,
// a pistol grip and a front grip.
void RocketLauncher(PicturePainter& p) {
    p.Fill(Box(56, 44, 92, 60, 4), kGrip);  // shoulder rest
    p.Fill(Shape::Polygon({{112, 60}, {132, 60}, {126, 24}, {106, 24}}, 3), kGrip);
    TriggerGuard(p, 124, 38, 150, 60);
    Trigger(p, 136, 58);
    p.Fill(Box(170, 32, 184, 60, 4), kGrip);                                    // front grip
    p.Fill(Shape::Polygon({{4, 50}, {36, 58}, {36, 86}, {4, 94}}, 2), kFrame);  // rear flare
    p.Flat(Box(4, 54, 8, 90, 1), kDark);
    p.Fill(Box(30, 58, 204, 86, 5), kSteel);  // tube
    p.Fill(Shape::Polygon({{220, 60}, {236, 63}, {252, 72}, {236, 81}, {220, 84}}, 2),
           kSteel);                                 // warhead
    p.Fill(Box(196, 54, 224, 90, 4), kFrame);       // front section
    p.Flat(Box(84, 58, 89, 86, 1), kFrame * 0.8f);  // bands
    p.Flat(Box(158, 58, 163, 86, 1), kFrame * 0.8f);
    p.Fill(Box(112, 86, 120, 92, 1), kFrame);   // optic mount
    p.Fill(Box(104, 90, 152, 106, 4), kFrame);  // optic
    p.Flat(Box(148, 93, 152, 103, 1.5f), kDark);
    p.Flat(Box(110, 96, 138, 99, 1.5f), kFrame * 0.7f);
}

// The old long tube: thin, banded, a wooden shoulder stock, two grips and a frame sight.
void Bazooka(PicturePainter& p) {
    p.Fill(Shape::Polygon({{40, 64}, {88, 64}, {84, 42}, {44, 42}}, 3), kGrip);  // stock
    p.Flat(Box(50, 50, 78, 53, 1.5f), kGrip * 0.7f);
    p.Fill(Shape::Polygon({{104, 64}, {120, 64}, {116, 32}, {100, 32}}, 3), kGrip);
    TriggerGuard(p, 116, 42, 140, 64);
    Trigger(p, 128, 62);
    p.Fill(Box(158, 38, 170, 64, 3), kGrip);   // front grip
    p.Fill(Box(14, 63, 240, 81, 3), kSteel);   // tube
    p.Fill(Box(4, 58, 22, 86, 3), kFrame);     // rear ring
    p.Fill(Box(230, 58, 250, 86, 3), kFrame);  // muzzle ring
    for (float x : {70.0f, 134.0f, 196.0f}) p.Fill(Box(x, 61, x + 7, 83, 2), kFrame);
    p.Fill(Box(60, 80, 82, 90, 2), kFrame);                        // contact box
    p.Fill(Box(98, 80, 104, 94, 1.5f), kFrame);                    // rear peep
    p.Fill(Shape::Outline(Box(172, 82, 194, 106, 2), 3), kFrame);  // frame sight
    p.Flat(Box(182, 84, 184, 104), kFrame * 0.8f);
    p.Flat(Box(174, 93, 192, 95), kFrame * 0.8f);
}

// A multi-tube pod: three stacked tubes with their warheads, a big scope, a carry handle,
// exhaust slits at the back and a padded butt.
void SwarmLauncher(PicturePainter& p) {
    p.Fill(Shape::Polygon({{98, 52}, {120, 52}, {114, 18}, {92, 18}}, 3), kGrip);
    TriggerGuard(p, 114, 32, 140, 52);
    Trigger(p, 126, 50);
    p.Fill(Box(166, 26, 180, 52, 4), kGrip);       // front grip
    p.Fill(Box(22, 54, 46, 98, 5), kGrip * 0.8f);  // butt pad
    for (int k = 0; k < 3; ++k) {                  // the tubes and their warheads
        const float y = 54 + 15 * static_cast<float>(k);
        p.Fill(
            Shape::Polygon(
                {{226, y + 1}, {236, y + 2}, {248, y + 6.5f}, {236, y + 11}, {226, y + 12}}, 1.5f),
            kSteel);
        p.Fill(Box(200, y, 230, y + 13, 4), kFrame);
    }
    p.Fill(Box(38, 50, 210, 102, 6), kSteel);  // pod
    p.Flat(Box(50, 67.5f, 204, 69.5f, 1), kFrame * 0.75f);
    p.Flat(Box(50, 82.5f, 204, 84.5f, 1), kFrame * 0.75f);
    for (int k = 0; k < 3; ++k)
        p.Flat(Box(46, 58 + 15 * static_cast<float>(k), 58, 62 + 15 * static_cast<float>(k), 2),
               kDark);
    p.Fill(Shape::Outline(Box(60, 98, 88, 114, 5), 3.5f), kFrame);  // carry handle
    p.Fill(Box(104, 100, 112, 106, 1), kFrame);                     // scope mounts
    p.Fill(Box(136, 100, 144, 106, 1), kFrame);
    p.Fill(Box(96, 104, 160, 120, 6), kFrame);  // scope
    p.Fill(Box(152, 102, 166, 122, 4), kFrame);
    p.Flat(Box(162, 106, 166, 118, 1.5f), kDark);
    p.Flat(Shape::Circle({128, 88}, 5), kFrame * 0.7f);  // sealed port
}

struct Drawing {
    std::string_view name;
    void (*draw)(PicturePainter&);
};

constexpr Drawing kDrawings[] = {
    {"Pistol1", Pistol},
    {"Pistol2", MachinePistol},
    {"Pistol3", HandCannon},
    {"ShotGun1", PumpShotgun},
    {"ShotGun2", CombatShotgun},
    {"ShotGun3", HeavyShotgun},
    {"RocketLauncher1", RocketLauncher},
    {"RocketLauncher2", Bazooka},
    {"RocketLauncher3", SwarmLauncher},
};

}  // namespace

const std::array<std::string_view, 9>& WeaponPictureNames() {
    static const std::array<std::string_view, 9> names = [] {
        std::array<std::string_view, 9> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = kDrawings[i].name;
        return out;
    }();
    return names;
}

std::optional<TextureImage> DrawWeaponPicture(std::string_view name) {
    for (const Drawing& drawing : kDrawings) {
        if (drawing.name != name) continue;
        PicturePainter painter(kWeaponPictureWidth, kWeaponPictureHeight, kDesignWidth,
                               kDesignHeight);
        drawing.draw(painter);
        return painter.Finish();
    }
    return std::nullopt;
}

}  // namespace app
