#include "views/settings/SettingsForm.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quillmar {

namespace {

// Texts of toggles and buttons: an '&' shows as itself instead of marking a mnemonic.
QString escapedMnemonics(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A button with a menu: the style keeps a place for the arrow at the trailing side but centres the text
// in what is left, so a wide text would end right at the arrow; one margin more keeps them apart.
class MenuButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override {
        QSize hint = QPushButton::sizeHint();
        hint.rwidth() += style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
        return hint;
    }
};

} // namespace

FormGroup::FormGroup(const QString& header, QWidget* parent) : QGroupBox(header, parent) {
    rows_ = new QVBoxLayout(this);
    rows_->setSpacing(10);
}

QWidget* FormGroup::addRow(QWidget* row) {
    rows_->addWidget(row);
    return row;
}

QWidget* FormGroup::addLabelled(const QString& label, QWidget* control) {
    return addRow(labelledRow(label, control));
}

QLabel* FormGroup::addText(const QString& text, Font font, bool secondary) {
    QLabel* label = plainLabel(text);
    applyFont(*label, font);
    if (secondary)
        applySecondary(*label);
    addRow(label);
    return label;
}

QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget* labelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* title = plainLabel(label);
    title->setBuddy(control);
    layout->addWidget(title, 1);
    layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    return row;
}

QWidget* widgetRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    bool spaced = false;
    for (QWidget* widget : widgets) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->wordWrap()) {
            // A text takes the room left, rather than wrapping at its narrowest.
            layout->addWidget(label, 1, Qt::AlignVCenter);
            spaced = true;
        } else if (widget) {
            layout->addWidget(widget, 0, Qt::AlignVCenter);
        } else {
            layout->addStretch(1);
            spaced = true;
        }
    }
    if (!spaced)
        layout->addStretch(1);
    return row;
}

QCheckBox* toggle(const QString& text) {
    return new QCheckBox(escapedMnemonics(text));
}

QPushButton* button(const QString& text) {
    auto* made = new QPushButton(escapedMnemonics(text));
    // Return in a field of the form must not press a button.
    made->setAutoDefault(false);
    return made;
}

QPushButton* menuButton(const QString& text, QMenu*& menu) {
    auto* made = new MenuButton(escapedMnemonics(text));
    made->setAutoDefault(false);
    menu = new QMenu(made);
    made->setMenu(menu);
    return made;
}

} // namespace quillmar
