/*
 * Builds the row and wires it so that `typed` follows the field on each edit and both are emptied
 * once the button has acted.
 */
#include "views/settings/NameEntry.hpp"

#include "views/QtText.hpp"
#include "views/settings/TextOrder.hpp"

#include <QLineEdit>
#include <QPushButton>

namespace quillmar {

NameEntry addNameEntry(FormGroup& group, std::string& typed, const QString& placeholder,
                       const QString& actionText, std::function<void(const std::string&)> act,
                       std::function<void()> changed) {
    auto* field = new QLineEdit(qtText(typed));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setMinimumWidth(240);
    QPushButton* action = button(actionText);
    group.addRow(widgetRow({field, action}));

    // `typed` is captured by reference and must outlive the field; the connections end with the
    // field, their context object.
    QObject::connect(field, &QLineEdit::textEdited, field, [&typed, changed](const QString& text) {
        typed = text.toStdString();
        changed();
    });
    QObject::connect(action, &QPushButton::clicked, field, [&typed, field, act, changed] {
        const std::string name = trimmedText(typed);
        if (name.empty())
            return;
        act(name);
        // Clearing the field in code does not emit textEdited, so `typed` has to be emptied
        // separately.
        typed.clear();
        field->clear();
        changed();
    });
    return {field, action};
}

} // namespace quillmar
