#pragma once

// The Applications section: the excluded and the floating applications, each in an application list
// editor, and the placement rules in list order, with "Add Rule". Rule editors are built only for
// the rules in view and handed on as the list scrolls, so a list of any length opens at once.

#include "views/settings/AppListEditor.hpp"
#include "views/settings/RuleEditor.hpp"
#include "views/settings/SettingsPage.hpp"
#include "views/settings/WindowedRows.hpp"

class QPushButton;

namespace quillmar {

class ApplicationsPage final : public SettingsPage {
public:
    // Without a source of running applications, the coordinator's list stands in for it.
    explicit ApplicationsPage(const SettingsContext& context, AppListEditor::RunningSource running = {},
                              QWidget* parent = nullptr);

    AppListEditor& excludedEditor() const { return *excluded_; }
    AppListEditor& floatingEditor() const { return *floating_; }
    // The editor of the rule with `id` while one is built (the rule is in view), else null.
    RuleEditor* ruleEditor(const UUID& id) const { return rules_->row(id); }
    QPushButton& addRuleButton() const { return *addRule_; }

protected:
    void sync() override;

private:
    AppListEditor* listEditor(std::string_view title, std::vector<std::string> Preferences::*list,
                              const AppListEditor::RunningSource& running);
    RuleEditor* makeRuleEditor();

    AppListEditor* excluded_;
    AppListEditor* floating_;
    WindowedRows<UUID, RuleEditor>* rules_;
    QPushButton* addRule_;
};

} // namespace quillmar
