/*
 * Lets the user change a list that lives behind binding_. Adding or removing reads the current
 * list, derives a new one through the presenter functions and writes it back, without touching the
 * rows. The rows follow only when sync() is called with the list to show, so the owner must call
 * it after a change.
 */
#include "views/settings/AppListEditor.hpp"

#include "models/Localizer.hpp"
#include "models/TextArgument.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/AppListPresenter.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/TextOrder.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillmar {

namespace {

// Runs while rows_ is being initialised and installs the layout on the editor, so layout() is
// already set in the constructor's body.
QVBoxLayout* listLayout(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

AppListEditor::AppListEditor(AppListBinding binding, RunningSource running, const Localizer& localizer,
                             QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), source_(std::move(running)), localizer_(localizer),
      rows_(*listLayout(this)) {
    const auto text = [&](std::string_view key) { return qtText(localizer_.text(key)); };

    draft_ = new QLineEdit();
    draft_->setAccessibleName(text("Window class"));
    draft_->setPlaceholderText(text("XTerm"));
    draft_->setMinimumWidth(220);
    add_ = button(text("Add"));
    // Matches the empty field: textChanged reports changes, not the starting text.
    add_->setEnabled(false);
    QPushButton* runningButton = menuButton(text("Running Apps"), running_);

    auto* label = plainLabel(text("Window class"));
    label->setWordWrap(false);
    label->setBuddy(draft_);
    layout()->addWidget(widgetRow({label, draft_, add_, runningButton, nullptr}));

    // The typed text is the editor's own: only its emptiness decides anything outside the field.
    connect(draft_, &QLineEdit::textChanged, this,
            [this](const QString& draft) { add_->setEnabled(canAddTyped(draft.toStdString())); });
    connect(add_, &QPushButton::clicked, this, [this] { addDraft(); });
    connect(running_, &QMenu::aboutToShow, this, [this] { fillRunningMenu(); });
}

// Each entry is its own key, so a kept row has nothing to update and the last callback is empty.
void AppListEditor::sync(const std::vector<std::string>& bundles) {
    rows_.reconcile(
        bundles, [](const std::string& bundle) { return bundle; },
        [this](const std::string& bundle) { return makeRow(bundle); }, [](QWidget&, const std::string&) {});
}

QWidget* AppListEditor::makeRow(const std::string& bundle) {
    auto* name = plainLabel(qtText(bundle));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hides the member remove() in this scope, hence the explicit this in the click handler.
    auto* remove = new QToolButton();
    remove->setIcon(symbolIcon("minus.circle"));
    remove->setAutoRaise(true);
    const QString title = qtText(withText(localizer_.text("Remove %@"), bundle));
    remove->setAccessibleName(title);
    remove->setToolTip(title);
    // A row stands for its text for as long as it lives, so the text is what it removes.
    connect(remove, &QToolButton::clicked, this, [this, bundle] { this->remove(bundle); });
    return widgetRow({name, nullptr, remove});
}

void AppListEditor::add(const std::string& bundle) {
    // No value means the entry is already listed, and nothing is written.
    if (auto list = withBundle(binding_.read(), bundle))
        binding_.write(std::move(*list));
}

void AppListEditor::addDraft() {
    const std::string typed = trimmedText(draft_->text().toStdString());
    if (typed.empty())
        return;
    add(typed);
    // Clearing emits textChanged, which disables Add again; this happens even when the text was
    // already listed.
    draft_->clear();
}

void AppListEditor::remove(const std::string& bundle) {
    binding_.write(withoutBundle(binding_.read(), bundle));
}

void AppListEditor::fillRunningMenu() {
    running_->clear();
    // Qualified because the member runningMenu() hides the function. The items live only for this
    // loop, so each action captures its own copy of the identifier.
    for (const RunningMenuItem& item : quillmar::runningMenu(source_())) {
        QAction* action = running_->addAction(menuText(item.title));
        const std::string bundle = item.bundle;
        connect(action, &QAction::triggered, this, [this, bundle] { add(bundle); });
    }
}

} // namespace quillmar
