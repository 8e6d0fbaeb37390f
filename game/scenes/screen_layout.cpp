/*
 * Turns a screen described in JSON into game objects, in two stages. Parsing checks the text and
 * expands repeats into a tree of LayoutElement, collecting faults as it goes; a single fault
 * rejects the whole screen, so building starts from a complete, checked tree. Building walks that
 * tree parent first, makes each element with the scene kit's builders or the touch helpers here,
 * and records it by name in a BuiltScreen. Scene code then finds elements by name and attaches
 * operations with OnClick, after which CheckAllButtonsWired can report the buttons that were left
 * out.
 */
#include "game/scenes/screen_layout.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/scenes/asset_directory.h"
#include "game/scenes/scene_kit.h"

namespace game {

using nlohmann::json;

namespace {

// The largest "count" one repeat may have, itself allowed. The fault message prints this constant,
// so the two stay in step.
constexpr int kMaxRepeat = 50;
// Repeats inside repeats multiply; no screen needs more than this many widgets.
constexpr std::size_t kMaxElements = 5000;
// Both font limits are themselves allowed, and the fault message is built from them.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 200;
// Compared after each "{i}" or "{n}" has shrunk to one digit, so "slot{i}" counts as 5 characters.
constexpr std::size_t kMaxSpriteName = 64;

// One row per kind: the word a layout file uses, matched exactly and with case, the enum value it
// stands for, and the size taken when the file gives none.
struct KindInfo {
    const char* name;
    LayoutKind kind;
    // Ignored while the element stretches. The filling kinds have 0 by 0 here, so one that is
    // given an anchor needs a "size" of its own to cover anything.
    engine::Vector2 defaultSize;
};

// A new kind needs a row here, a case in KindFields for its own fields and a case in BuildElement.
// Without the row, the parser rejects its name.
constexpr KindInfo kKinds[] = {
    {"panel", LayoutKind::Panel, {0, 0}},
    {"image", LayoutKind::Image, {100, 100}},
    {"bar", LayoutKind::Bar, {400, 24}},
    {"text", LayoutKind::Text, {400, 50}},
    {"button", LayoutKind::Button, {260, 70}},
    {"slider", LayoutKind::Slider, {420, 30}},
    {"scrollbar", LayoutKind::Scrollbar, {420, 30}},
    {"carousel", LayoutKind::Carousel, {1200, 360}},
    {"stick", LayoutKind::Stick, {480, 400}},
    {"touchbutton", LayoutKind::TouchButton, {120, 120}},
    {"lookarea", LayoutKind::LookArea, {0, 0}},
    {"overlay", LayoutKind::Overlay, {0, 0}},
};

// Kinds that fill their parent when they have no anchor.
bool FillsByDefault(LayoutKind kind) {
    return kind == LayoutKind::Panel || kind == LayoutKind::LookArea || kind == LayoutKind::Overlay;
}

// Joins the names in table order for the fault message, so a new row shows up there by itself.
std::string KindNames() {
    std::string names;
    for (const KindInfo& k : kKinds) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    return names;
}

// Fields every element may have, then those of each kind.
const std::set<std::string> kCommonFields = {"name",  "kind",   "anchor",   "position", "size",
                                             "color", "active", "children", "repeat"};

// Parser::Element faults a key found neither here nor in the common fields. Fields reads most keys
// without looking at the kind, so this list is what ties a field to its kind: a newly read field
// must be added here too, or files using it are rejected.
std::set<std::string> KindFields(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::Panel:
            return {};
        case LayoutKind::Image:
            return {"interactable", "sprite"};
        case LayoutKind::Bar:
            return {"value"};
        case LayoutKind::Text:
            return {"label", "fontSize", "align"};
        case LayoutKind::Button:
            return {"label", "fontSize", "labelColor", "interactable", "picture"};
        case LayoutKind::Slider:
        case LayoutKind::Scrollbar:
            return {"min", "max", "value", "interactable"};
        case LayoutKind::Carousel:
            return {"orientation", "cellWidth"};
        case LayoutKind::Stick:
            return {"basePosition", "baseSize", "knobSize", "knobColor", "radius"};
        case LayoutKind::TouchButton:
            return {"input", "label", "fontSize", "labelColor"};
        case LayoutKind::LookArea:
        case LayoutKind::Overlay:
            return {};
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new kind has no case.
    return {};
}

// Keeps log lines short: a value whose dump is longer than 40 characters is cut to 37 plus three
// dots, 40 in all.
std::string Describe(const json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Collects faults with the place they were found.
class Validator {
  public:
    explicit Validator(std::string file) : file_(std::move(file)) {}

    // `element` arrives already quoted, or as "?" while no name is known. `got` is null when the
    // field is absent or its value would add nothing, and the message then ends after `expected`.
    void Fault(const std::string& element, const std::string& path, const std::string& field,
               const std::string& expected, const json* got) {
        std::string line =
            file_ + ": element " + element + " (" + path + "): field \"" + field + "\" " + expected;
        if (got != nullptr) line += ", got " + Describe(*got);
        faults_.push_back(std::move(line));
    }
    // For faults of the file as a whole, which have no single element and field to point at.
    void FileFault(const std::string& message) { faults_.push_back(file_ + ": " + message); }

    bool ok() const { return faults_.empty(); }
    // Logging waits until the end so that one run shows the author of a layout all the faults
    // found, not just the first.
    void LogAll() const {
        for (const std::string& f : faults_) engine::Log::Error("Screen layout " + f);
    }
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    std::vector<std::string> faults_;
};

// Accepts '#' with 6 or 8 hex digits in either case and returns nothing for other text. With 6
// digits, alpha keeps its initial 1.
std::optional<engine::Color> ParseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    // Channel i takes the characters at 1 + 2i and 2 + 2i. For 7 characters the loop ends after i
    // = 2, since 3 * 2 + 1 is not below 7; for 9 it also reads alpha.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        for (std::size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
            char c = text[k];
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            // The first digit ends up worth sixteen times the second: "80" gives 8 * 16 + 0 = 128,
            // which becomes 128 / 255, about 0.5.
            value = value * 16 + digit;
        }
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

// A sprite names a picture file: letters, digits, '_' and '-' only, so it stays a plain file
// name. A repeated element's "{i}" and "{n}" count as the digits they become.
bool IsSpriteName(std::string name) {
    // Works on its own copy of the name, so the placeholders survive for Substitute. "{label}" is
    // not replaced here, and its braces make the name fail. The loop ends because a "0" can't form
    // a new placeholder.
    for (const char* key : {"{i}", "{n}"}) {
        for (std::size_t at = name.find(key); at != std::string::npos; at = name.find(key))
            name.replace(at, 3, "0");
    }
    if (name.empty() || name.size() > kMaxSpriteName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// The check that has to come before Pair: exactly two entries, both numbers, whole or not.
bool IsPair(const json& j) {
    return j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number();
}

// Relies on IsPair having passed. On an entry that isn't a number, get would throw.
engine::Vector2 Pair(const json& j) {
    return {j[0].get<float>(), j[1].get<float>()};
}

// {i} and {n} become the copy's number from 0 and from 1; {label} its entry of "labels".
void Substitute(std::string& text, int index, const std::string& label) {
    // The label goes in last, so an "{i}" inside a label's own text is left as it is in this pass.
    // With index 2, "Slot{n}" becomes "Slot3".
    const std::pair<std::string, std::string> keys[] = {
        {"{i}", std::to_string(index)}, {"{n}", std::to_string(index + 1)}, {"{label}", label}};
    for (const auto& key : keys) {
        // The search resumes behind the inserted text, so a label that itself contains "{label}"
        // can't make this loop run forever.
        for (std::size_t at = text.find(key.first); at != std::string::npos;
             at = text.find(key.first, at + key.second.size())) {
            text.replace(at, key.first.size(), key.second);
        }
    }
}

// Reaches the whole subtree, so children of a repeated element can carry the copy's number in
// their names. An inner repeat was expanded earlier and has used up its own placeholders, so they
// hold the inner index, not the outer one.
void SubstituteTree(LayoutElement& element, int index, const std::string& label) {
    Substitute(element.name, index, label);
    Substitute(element.label, index, label);
    Substitute(element.sprite, index, label);
    for (LayoutElement& child : element.children) SubstituteTree(child, index, label);
}

// Reads elements recursively, checking and expanding them in the same pass. One Parser serves a
// whole file, because the element limit is counted across all its calls, and the Validator it
// refers to must outlive it.
class Parser {
  public:
    explicit Parser(Validator& v) : v_(v) {}

    // Appends the element (or its repetitions) to `out`.
    void Element(const json& j, const std::string& path, std::vector<LayoutElement>& out) {
        if (!j.is_object()) {
            v_.Fault("?", path, "", "expected an object with \"name\" and \"kind\"", &j);
            return;
        }
        LayoutElement e;
        // Stands in for the name in messages until a usable one is read. A bad name doesn't stop
        // the parsing, so the element's other faults are reported too.
        std::string label = "?";
        if (auto it = j.find("name");
            it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
            v_.Fault(label, path, "name", "expected a non-empty text",
                     it == j.end() ? nullptr : &*it);
        } else {
            e.name = it->get<std::string>();
            label = "\"" + e.name + "\"";
        }
        const KindInfo* kind = nullptr;
        if (auto it = j.find("kind"); it != j.end() && it->is_string()) {
            for (const KindInfo& k : kKinds) {
                if (it->get<std::string>() == k.name) kind = &k;
            }
        }
        // Without a kind there are no defaults and no list of allowed fields, so the element is
        // given up here and its children are not looked at.
        if (kind == nullptr) {
            auto it = j.find("kind");
            v_.Fault(label, path, "kind", "expected one of " + KindNames(),
                     it == j.end() ? nullptr : &*it);
            return;
        }
        e.kind = kind->kind;
        // Defaults of the kind go in before Fields runs, so that values from the file replace
        // them.
        e.size = kind->defaultSize;
        // Taken from ButtonStyle so that a layout's button and one built directly by a scene start
        // with the same text size.
        if (e.kind == LayoutKind::Button) e.fontSize = ButtonStyle{}.fontSize;
        // An anchor asks for a fixed place, so it turns filling off. A "size" does the same later,
        // in Fields.
        e.stretch = FillsByDefault(e.kind) && !j.contains("anchor");

        std::set<std::string> allowed = KindFields(e.kind);
        // Unknown keys are faults rather than ignored, so a misspelt field such as "postion" is
        // noticed instead of silently leaving the default.
        for (const auto& item : j.items()) {
            if (!kCommonFields.contains(item.key()) && !allowed.contains(item.key())) {
                v_.Fault(label, path, item.key(), std::string("is not a field of a ") + kind->name,
                         nullptr);
            }
        }
        Fields(j, label, path, e);

        int repeat = 1;
        engine::Vector2 step;
        std::vector<std::string> labels;
        if (auto it = j.find("repeat"); it != j.end()) {
            const json& r = *it;
            // The order of these tests matters: reading "count" from a const object needs the key
            // to be there, and its range can be read only once it is known to be a whole number. A
            // count of 3.0 is refused.
            if (!r.is_object() || !r.contains("count") || !r["count"].is_number_integer() ||
                r["count"].get<int>() < 1 || r["count"].get<int>() > kMaxRepeat ||
                (r.contains("step") && !IsPair(r["step"]))) {
                v_.Fault(label, path, "repeat",
                         "expected {\"count\": 1 to " + std::to_string(kMaxRepeat) +
                             ", \"step\": [x, y]}",
                         &r);
            } else {
                repeat = r["count"].get<int>();
                if (r.contains("step")) step = Pair(r["step"]);
                if (r.contains("labels")) {
                    const json& l = r["labels"];
                    // There must be exactly as many labels as copies, all of them texts, which is
                    // what makes labels.at(i) valid in the loop below.
                    bool texts = l.is_array() && l.size() == static_cast<std::size_t>(repeat) &&
                                 std::all_of(l.begin(), l.end(),
                                             [](const json& x) { return x.is_string(); });
                    if (!texts) {
                        v_.Fault(label, path, "repeat",
                                 "expected \"labels\" to be one text per copy", &l);
                    } else {
                        for (const json& x : l) labels.push_back(x.get<std::string>());
                    }
                }
            }
        }

        // Children are parsed into `e` before it is copied, so each copy carries a full subtree
        // with the inner repeats already expanded.
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                v_.Fault(label, path, "children", "expected an array of elements", &*it);
            } else {
                for (std::size_t i = 0; i < it->size(); ++i) {
                    // The path grows with the depth, as in "elements[0].children[2]", and leads to
                    // the element even when it has no name.
                    Element((*it)[i], path + ".children[" + std::to_string(i) + "]", e.children);
                }
            }
        }

        // Checked before copying, so an excessive file is refused before its copies take memory.
        // Three nested repeats of 50 show why: the innermost adds 50, the middle 51 * 50 = 2550,
        // and the outermost would add 2551 * 50 = 127550, far above the limit.
        const std::size_t adding = CountTree(e) * static_cast<std::size_t>(repeat);
        if (built_ + adding > kMaxElements) {
            v_.Fault(label, path, "repeat",
                     "makes the file build more than " + std::to_string(kMaxElements) + " elements",
                     nullptr);
            return;
        }
        built_ += adding;
        for (int i = 0; i < repeat; ++i) {
            LayoutElement copy = e;
            // Without a repeat of its own, an element keeps its placeholders, so that a repeated
            // ancestor can still fill them in.
            if (j.contains("repeat")) {
                SubstituteTree(
                    copy, i,
                    labels.empty() ? std::string() : labels.at(static_cast<std::size_t>(i)));
            }
            // Steps count from the original position: from (0, 100) with a step of (0, -80), three
            // copies lie at y 100, 20 and -60. Children aren't shifted, as their positions are
            // relative to the copy.
            copy.position = e.position + step * static_cast<float>(i);
            out.push_back(std::move(copy));
        }
    }

  private:
    // Counts the element itself and all its descendants. Inner copies are already separate entries
    // in `children`, so they are included.
    static std::size_t CountTree(const LayoutElement& e) {
        std::size_t count = 1;
        for (const LayoutElement& child : e.children) count += CountTree(child);
        return count;
    }

    // An absent field leaves the element's default. A bad one adds a fault and leaves the default
    // as well, so the remaining fields are still checked in the same pass.
    void Fields(const json& j, const std::string& label, const std::string& path,
                LayoutElement& e) {
        // Null means the field is absent, and the readers below and Fault both take null in that
        // sense.
        auto field = [&](const char* name) -> const json* {
            auto it = j.find(name);
            return it == j.end() ? nullptr : &*it;
        };
        if (const json* a = field("anchor")) {
            // IsPair has to stand first, as the comparisons after it index the array.
            if (!IsPair(*a) || (*a)[0] < 0 || (*a)[0] > 1 || (*a)[1] < 0 || (*a)[1] > 1) {
                v_.Fault(label, path, "anchor", "expected [x, y] with each from 0 to 1", a);
            } else {
                e.anchor = Pair(*a);
            }
        }
        if (const json* p = field("position")) {
            if (!IsPair(*p)) {
                v_.Fault(label, path, "position", "expected [x, y] in canvas units", p);
            } else {
                e.position = Pair(*p);
            }
        }
        if (const json* s = field("size")) {
            if (!IsPair(*s) || (*s)[0] <= 0 || (*s)[1] <= 0) {
                v_.Fault(label, path, "size", "expected [width, height], both above 0", s);
            } else {
                e.size = Pair(*s);
                // A panel, look area or overlay with a size of its own no longer fills its parent;
                // the size would have no effect if it did.
                if (FillsByDefault(e.kind)) e.stretch = false;
            }
        }
        ColorField(field("color"), "color", label, path, e.color);
        ColorField(field("labelColor"), "labelColor", label, path, e.labelColor);
        if (const json* l = field("label")) {
            if (!l->is_string()) {
                v_.Fault(label, path, "label", "expected a text", l);
            } else {
                e.label = l->get<std::string>();
            }
        }
        if (const json* f = field("fontSize")) {
            if (!f->is_number_integer() || f->get<int>() < kMinFontSize ||
                f->get<int>() > kMaxFontSize) {
                v_.Fault(label, path, "fontSize",
                         "expected a whole number from " + std::to_string(kMinFontSize) + " to " +
                             std::to_string(kMaxFontSize),
                         f);
            } else {
                e.fontSize = f->get<int>();
            }
        }
        if (const json* a = field("align")) {
            // A value that isn't a text becomes an empty one, which matches no choice and ends in
            // the fault branch.
            std::string text = a->is_string() ? a->get<std::string>() : "";
            if (text == "left") {
                e.align = -1;
            } else if (text == "center") {
                e.align = 0;
            } else if (text == "right") {
                e.align = 1;
            } else {
                v_.Fault(label, path, "align", "expected \"left\", \"center\" or \"right\"", a);
            }
        }
        // The sprite is checked while its placeholders are still in it; the copies get their real
        // names later, in SubstituteTree.
        if (const json* s = field("sprite")) {
            if (!s->is_string() || !IsSpriteName(s->get<std::string>())) {
                v_.Fault(label, path, "sprite",
                         "expected a name of 1 to " + std::to_string(kMaxSpriteName) +
                             " letters, digits, '_' or '-'",
                         s);
            } else {
                e.sprite = s->get<std::string>();
            }
        }
        BoolField(field("active"), "active", label, path, e.active);
        BoolField(field("interactable"), "interactable", label, path, e.interactable);
        BoolField(field("picture"), "picture", label, path, e.picture);
        // A bar starts empty unless the file says otherwise, so this must come before "value" is
        // read.
        if (e.kind == LayoutKind::Bar) e.value = 0;
        NumberField(field("min"), "min", label, path, e.minValue);
        NumberField(field("max"), "max", label, path, e.maxValue);
        NumberField(field("value"), "value", label, path, e.value);
        // Compared once all three are read, since a file may give just some of them: a "max" alone
        // is held against the default minimum. The value is looked at only when the range itself
        // makes sense.
        if (e.maxValue <= e.minValue) {
            v_.Fault(label, path, "max", "expected more than \"min\"", field("max"));
        } else if (e.value < e.minValue || e.value > e.maxValue) {
            v_.Fault(label, path, "value", "expected a number from \"min\" to \"max\"",
                     field("value"));
        }
        if (const json* o = field("orientation")) {
            std::string text = o->is_string() ? o->get<std::string>() : "";
            if (text == "horizontal" || text == "vertical") {
                // Reached for the two accepted words only, so comparing with one of them decides
                // the direction.
                e.vertical = text == "vertical";
            } else {
                v_.Fault(label, path, "orientation", "expected \"horizontal\" or \"vertical\"", o);
            }
        }
        PositiveField(field("cellWidth"), "cellWidth", label, path, e.cellWidth);
        TouchFields(j, label, path, e);
    }

    void TouchFields(const json& j, const std::string& label, const std::string& path,
                     LayoutElement& e) {
        auto field = [&](const char* name) -> const json* {
            auto it = j.find(name);
            return it == j.end() ? nullptr : &*it;
        };
        // A touch button without an input would do nothing, so here the field is required; for the
        // other kinds it has already been faulted as unknown. The name isn't compared with a list
        // of known inputs.
        if (e.kind == LayoutKind::TouchButton) {
            const json* input = field("input");
            if (input == nullptr || !input->is_string() || input->get<std::string>().empty()) {
                v_.Fault(label, path, "input",
                         "expected the name of the input the button holds (\"Fire1\", ...)", input);
            } else {
                e.input = input->get<std::string>();
            }
        }
        if (const json* p = field("basePosition")) {
            if (!IsPair(*p)) {
                v_.Fault(label, path, "basePosition", "expected [x, y] in canvas units", p);
            } else {
                e.basePosition = Pair(*p);
            }
        }
        PositiveField(field("baseSize"), "baseSize", label, path, e.baseSize);
        PositiveField(field("knobSize"), "knobSize", label, path, e.knobSize);
        PositiveField(field("radius"), "radius", label, path, e.radius);
        ColorField(field("knobColor"), "knobColor", label, path, e.knobColor);
    }

    // Leaves `out` alone when the field is absent, so the element's default stands. Zero is
    // refused as well as negative numbers.
    void PositiveField(const json* j, const char* name, const std::string& label,
                       const std::string& path, float& out) {
        if (j == nullptr) return;
        if (!j->is_number() || j->get<float>() <= 0) {
            v_.Fault(label, path, name, "expected a number above 0", j);
            return;
        }
        out = j->get<float>();
    }

    // An absent colour leaves `out` empty instead of filling in a default. The builders can then
    // tell the two apart and choose a fallback that suits the kind.
    void ColorField(const json* j, const char* name, const std::string& label,
                    const std::string& path, std::optional<engine::Color>& out) {
        if (j == nullptr) return;
        std::optional<engine::Color> c =
            j->is_string() ? ParseColor(j->get<std::string>()) : std::nullopt;
        if (!c) {
            v_.Fault(label, path, name, "expected \"#rrggbb\" or \"#rrggbbaa\"", j);
            return;
        }
        out = c;
    }
    void BoolField(const json* j, const char* name, const std::string& label,
                   const std::string& path, bool& out) {
        if (j == nullptr) return;
        if (!j->is_boolean()) {
            v_.Fault(label, path, name, "expected true or false", j);
            return;
        }
        out = j->get<bool>();
    }
    void NumberField(const json* j, const char* name, const std::string& label,
                     const std::string& path, float& out) {
        if (j == nullptr) return;
        if (!j->is_number()) {
            v_.Fault(label, path, name, "expected a number", j);
            return;
        }
        out = j->get<float>();
    }

    Validator& v_;
    std::size_t built_ = 0;  // elements made so far, copies included
};

// Runs on the expanded tree, so copies of a repeat clash unless their names hold a placeholder.
// `seen` is shared by all levels, because BuiltScreen looks elements up by name alone, wherever
// they sit in the tree. Empty names are skipped, having been faulted by the parser.
void CheckUniqueNames(const std::vector<LayoutElement>& elements, std::set<std::string>& seen,
                      Validator& v) {
    for (const LayoutElement& e : elements) {
        if (!e.name.empty() && !seen.insert(e.name).second) {
            v.FileFault("element \"" + e.name +
                        "\" appears twice; names must be unique so scripts can find them");
        }
        CheckUniqueNames(e.children, seen, v);
    }
}

// Only the sign counts: -1 is left, 0 centre and 1 right, the values Fields stores. The text is
// centred vertically in each case.
engine::TextAnchor Alignment(int align) {
    if (align < 0) return engine::TextAnchor::MiddleLeft;
    if (align > 0) return engine::TextAnchor::MiddleRight;
    return engine::TextAnchor::MiddleCenter;
}

// A bare element: an object with its rect, filling the parent or at its anchor.
engine::GameObject& Placed(engine::Engine& e, engine::GameObject& parent, const LayoutElement& el,
                           const std::string& name) {
    engine::GameObject& go = e.CreateGameObject(name, &parent.transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    // When stretching, the element's anchor, position and size are not used.
    if (el.stretch) {
        rect.Stretch();
    } else {
        rect.Anchor(el.anchor, el.position, el.size);
    }
    return go;
}

// Pointers and looks are separate: the stick's zone and the look area pass true with a clear
// colour by default, so they take touches without being seen.
engine::Image& Plate(engine::GameObject& go, engine::Color color, bool takesPointers) {
    auto& image = go.AddComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = takesPointers;
    return image;
}

// The stick takes pointers over its whole rect; its base and knob are only drawn.
engine::GameObject& BuildStick(engine::Engine& e, engine::GameObject& parent,
                               const LayoutElement& el, BuiltScreen& built) {
    engine::GameObject& zone = Placed(e, parent, el, el.name);
    Plate(zone, el.color.value_or(engine::Color::clear()), true);
    engine::GameObject& base = e.CreateGameObject(el.name + "Base", &zone.transform());
    auto& baseRect = base.AddComponent<engine::RectTransform>();
    // Placed from the zone's (0, 0) corner. Without a "basePosition" the base lands in the middle:
    // a zone of 480 by 400 puts it at (240, 200).
    baseRect.Set({0, 0}, {0, 0}, el.basePosition.value_or(el.size * 0.5f),
                 {el.baseSize, el.baseSize});
    Plate(base, engine::Color(1, 1, 1, 0.18f), false);
    // The knob is a child of the base, so it is placed relative to it and goes wherever the base
    // goes.
    engine::GameObject& knob = e.CreateGameObject(el.name + "Knob", &base.transform());
    auto& knobRect = knob.AddComponent<engine::RectTransform>();
    knobRect.sizeDelta = {el.knobSize, el.knobSize};
    Plate(knob, el.knobColor.value_or(engine::Color(1, 1, 1, 0.45f)), false);
    auto& stick = zone.AddComponent<engine::OnScreenStick>();
    // Without a "radius" the knob's travel is half the base's size, so a base 200 wide gives 100.
    stick.radius = el.radius > 0 ? el.radius : el.baseSize / 2;
    stick.background = baseRect;
    stick.handle = knobRect;
    // Base and knob aren't elements of the layout, so BuildElement doesn't record them. Adding
    // them here lets scene code find them under the stick's name plus "Base" or "Knob".
    built.Add(base.name(), base, false);
    built.Add(knob.name(), knob, false);
    return zone;
}

engine::GameObject& BuildTouchButton(engine::Engine& e, engine::GameObject& parent,
                                     const LayoutElement& el) {
    engine::GameObject& go = Placed(e, parent, el, el.name);
    // A default style, used for its colours alone, so that touch buttons match the ordinary ones
    // when the file sets none.
    const ButtonStyle style;
    Plate(go, el.color.value_or(style.background), true);
    // The control holds the named input instead of calling an operation. It has no Button
    // component here and isn't recorded as a button, so the wiring check passes over it.
    go.AddComponent<engine::OnScreenButton>().buttonName = el.input;
    if (!el.label.empty()) {
        engine::Text& text = BuildText(e, go, el.name + "Label", el.label, {0.5f, 0.5f}, {0, 0},
                                       el.size, el.fontSize);
        text.color = el.labelColor.value_or(style.label);
    }
    return go;
}

// Makes one element, records it and then its children, so a parent exists before anything is
// placed under it. Each case must set `made`, which is used without a test after the switch.
engine::GameObject& BuildElement(engine::Engine& e, engine::GameObject& parent,
                                 const LayoutElement& el, BuiltScreen& built) {
    engine::GameObject* made = nullptr;
    bool isButton = false;
    switch (el.kind) {
        case LayoutKind::Panel:
        case LayoutKind::Image:
        case LayoutKind::Bar: {
            // A panel is invisible unless coloured, while an image or bar starts white.
            engine::Color fallback =
                el.kind == LayoutKind::Panel ? engine::Color::clear() : engine::Color::white();
            engine::GameObject& go = BuildPanel(e, parent, el.name, el.color.value_or(fallback));
            // BuildPanel makes a panel that covers its parent, so an element with a fixed place is
            // anchored again here.
            if (!el.stretch)
                go.GetComponent<engine::RectTransform>()->Anchor(el.anchor, el.position, el.size);
            if (el.kind == LayoutKind::Image) {
                if (auto image = go.GetComponent<engine::Image>()) {
                    image->sprite = el.sprite;
                    // A picture that isn't interactable lets pointers through to whatever lies
                    // beneath it.
                    if (!el.interactable) image->raycastTarget = false;
                }
            }
            if (el.kind == LayoutKind::Bar) {
                if (auto image = go.GetComponent<engine::Image>()) {
                    // A filled image shows the part given by fillAmount, so scene code can move
                    // the bar by changing that one number.
                    image->type = engine::ImageType::Filled;
                    image->fillAmount = el.value;
                    image->raycastTarget = false;
                }
            }
            made = &go;
            break;
        }
        case LayoutKind::Text: {
            engine::Text& text = BuildText(e, parent, el.name, el.label, el.anchor, el.position,
                                           el.size, el.fontSize);
            text.alignment = Alignment(el.align);
            // With no colour in the file, the one BuildText chose stays.
            if (el.color) text.color = *el.color;
            made = &text.gameObject();
            break;
        }
        case LayoutKind::Button: {
            ButtonStyle style;
            if (el.color) style.background = *el.color;
            if (el.labelColor) style.label = *el.labelColor;
            style.fontSize = el.fontSize;
            style.picture = el.picture;
            // Built without an operation, since a layout file can't name code. Scene code attaches
            // it afterwards through BuiltScreen::OnClick.
            engine::Button& button = BuildButton(e, parent, el.name, el.label, el.anchor,
                                                 el.position, nullptr, el.size, style);
            button.interactable = el.interactable;
            made = &button.gameObject();
            // Marks the element for the list that UnwiredButtons goes through; the other kinds
            // leave this false.
            isButton = true;
            break;
        }
        case LayoutKind::Slider: {
            engine::Slider& slider = BuildSlider(e, parent, el.name, el.anchor, el.position,
                                                 el.size, el.minValue, el.maxValue, el.value);
            slider.interactable = el.interactable;
            made = &slider.gameObject();
            break;
        }
        case LayoutKind::Scrollbar: {
            engine::Scrollbar& bar =
                BuildScrollbar(e, parent, el.name, el.anchor, el.position, el.size, el.value);
            bar.interactable = el.interactable;
            made = &bar.gameObject();
            break;
        }
        case LayoutKind::Carousel: {
            made = &BuildCarousel(e, parent, el.name, el.anchor, el.position, el.size, el.vertical,
                                  el.cellWidth);
            break;
        }
        case LayoutKind::Stick:
            made = &BuildStick(e, parent, el, built);
            break;
        case LayoutKind::TouchButton:
            made = &BuildTouchButton(e, parent, el);
            break;
        case LayoutKind::LookArea: {
            engine::GameObject& go = Placed(e, parent, el, el.name);
            // The plate gives the look area a surface that pointers can hit.
            Plate(go, el.color.value_or(engine::Color::clear()), true);
            go.AddComponent<engine::TouchLookArea>();
            made = &go;
            break;
        }
        case LayoutKind::Overlay: {
            engine::GameObject& go = Placed(e, parent, el, el.name);
            auto& picture = go.AddComponent<engine::RawImage>();
            picture.color = el.color.value_or(engine::Color::white());
            picture.raycastTarget = false;  // drawn over the controls, never in their way
            made = &go;
            break;
        }
    }
    // Recorded before the children are built, so the order of recording is parent first, then its
    // children in file order.
    built.Add(el.name, *made, isButton);
    for (const LayoutElement& child : el.children) BuildElement(e, *made, child, built);
    return *made;
}

}  // namespace

// Returns a layout only when no fault was found. Bad input is logged and gives an empty result,
// and `file` is used just for messages and never opened here.
std::optional<ScreenLayout> ParseScreenLayout(const std::string& text, const std::string& file) {
    Validator v(file);
    // The last argument turns exceptions off: text that isn't valid JSON comes back as a discarded
    // value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        v.FileFault("is not valid JSON");
        v.LogAll();
        return std::nullopt;
    }
    ScreenLayout layout;
    layout.file = file;
    if (!j.is_object() || !j.contains("elements") || !j["elements"].is_array()) {
        v.FileFault("expected an object with an \"elements\" array");
    } else {
        for (const auto& item : j.items()) {
            // JSON has no comments of its own, so a top-level "comment" is let through and
            // ignored.
            if (item.key() != "elements" && item.key() != "comment") {
                v.FileFault("unknown top-level field \"" + item.key() + "\"");
            }
        }
        Parser parser(v);
        const json& elements = j["elements"];
        for (std::size_t i = 0; i < elements.size(); ++i) {
            parser.Element(elements[i], "elements[" + std::to_string(i) + "]", layout.elements);
        }
        // Names are compared once all elements are in, since a clash can lie between distant
        // branches.
        std::set<std::string> seen;
        CheckUniqueNames(layout.elements, seen, v);
    }
    // One fault is enough to reject the screen, so scenes never get half of one.
    if (!v.ok()) {
        v.LogAll();
        return std::nullopt;
    }
    return layout;
}

// An unreadable file is logged and gives an empty result, like a faulty one, so callers have one
// case to handle.
std::optional<ScreenLayout> LoadScreenLayout(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("Screen layout not found: " + file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseScreenLayout(text.str(), file.string());
}

// Takes a bare file name such as "loading.json" and looks for it in the "ui" folder of the assets.
std::optional<ScreenLayout> LoadUiLayout(const std::string& fileName) {
    return LoadScreenLayout(AssetDirectory() / "ui" / fileName);
}

// ---- BuiltScreen ----

engine::Ref<engine::GameObject> BuiltScreen::Object(const std::string& name) const {
    auto it = objects_.find(name);
    // An empty reference counts as missing just like an unknown name. Both are logged and return
    // an empty reference, which the caller has to test.
    if (it == objects_.end() || !it->second) {
        engine::Log::Error("Screen layout " + file_ + " has no element \"" + name + "\"");
        return {};
    }
    return it->second;
}

void BuiltScreen::MissingComponent(const std::string& name) const {
    engine::Log::Error("Screen layout " + file_ + ": element \"" + name +
                       "\" is not of the kind the scene expects");
}

// Adds a listener, so a second call for the same name makes both operations run. When the button
// isn't found nothing is marked as wired, and a recorded button of that name still shows up in
// UnwiredButtons.
void BuiltScreen::OnClick(const std::string& name, std::function<void()> operation) {
    engine::Ref<engine::Button> button = Get<engine::Button>(name);
    if (!button) return;
    button->onClick.AddListener(std::move(operation));
    wired_[name] = true;
}

// Knows only of wiring done through OnClick; a listener added straight to a button doesn't count.
// Names come out in the order the buttons were built.
std::vector<std::string> BuiltScreen::UnwiredButtons() const {
    std::vector<std::string> out;
    for (const std::string& name : buttons_) {
        if (!wired_.contains(name)) out.push_back(name);
    }
    return out;
}

// Meant to run after the last OnClick, as buttons still waiting for theirs are logged as errors. A
// screen without buttons passes.
bool BuiltScreen::CheckAllButtonsWired() const {
    std::vector<std::string> unwired = UnwiredButtons();
    for (const std::string& name : unwired) {
        engine::Log::Error("Screen layout " + file_ + ": button \"" + name +
                           "\" calls no operation");
    }
    return unwired.empty();
}

// A name that is already there has its object replaced, which is why the parser insists on unique
// names.
void BuiltScreen::Add(const std::string& name, engine::GameObject& object, bool isButton) {
    objects_[name] = engine::Ref<engine::GameObject>(&object);
    if (isButton) buttons_.push_back(name);
}

BuiltScreen BuildScreenLayout(engine::Engine& e, engine::GameObject& parent,
                              const ScreenLayout& layout) {
    BuiltScreen built;
    // Set first, so that messages logged from this screen can name its file.
    built.SetFile(layout.file);
    for (const LayoutElement& el : layout.elements) BuildElement(e, parent, el, built);
    // Deactivated once everything is built, so scene code can still wire the hidden parts.
    std::vector<const LayoutElement*> stack;
    // Walks the tree with a stack of its own. The order doesn't matter, since each element's flag
    // is applied by itself.
    for (const LayoutElement& el : layout.elements) stack.push_back(&el);
    while (!stack.empty()) {
        const LayoutElement* el = stack.back();
        stack.pop_back();
        if (!el->active) {
            // Looked up by name, which finds the right object because names are unique within the
            // file.
            if (auto go = built.Object(el->name)) go->SetActive(false);
        }
        // Children of an inactive element are visited too, so one marked inactive stays hidden
        // when its parent is shown later.
        for (const LayoutElement& child : el->children) stack.push_back(&child);
    }
    return built;
}

}  // namespace game
