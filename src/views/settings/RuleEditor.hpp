#pragma once

// The editor of one placement rule: its identifier and title fields, its display and region pickers,
// its three switches, and the buttons that move it up and delete it. Bound to one rule id at a time
// (a list in view hands editors on as it scrolls); every edit names that id, never a place in the list.

#include "models/DisplayInfo.hpp"
#include "models/PlacementRule.hpp"
#include "models/Snap.hpp"
#include "models/UUID.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QToolButton;

namespace quillmar {

class Localizer;

struct RuleEditorActions {
    std::function<void(const UUID&, const std::function<void(PlacementRule&)>&)> edit;
    std::function<void(const UUID&)> moveUp;
    std::function<void(const UUID&)> remove;
};

class RuleEditor final : public QWidget {
public:
    RuleEditor(UUID id, RuleEditorActions actions, const Localizer& localizer, QWidget* parent = nullptr);

    // Edits from now on name `id`.
    void bind(const UUID& id) { id_ = id; }
    // Shows the stored rule; never writes.
    void sync(const PlacementRule& rule, bool canMoveUp, const std::vector<DisplayInfo>& displays);

    const UUID& id() const { return id_; }
    QLineEdit& bundleField() const { return *bundle_; }
    QLineEdit& titleField() const { return *title_; }
    QComboBox& displayPicker() const { return *display_; }
    QComboBox& regionPicker() const { return *region_; }
    QToolButton& moveUpButton() const { return *moveUp_; }
    QToolButton& deleteButton() const { return *delete_; }
    QCheckBox& enabledToggle() const { return *enabled_; }
    QCheckBox& floatingToggle() const { return *floating_; }
    QCheckBox& excludedToggle() const { return *excluded_; }

private:
    void edit(const std::function<void(PlacementRule&)>& change) { actions_.edit(id_, change); }

    UUID id_;
    RuleEditorActions actions_;
    const Localizer& localizer_;
    QFrame* divider_;
    QLineEdit* bundle_;
    QToolButton* moveUp_;
    QToolButton* delete_;
    QLineEdit* title_;
    QComboBox* display_;
    QComboBox* region_;
    QCheckBox* enabled_;
    QCheckBox* floating_;
    QCheckBox* excluded_;
    // What each picker entry stands for, as last shown.
    std::vector<std::optional<std::string>> displayValues_;
    std::vector<std::optional<Snap>> regionValues_;
};

} // namespace quillmar
