#pragma once

// Setting a widget from the coordinator's state without it ever answering: each helper blocks the
// widget's signals and changes nothing that already shows the value, so a line edit keeps its cursor
// and a combo box keeps an open popup.

#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillmar {

void syncChecked(QAbstractButton& button, bool checked);
void syncText(QLineEdit& field, const QString& text);
void syncText(QLabel& label, const QString& text);
void syncText(QAbstractButton& button, const QString& text);
// The entry at `index`; -1 selects none (a stored value that no entry offers).
void syncIndex(QComboBox& box, int index);
void syncVisible(QWidget& widget, bool visible);
void syncEnabled(QWidget& widget, bool enabled);

} // namespace quillmar
