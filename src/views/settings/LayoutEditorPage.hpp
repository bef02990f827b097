#pragma once

// The Layout Editor section: the "Layout" picker with the "New Layout" menu, then either the empty
// state or the editing column of the selected layout: its name, its display, its actions (shortcut,
// arrange sheet, delete with a confirmation), the zone editor with "Apply to Windows", and the
// drag-to-snap box with the zone gap and display margin.
//
// The selection is this page's own state: it starts empty each time the section is shown and then
// takes the first layout. A selected layout that vanishes shows the empty state until another is chosen.

#include "models/UUID.hpp"
#include "views/settings/ArrangeLayoutsSheet.hpp"
#include "views/settings/SettingsPage.hpp"

#include <QMessageBox>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quillmar {

class ZoneEditor;

class LayoutEditorPage final : public SettingsPage {
public:
    explicit LayoutEditorPage(const SettingsContext& context, QWidget* parent = nullptr);

    const std::optional<UUID>& selection() const { return selection_; }

    QComboBox& layoutPicker() const { return *layoutPicker_; }
    QMenu& newLayoutMenu() const { return *newMenu_; }
    QAction& restoreItem() const { return *restore_; }
    QWidget& emptyState() const { return *empty_; }
    QWidget& editingColumn() const { return *column_; }
    QLineEdit& nameField() const { return *name_; }
    QComboBox& displayPicker() const { return *display_; }
    QMenu& actionsMenu() const { return *actionsMenu_; }
    QPushButton& applyButton() const { return *apply_; }
    ZoneEditor& zoneEditor() const { return *zones_; }
    QCheckBox& dragToggle() const { return *dragToggle_; }
    RangeSetting& gapRow() const { return *gap_; }
    RangeSetting& marginRow() const { return *margin_; }
    // While open, else null.
    QMessageBox* deleteDialog() const { return deleteDialog_; }
    ArrangeLayoutsSheet* arrangeSheet() const { return arrangeSheet_; }

protected:
    void sync() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    QWidget* makeColumn(const SettingsContext& context);
    QWidget* makeDragBox();

    void select(std::optional<UUID> id);
    void create(const std::string& name, const std::vector<Rect>& regions);
    void restoreDefaults();
    void chooseDisplay(const std::optional<std::string>& display);
    void arrange();
    void confirmDelete();
    void deleteSelected();
    // A saved change of the selected layout; nothing when it is gone.
    void editSelected(const std::function<void(CustomLayout&)>& change);
    const CustomLayout* stored() const;

    std::optional<UUID> selection_;
    std::vector<std::optional<UUID>> layoutValues_;
    std::vector<std::optional<std::string>> displayValues_;

    QComboBox* layoutPicker_;
    QMenu* newMenu_;
    QAction* restore_;
    QWidget* empty_;
    QWidget* column_;
    QLineEdit* name_;
    QComboBox* display_;
    QMenu* actionsMenu_;
    QPushButton* apply_;
    ZoneEditor* zones_;
    QCheckBox* dragToggle_;
    RangeSetting* gap_;
    RangeSetting* margin_;
    QPointer<QMessageBox> deleteDialog_;
    QPointer<ArrangeLayoutsSheet> arrangeSheet_;
};

} // namespace quillmar
