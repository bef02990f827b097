#pragma once

// Edits one list of application identifiers through a binding from its owner: one row per entry with
// a button that removes it, a field with "Add" for a typed identifier, and a menu of the running
// applications, read afresh each time it opens. What the list means is the owner's business.

#include "platform/RunningApplication.hpp"
#include "views/settings/KeyedRows.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QPushButton;

namespace quillmar {

class Localizer;

struct AppListBinding {
    std::function<std::vector<std::string>()> read;
    // One saved change of the list.
    std::function<void(std::vector<std::string>)> write;
};

class AppListEditor final : public QWidget {
public:
    using RunningSource = std::function<std::vector<RunningApplication>()>;

    AppListEditor(AppListBinding binding, RunningSource running, const Localizer& localizer,
                  QWidget* parent = nullptr);

    // Shows `bundles`; never writes.
    void sync(const std::vector<std::string>& bundles);

    QLineEdit& draftField() const { return *draft_; }
    QPushButton& addButton() const { return *add_; }
    QMenu& runningMenu() const { return *running_; }

private:
    QWidget* makeRow(const std::string& bundle);
    void add(const std::string& bundle);
    void addDraft();
    void remove(const std::string& bundle);
    void fillRunningMenu();

    AppListBinding binding_;
    RunningSource source_;
    const Localizer& localizer_;
    KeyedRows<std::string> rows_;
    QLineEdit* draft_;
    QPushButton* add_;
    QMenu* running_;
};

} // namespace quillmar
