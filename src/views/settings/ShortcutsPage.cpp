/*
 * Shows a reset button above a scrolling list of commands and brings both in line with the
 * preferences and the registration errors. sync() turns the coordinator's state into shown_ and
 * hands the ids to rows_, whose callbacks read shown_ by position, so the vector and the id list
 * must describe the same rows. A press on a row's button stores that row's action in the view
 * state as the one being recorded; nothing is bound here.
 */
#include "views/settings/ShortcutsPage.hpp"

#include "views/QtText.hpp"
#include "views/settings/ShortcutsPresenter.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmar {

// A command's title, its registration problem under it, and the button that records a combination.
class ShortcutRowView final : public QWidget {
public:
    explicit ShortcutRowView(std::function<void(const ShortcutAction&)> record) : record_(std::move(record)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* lines = new QVBoxLayout();
        lines->setSpacing(3);
        title_ = plainLabel(QString());
        lines->addWidget(title_);
        error_ = plainLabel(QString());
        applyFont(*error_, Font::caption);
        applyTextColor(*error_, statusOrange());
        lines->addWidget(error_);
        row->addLayout(lines, 1);
        button_ = button(QString());
        row->addWidget(button_, 0, Qt::AlignVCenter);
        // Reads action_ at the click rather than at construction, because the list hands a built
        // row to other commands as it scrolls.
        connect(button_, &QPushButton::clicked, this, [this] { record_(action_); });
    }

    // Overwrites every part of the row, since a reused row still carries the last command's texts;
    // without an error the line is emptied and hidden.
    void present(const ShortcutRow& shown) {
        action_ = shown.action;
        syncText(*title_, qtText(shown.action.title));
        syncText(*error_, qtText(shown.error.value_or(std::string())));
        syncVisible(*error_, shown.error.has_value());
        syncText(*button_, menuText(shown.button));
        button_->setAccessibleName(qtText(shown.accessibleName));
    }

private:
    std::function<void(const ShortcutAction&)> record_;
    ShortcutAction action_;
    QLabel* title_;
    QLabel* error_;
    QPushButton* button_;
};

ShortcutsPage::ShortcutsPage(const SettingsContext& context) : SettingsPage(context) {
    QPushButton* reset = button(text("Reset All Shortcuts to Defaults"));
    addGroup("").addRow(widgetRow({reset}));
    // No confirmation, and a write even when the bindings already are the defaults.
    connect(reset, &QPushButton::clicked, this,
            [this] { edit([](Preferences& p) { p.shortcuts = ShortcutAction::defaults(); }); });

    FormGroup& list = addGroup("Global shortcuts");
    rows_ = new WindowedRows<std::string, ShortcutRowView>(
        [this] {
            return new ShortcutRowView(
                [this](const ShortcutAction& action) { viewState().recording = action; });
        },
        [this](ShortcutRowView& view, std::size_t index) { view.present(shown_[index]); },
        // A row with a registration problem has a line more.
        [this](std::size_t index) { return shown_[index].error ? std::size_t{1} : std::size_t{0}; });
    list.addRow(rows_);

    watchPreferences();
    watch(coordinator().shortcutErrors);
    syncNow();
}

ShortcutsPage::~ShortcutsPage() = default;

void ShortcutsPage::sync() {
    // Must come before setItems(), which calls the kind and update callbacks at once, and both
    // index shown_.
    shown_ = shortcutRows(coordinator().shortcutActions(), coordinator().preferences().shortcuts,
                          coordinator().shortcutErrors.get(), localizer());
    std::vector<std::string> ids;
    ids.reserve(shown_.size());
    for (const ShortcutRow& row : shown_)
        ids.push_back(row.action.id);
    rows_->setItems(std::move(ids));
}

} // namespace quillmar
