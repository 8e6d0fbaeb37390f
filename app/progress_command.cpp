/*
 * Shows, changes or deletes the saved progress from the command line through DataCentre, which
 * holds the record, and PreferenceFile, which stands for the file. Words are split into options
 * and operands, the data directory is set and checked, and then one command runs while a log sink
 * passes warnings and errors to the error stream. Record and file state are process-wide, so show,
 * set and reset each call Forget before they touch the file, and the entry point calls it again at
 * the end. Exit codes are 0 for done, 1 for a failure or a declined reset, and 2 for a wrong
 * command line.
 */
#include "app/progress_command.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"

namespace app {
namespace {

using game::DataCentre;
using game::PreferenceFile;
using game::SavedField;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kUsageText =
    "usage: scrapline progress show [--data-dir DIR]\n"
    "       scrapline progress set FIELD VALUE [--data-dir DIR]\n"
    "       scrapline progress reset [--yes] [--data-dir DIR]\n"
    "FIELD is a saved field such as Coins, or an element such as UnlockPistol[1].\n";

// `words` holds the command first and its operands after it. An unset `dataDir` leaves the
// process's data path as it is.
struct Options {
    std::vector<std::string> words;
    std::optional<std::string> dataDir;
    bool yes = false;
    bool help = false;
};

// nullopt (with the reason on err) when the words do not parse.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Negative numbers are values, not options ("-Infinity" included, so that it is refused
        // as a value rather than taken for an unknown option).
        const bool looksLikeNumber =
            arg.size() > 1 && arg[0] == '-' &&
            (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.' || arg[1] == ',' ||
             engine::ParseFloat(arg).has_value());
        // Tested before the options, so in "set Coins -5" the "-5" stays an operand. After "--"
        // every word is an operand, even "--yes".
        if (optionsEnded || looksLikeNumber) {
            options.words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--data-dir") {
            // The next word is taken whatever it looks like, provided it is not empty. When the
            // option is repeated, the last directory wins.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "error: --data-dir needs a directory\n";
                return std::nullopt;
            }
            options.dataDir = args[++i];
        } else if (arg.rfind("--data-dir=", 0) == 0) {
            options.dataDir = arg.substr(std::string_view("--data-dir=").size());
            if (options.dataDir->empty()) {
                err << "error: --data-dir needs a directory\n";
                return std::nullopt;
            }
        } else if (arg == "--yes" || arg == "-y") {
            options.yes = true;
        } else if (arg == "--help" || arg == "-h" || arg == "help") {
            // The bare word "help" counts anywhere on the line, so a text field can be given the
            // value "help" only after "--".
            options.help = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "error: unknown option " << arg << "\n";
            return std::nullopt;
        } else {
            // A lone "-" arrives here as well, because the option test above asks for more than
            // one character.
            options.words.push_back(arg);
        }
    }
    return options;
}

// One saved value: a scalar field or one element of an array field.
struct FieldRef {
    // Points into the table that DataCentre::SavedFields() returns, so a reference is good only as
    // long as that table stays in place. For a single value the element remains 0.
    const SavedField* field = nullptr;
    std::size_t element = 0;
};

// Writes the name in the form FindField reads, so what `show` prints, such as UnlockPistol[1], can
// be handed to `set`.
std::string DisplayName(const FieldRef& ref) {
    std::string name(ref.field->name);
    if (ref.field->isArray) name += "[" + std::to_string(ref.element) + "]";
    return name;
}

// `first` is a variant of pointers to the field's first element; visiting it yields the stored
// type, and indexing works for single values too, as their element is 0.
std::string ValueText(const FieldRef& ref) {
    return std::visit(
        [&](auto* first) -> std::string {
            using T = std::remove_pointer_t<decltype(first)>;
            const T& value = first[ref.element];
            if constexpr (std::is_same_v<T, int>) return std::to_string(value);
            if constexpr (std::is_same_v<T, float>) return engine::FormatFloat(value);
            if constexpr (std::is_same_v<T, bool>) return value ? "True" : "False";
            if constexpr (std::is_same_v<T, std::string>) return value;
        },
        ref.field->first);
}

// Splits the text at the first bracket and then looks the name up. "UnlockPistol[1]" has it at
// position 12, which leaves "1]" to check, the element number 1 and the name "UnlockPistol".
std::optional<FieldRef> FindField(std::string_view text, std::ostream& err) {
    std::string_view name = text;
    std::optional<std::size_t> element;
    if (auto open = text.find('['); open != std::string_view::npos) {
        std::string_view digits = text.substr(open + 1);
        // Refuses "Name[", "Name[1" and "Name[1]x" alike, since the closing bracket must be the
        // last character.
        if (digits.empty() || digits.back() != ']') {
            err << "error: \"" << text << "\" is not a field name; write an element as Name[0]\n";
            return std::nullopt;
        }
        digits.remove_suffix(1);
        std::optional<int> index = engine::ParseInt(digits);
        // "Name[]" leaves no digits at this point. The empty test has to stand before front(),
        // which must not be called on an empty view.
        if (!index || *index < 0 || digits.empty() || digits.front() == '+') {
            err << "error: \"" << digits << "\" is not an element number\n";
            return std::nullopt;
        }
        name = text.substr(0, open);
        element = static_cast<std::size_t>(*index);
    }
    for (const SavedField& field : DataCentre::SavedFields()) {
        if (field.name != name) continue;
        // A bare list name is refused instead of meaning element 0, so `set` cannot change the
        // first element by accident.
        if (field.isArray && !element) {
            err << "error: " << name << " holds " << field.length << " elements; name one, such as "
                << name << "[0]\n";
            return std::nullopt;
        }
        if (!field.isArray && element) {
            err << "error: " << name << " is a single value, not a list\n";
            return std::nullopt;
        }
        // With a length of 3, element 2 is the last one accepted and 3 gets the message "elements
        // 0 to 2".
        if (element && *element >= field.length) {
            err << "error: " << name << " has elements 0 to " << field.length - 1 << "\n";
            return std::nullopt;
        }
        return FieldRef{&field, element.value_or(0)};
    }
    err << "error: \"" << name
        << "\" is not a saved field (`scrapline progress show` lists them)\n";
    return std::nullopt;
}

// Takes true, false, 1 and 0 in any letter case; other words, "yes" among them, give nullopt. The
// cast to unsigned char is needed because tolower is undefined for negative char values.
std::optional<bool> ParseBool(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    return std::nullopt;
}

// Stores text into the field, or says on err why it cannot.
bool Assign(const FieldRef& ref, std::string_view text, std::ostream& err) {
    const SavedField& field = *ref.field;
    const std::string name = DisplayName(ref);
    // Both bounds are included. Only numbers pass through this check; True/False and text fields
    // have no range.
    auto inRange = [&](double value) {
        if (value >= field.minimum && value <= field.maximum) return true;
        err << "error: " << name << " must lie between " << engine::FormatFloat(field.minimum)
            << " and " << engine::FormatFloat(field.maximum) << "\n";
        return false;
    };
    return std::visit(
        [&](auto* first) -> bool {
            using T = std::remove_pointer_t<decltype(first)>;
            // Refers to the live record. It is written only after every check has passed, so a
            // refused value leaves the record as it was.
            T& target = first[ref.element];
            if constexpr (std::is_same_v<T, int>) {
                std::optional<int> value = engine::ParseInt(text);
                if (!value) {
                    err << "error: " << name << " takes a whole number, not \"" << text << "\"\n";
                    return false;
                }
                if (!inRange(*value)) return false;
                target = *value;
            } else if constexpr (std::is_same_v<T, float>) {
                std::optional<float> value = engine::ParseFloat(text);
                // Tested before the range, so "Infinity" is answered with "takes a finite number"
                // and not with the limits.
                if (!value || !std::isfinite(*value)) {
                    err << "error: " << name << " takes a finite number, not \"" << text << "\"\n";
                    return false;
                }
                if (!inRange(*value)) return false;
                target = *value;
            } else if constexpr (std::is_same_v<T, bool>) {
                std::optional<bool> value = ParseBool(text);
                if (!value) {
                    err << "error: " << name << " takes True or False, not \"" << text << "\"\n";
                    return false;
                }
                target = *value;
            } else {
                // Text is stored as given, an empty one included.
                target = std::string(text);
            }
            return true;
        },
        field.first);
}

// Loads the record afresh from the current data directory.
void LoadRecord() {
    // Reset comes before Load, so a field that Load does not fill holds its initial value and not
    // one left over from earlier in the process.
    PreferenceFile::Forget();
    DataCentre::ResetToInitialValues();
    DataCentre::Load();
}

// The file is there but could not be read: say so, and touch nothing.
bool RecordUnreadable(std::ostream& err) {
    // Meaningful only after LoadRecord, as it asks about the read just made. Without this stop
    // `set` would go on to save a record built from initial values.
    if (!PreferenceFile::FileUnreadable()) return false;
    err << "error: cannot read " << PreferenceFile::FilePath().string()
        << "; it was left as it is and nothing was changed\n";
    return true;
}

int Show(std::ostream& out, std::ostream& err) {
    LoadRecord();
    if (RecordUnreadable(err)) return kFailed;
    for (const SavedField& field : DataCentre::SavedFields()) {
        // Relies on a single value having a length of 1; with 0 it would not be listed.
        for (std::size_t i = 0; i < field.length; ++i) {
            FieldRef ref{&field, i};
            out << DisplayName(ref) << " = " << ValueText(ref) << "\n";
        }
    }
    return kOk;
}

int Set(std::string_view fieldText, std::string_view valueText, std::ostream& out,
        std::ostream& err) {
    // The name is checked before the file is touched, so a typo costs no read. The value has to
    // wait until after LoadRecord, which would overwrite it.
    std::optional<FieldRef> ref = FindField(fieldText, err);
    if (!ref) return kUsage;
    LoadRecord();
    if (RecordUnreadable(err)) return kFailed;
    if (!Assign(*ref, valueText, err)) return kUsage;
    DataCentre::Save();
    // The outcome of the save is read from PreferenceFile. Only a successful write is synced and
    // confirmed.
    if (PreferenceFile::LastFlushFailed()) {
        err << "error: could not write " << PreferenceFile::FilePath().string() << "\n";
        return kFailed;
    }
    PreferenceFile::SyncToDisk();
    // Read back from the record, so the user sees the value as stored: "1" for a True/False field
    // is shown as "True".
    out << DisplayName(*ref) << " = " << ValueText(*ref) << "\n";
    return kOk;
}

// Trims both ends and ignores case, so " Yes " counts. The trailing trim also drops the carriage
// return that getline leaves from a Windows line ending. A blank answer is a no, as the [y/N]
// prompt says.
bool IsYes(std::string answer) {
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) {
        answer.pop_back();
    }
    std::size_t start = answer.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    answer.erase(0, start);
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

// Works on the file without loading the record, so a file that `show` cannot read can still be
// removed. When there is no file, nothing is asked and the result is success.
int Reset(bool yes, std::ostream& out, std::ostream& err, std::istream& in) {
    PreferenceFile::Forget();
    const std::filesystem::path file = PreferenceFile::FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        out << "No saved progress in " << file.parent_path().string() << "\n";
        return kOk;
    }
    if (!yes) {
        // Flushed so that the question is visible before the program waits. At the end of input
        // the answer stays empty, which keeps the progress.
        out << "Reset all progress? [y/N] " << std::flush;
        std::string answer;
        std::getline(in, answer);
        if (!IsYes(answer)) {
            out << "Progress kept.\n";
            return kFailed;
        }
    }
    if (!std::filesystem::remove(file, ec) || ec) {
        err << "error: could not remove " << file.string() << ": " << ec.message() << "\n";
        return kFailed;
    }
    // Brings the record in memory in line with the file that is now gone.
    DataCentre::ResetToInitialValues();
    out << "Progress reset.\n";
    return kOk;
}

// A command is matched together with its operand count, so "set Coins" passes all three tests and
// is then reported as a wrong number of arguments, not as unknown. Help wins over whatever command
// was given, and --yes has no effect outside `reset`.
int Run(const Options& options, std::ostream& out, std::ostream& err, std::istream& in) {
    if (options.help) {
        out << kUsageText;
        return kOk;
    }
    const std::vector<std::string>& words = options.words;
    const std::string command = words.empty() ? std::string() : words[0];
    const std::size_t operands = words.empty() ? 0 : words.size() - 1;
    if (command == "show" && operands == 0) return Show(out, err);
    if (command == "set" && operands == 2) return Set(words[1], words[2], out, err);
    if (command == "reset" && operands == 0) return Reset(options.yes, out, err, in);
    if (command.empty()) {
        err << "error: no progress command given\n";
    } else if (command != "show" && command != "set" && command != "reset") {
        err << "error: unknown progress command \"" << command << "\"\n";
    } else {
        err << "error: wrong number of arguments for " << command << "\n";
    }
    err << kUsageText;
    return kUsage;
}

}  // namespace

// Sets up the surroundings of one command and takes them down again; the command itself runs in
// Run.
int RunProgressCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::istream& in) {
    std::optional<Options> options = ParseOptions(args, err);
    if (!options) {
        err << kUsageText;
        return kUsage;
    }
    // Has to come before the directory check and any file access, which both use this process-wide
    // path.
    if (options->dataDir) engine::Application::SetPersistentDataPath(*options->dataDir);
    // Help needs no data directory, so it is shown even when the directory is unusable.
    if (!options->help) {
        const std::filesystem::path& dir = engine::Application::persistentDataPath();
        if (const std::string problem = engine::Application::DataDirectoryProblem(dir);
            !problem.empty()) {
            err << "error: the data directory " << dir.string() << " " << problem << "\n";
            // A path that is no directory counts as a wrong command line, any other problem as a
            // failure. The choice compares the exact wording from DataDirectoryProblem, so a
            // change to that text changes the exit code here.
            return problem == "is not a directory" ? kUsage : kFailed;
        }
    }
    // What the store finds wrong in the file is worth telling the user.
    int sink = engine::Log::AddSink([&err](const engine::LogLine& line) {
        // Informational lines are dropped so that they do not mix with the command's own messages.
        if (line.level == engine::LogLevel::Info) return;
        err << engine::Log::LevelName(line.level) << ": " << line.text << "\n";
    });
    // Starts as a failure, so a command that throws returns 1.
    int result = kFailed;
    // Catching here ensures that the sink, which holds a reference to `err`, is removed before the
    // function returns.
    try {
        result = Run(*options, out, err, in);
    } catch (const std::exception& error) {
        err << "error: " << error.what() << "\n";
    }
    engine::Log::RemoveSink(sink);
    // Makes later code in the same process start from the file again instead of from what this
    // command left behind.
    PreferenceFile::Forget();
    return result;
}

}  // namespace app
