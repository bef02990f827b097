#pragma once

// The pieces of a settings form: groups with a header text over their rows, labelled rows (label on
// the leading side, control on the trailing side), full-width rows, and texts. Every text that can come
// from data is plain text here, never rich text or a mnemonic.

#include "views/settings/SettingsStyle.hpp"

#include <QGroupBox>

#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace quillmar {

class FormGroup final : public QGroupBox {
public:
    // An empty header gives a group without one.
    explicit FormGroup(const QString& header, QWidget* parent = nullptr);

    QVBoxLayout& rows() { return *rows_; }
    // Each returns the row, which the page shows or hides as a whole.
    QWidget* addRow(QWidget* row);
    QWidget* addLabelled(const QString& label, QWidget* control);
    QLabel* addText(const QString& text, Font font = Font::body, bool secondary = false);

private:
    QVBoxLayout* rows_;
};

// A label showing `text` as it stands, wrapped to the row's width.
QLabel* plainLabel(const QString& text);
// A row of `label` on the leading side and `control` on the trailing side.
QWidget* labelledRow(const QString& label, QWidget* control);
// Widgets side by side, vertically centred; a null entry is a flexible space, and so is the end of
// the row unless a wrapped text takes the room.
QWidget* widgetRow(std::initializer_list<QWidget*> widgets);
QCheckBox* toggle(const QString& text);
QPushButton* button(const QString& text);
// A button that opens a menu of its own, made here into `menu`. Its arrow has a place of its own beside
// the text or icon, where a tool button would draw it over them.
QPushButton* menuButton(const QString& text, QMenu*& menu);

} // namespace quillmar
