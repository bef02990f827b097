#include "views/settings/ApplicationsPage.hpp"

#include "views/SymbolIcon.hpp"
#include "views/settings/RulePresenter.hpp"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillmar {

namespace {

// The coordinator's running regular applications. It names a nameless application by its identifier
// and leaves this program out, so such an application sorts under its identifier.
std::vector<RunningApplication> coordinatorApplications(CoordinatorPort& coordinator) {
    std::vector<RunningApplication> list;
    for (const RunningApp& application : coordinator.applicationsWithoutWindows({}))
        list.push_back({application.pid, application.bundle, application.name, application.hidden, false,
                        ActivationPolicy::regular});
    return list;
}

} // namespace

ApplicationsPage::ApplicationsPage(const SettingsContext& context, AppListEditor::RunningSource running,
                                   QWidget* parent)
    : SettingsPage(context, parent) {
    if (!running)
        running = [this] { return coordinatorApplications(coordinator()); };
    excluded_ = listEditor("Excluded Applications", &Preferences::excluded, running);
    floating_ = listEditor("Floating Applications", &Preferences::floating, running);

    FormGroup& group = addGroup("Placement rules");
    group.addText(
        text("Exclusions take priority. A matching title rule takes priority over an app-wide rule, then "
             "rules are evaluated in list order. Placement runs when a matching window becomes eligible "
             "or the rule changes."),
        Font::body, true);
    rules_ = std::make_unique<KeyedRows<UUID, RuleEditor>>(group.rows(), group.rows().count());
    addRule_ = button(text("Add Rule"));
    addRule_->setIcon(symbolIcon("plus"));
    group.addRow(widgetRow({addRule_}));
    connect(addRule_, &QPushButton::clicked, this,
            [this] { edit([](Preferences& preferences) { preferences.rules.push_back(PlacementRule{}); }); });

    watchPreferences();
    watch(coordinator().displays);
    syncNow();
}

AppListEditor* ApplicationsPage::listEditor(std::string_view title,
                                            std::vector<std::string> Preferences::*list,
                                            const AppListEditor::RunningSource& running) {
    AppListBinding binding{
        [this, list] { return coordinator().preferences().*list; },
        [this, list](std::vector<std::string> bundles) {
            edit([&](Preferences& preferences) { preferences.*list = std::move(bundles); });
        },
    };
    auto* editor = new AppListEditor(std::move(binding), running, localizer());
    addGroup(title).addRow(editor);
    return editor;
}

RuleEditor* ApplicationsPage::makeRuleEditor(const UUID& id) {
    RuleEditorActions actions{
        [this](const UUID& rule, const std::function<void(PlacementRule&)>& change) {
            editById(&Preferences::rules, rule, change);
        },
        [this](const UUID& rule) {
            if (auto moved = ruleMovedUp(coordinator().preferences().rules, rule))
                edit([&](Preferences& preferences) { preferences.rules = std::move(*moved); });
        },
        // Written even when the rule is already gone, like any press of the button.
        [this](const UUID& rule) {
            edit([&](Preferences& preferences) { preferences.rules = withoutRule(preferences.rules, rule); });
        },
    };
    return new RuleEditor(id, std::move(actions), localizer());
}

void ApplicationsPage::sync() {
    const Preferences& preferences = coordinator().preferences();
    excluded_->sync(preferences.excluded);
    floating_->sync(preferences.floating);
    const std::vector<DisplayInfo>& displays = coordinator().displays.get();
    rules_->reconcile(
        preferences.rules, [](const PlacementRule& rule) { return rule.id; },
        [this](const PlacementRule& rule) { return makeRuleEditor(rule.id); },
        [&](RuleEditor& editor, const PlacementRule& rule) {
            editor.sync(rule, canMoveRuleUp(preferences.rules, rule.id), displays);
        });
}

} // namespace quillmar
