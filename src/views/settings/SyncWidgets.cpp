#include "views/settings/SyncWidgets.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace quillmar {

void syncChecked(QAbstractButton& button, bool checked) {
    if (button.isChecked() == checked)
        return;
    const QSignalBlocker block(&button);
    button.setChecked(checked);
}

void syncText(QLineEdit& field, const QString& text) {
    if (field.text() == text)
        return;
    const QSignalBlocker block(&field);
    field.setText(text);
}

void syncText(QLabel& label, const QString& text) {
    if (label.text() != text)
        label.setText(text);
}

void syncText(QAbstractButton& button, const QString& text) {
    if (button.text() == text)
        return;
    const QSignalBlocker block(&button);
    button.setText(text);
}

void syncIndex(QComboBox& box, int index) {
    if (box.currentIndex() == index)
        return;
    const QSignalBlocker block(&box);
    box.setCurrentIndex(index);
}

void syncVisible(QWidget& widget, bool visible) {
    // isHidden, not isVisible: a row of a page that is not shown yet is not visible either.
    if (widget.isHidden() == !visible)
        return;
    widget.setVisible(visible);
}

void syncEnabled(QWidget& widget, bool enabled) {
    // Not isEnabled(): that also answers for a disabled parent.
    if (widget.testAttribute(Qt::WA_ForceDisabled) == enabled)
        widget.setEnabled(enabled);
}

} // namespace quillmar
