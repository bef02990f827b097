#pragma once

// Typing into a widget as the user does: one key press and release per character, delivered like
// the keyboard's, so a line edit answers with the same signals.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace quillmar::testing {

inline void typeKey(QWidget& widget, QChar character) {
    const int key = character.isLetter() ? character.toUpper().unicode() : character.unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&widget, &release);
}

inline void typeText(QWidget& widget, const QString& text) {
    for (const QChar character : text)
        typeKey(widget, character);
}

} // namespace quillmar::testing
