/*
 * Edits two application lists and the placement rules, all kept in Preferences. The editors read
 * and write through callbacks into the coordinator, and sync() hands them the stored state again.
 * Rules are addressed by id, not position, because one RuleEditor can serve different rules as the
 * list scrolls. sync() passes only the rule ids to the rows; a rule's contents are read from the
 * preferences when its row is filled.
 */
#include "views/settings/ApplicationsPage.hpp"

#include "platform/Platform.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/RulePresenter.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include <unordered_set>

namespace quillmar {

namespace {

// The coordinator's running regular applications, without this program. The coordinator names a
// nameless application by its identifier; the desktop's own list says which ones have no name, so
// that they sort as the empty name.
std::vector<RunningApplication> coordinatorApplications(CoordinatorViewPort& coordinator,
                                                        const Platform* platform) {
    std::unordered_set<std::int32_t> nameless;
    if (platform)
        for (const RunningApplication& application : platform->workspace.runningApplications())
            if (!application.localizedName)
                nameless.insert(application.pid);
    std::vector<RunningApplication> list;
    for (const RunningApp& application : coordinator.applicationsWithoutWindows({}))
        list.push_back({application.pid, application.bundle,
                        nameless.contains(application.pid) ? std::nullopt : std::optional(application.name),
                        application.hidden, false, ActivationPolicy::regular});
    return list;
}

} // namespace

ApplicationsPage::ApplicationsPage(const SettingsContext& context, AppListEditor::RunningSource running,
                                   QWidget* parent)
    : SettingsPage(context, parent) {
    // The platform pointer is copied out of the context, because the callback can run after the
    // constructor has returned.
    if (!running)
        running = [this, platform = context.platform] {
            return coordinatorApplications(coordinator(), platform);
        };
    excluded_ = listEditor("Excluded Applications", &Preferences::excluded, running);
    floating_ = listEditor("Floating Applications", &Preferences::floating, running);

    FormGroup& group = addGroup("Placement rules");
    group.addText(
        text("Exclusions take priority. A matching title rule takes priority over an app-wide rule, then "
             "rules are evaluated in list order. Placement runs when a matching window becomes eligible "
             "or the rule changes."),
        Font::body, true);
    // The first callback builds an editor and the second fills it for a row. sync() passes the ids
    // in rule order, so the row index also addresses the stored rules. The id is bound on each
    // fill, since the editor starts with a placeholder or may have shown another rule.
    rules_ = new WindowedRows<UUID, RuleEditor>(
        [this] { return makeRuleEditor(); },
        [this](RuleEditor& editor, std::size_t index) {
            const std::vector<PlacementRule>& rules = coordinator().preferences().rules;
            editor.bind(rules[index].id);
            editor.sync(rules[index], canMoveRuleUp(rules, rules[index].id), coordinator().displays.get());
        });
    group.addRow(rules_);
    addRule_ = button(text("Add Rule"));
    addRule_->setIcon(symbolIcon("plus"));
    group.addRow(widgetRow({addRule_}));
    connect(addRule_, &QPushButton::clicked, this,
            [this] { edit([](Preferences& preferences) { preferences.rules.push_back(PlacementRule{}); }); });

    watchPreferences();
    // The displays are handed to the rule editors as rows are filled, so a change in them calls
    // for a sync as well.
    watch(coordinator().displays);
    syncNow();
}

AppListEditor* ApplicationsPage::listEditor(std::string_view title,
                                            std::vector<std::string> Preferences::*list,
                                            const AppListEditor::RunningSource& running) {
    // The member pointer is captured by value, which lets one function serve both lists. The
    // getter reads the preferences on each call, so it follows edits made elsewhere.
    AppListBinding binding{
        [this, list] { return coordinator().preferences().*list; },
        [this, list](std::vector<std::string> bundles) {
            // The new list is captured by reference and moved from, so the change has to run
            // before edit() returns.
            edit([&](Preferences& preferences) { preferences.*list = std::move(bundles); });
        },
    };
    auto* editor = new AppListEditor(std::move(binding), running, localizer());
    addGroup(title).addRow(editor);
    return editor;
}

RuleEditor* ApplicationsPage::makeRuleEditor() {
    RuleEditorActions actions{
        [this](const UUID& rule, const std::function<void(PlacementRule&)>& change) {
            editById(&Preferences::rules, rule, change);
        },
        [this](const UUID& rule) {
            // The new order is computed before the edit, and when there is none nothing is
            // written.
            if (auto moved = ruleMovedUp(coordinator().preferences().rules, rule))
                edit([&](Preferences& preferences) { preferences.rules = std::move(*moved); });
        },
        // Written even when the rule is already gone, like any press of the button.
        [this](const UUID& rule) {
            edit([&](Preferences& preferences) { preferences.rules = withoutRule(preferences.rules, rule); });
        },
    };
    // The id is a placeholder until the row's fill callback binds the editor to a rule.
    return new RuleEditor(UUID(), std::move(actions), localizer());
}

void ApplicationsPage::sync() {
    const Preferences& preferences = coordinator().preferences();
    excluded_->sync(preferences.excluded);
    floating_->sync(preferences.floating);
    std::vector<UUID> ids;
    ids.reserve(preferences.rules.size());
    for (const PlacementRule& rule : preferences.rules)
        ids.push_back(rule.id);
    rules_->setItems(std::move(ids));
}

} // namespace quillmar
