/*
 * Adds a script command that damages scene objects by name. Registration stores a factory that
 * turns the arguments into a command object, whose single Run finds its targets, messages them and
 * reports done.
 */
#include "app/debug_commands.h"

#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"

namespace app {
namespace {

class DamageCommand : public ScenarioCommand {
  public:
    DamageCommand(std::string name, float amount) : name_(std::move(name)), amount_(amount) {}

    Step Run(ScenarioContext& context) override {
        // Collect first: a receiver may destroy or create objects.
        std::vector<engine::Ref<engine::GameObject>> targets;
        for (engine::GameObject* go : context.engine().allObjects()) {
            if (go->activeInHierarchy() && go->name() == name_) targets.emplace_back(go);
        }
        for (auto& target : targets) {
            // An earlier target's damage may have destroyed this one; its Ref then tests false and
            // it is skipped.
            if (target) target->SendMessageUpwards("Damage", amount_);
        }
        // Counts the matches collected, skipped ones included; no match at all still ends as Done.
        engine::Log::Info("damage " + engine::FormatFloat(amount_) + " to " +
                          std::to_string(targets.size()) + " objects named " + name_);
        return Step::Done;
    }

  private:
    std::string name_;
    float amount_;
};

}  // namespace

void RegisterDebugScenarioCommands(ScenarioCommandRegistry& r) {
    r.Register("damage", "damage NAME AMOUNT",
               [](const CommandArguments& a) -> std::unique_ptr<ScenarioCommand> {
                   a.ExpectCount(2, 2);
                   return std::make_unique<DamageCommand>(a.Text(0), a.Number(1));
               });
}

}  // namespace app
