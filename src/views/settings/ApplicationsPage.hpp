#pragma once

// The Applications section: the excluded and the floating applications, each in an application list
// editor, and the placement rules, one editor per rule in list order, with "Add Rule".

#include "views/settings/AppListEditor.hpp"
#include "views/settings/KeyedRows.hpp"
#include "views/settings/RuleEditor.hpp"
#include "views/settings/SettingsPage.hpp"

class QPushButton;

namespace quillmar {

class ApplicationsPage final : public SettingsPage {
public:
    // Without a source of running applications, the coordinator's list stands in for it.
    explicit ApplicationsPage(const SettingsContext& context, AppListEditor::RunningSource running = {},
                              QWidget* parent = nullptr);

    AppListEditor& excludedEditor() const { return *excluded_; }
    AppListEditor& floatingEditor() const { return *floating_; }
    // The editor of the rule with `id`, else null.
    RuleEditor* ruleEditor(const UUID& id) const { return rules_->row(id); }
    QPushButton& addRuleButton() const { return *addRule_; }

protected:
    void sync() override;

private:
    AppListEditor* listEditor(std::string_view title, std::vector<std::string> Preferences::*list,
                              const AppListEditor::RunningSource& running);
    RuleEditor* makeRuleEditor(const UUID& id);

    AppListEditor* excluded_;
    AppListEditor* floating_;
    std::unique_ptr<KeyedRows<UUID, RuleEditor>> rules_;
    QPushButton* addRule_;
};

} // namespace quillmar
