#include "views/settings/KeyCapture.hpp"

#include "views/SymbolIcon.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace quillmar {

KeyCapture::KeyCapture(const KeyTranslator* translator, const QString& prompt, QWidget* parent)
    : QWidget(parent), translator_(translator) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(prompt);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    auto* symbol = new QLabel();
    symbol->setPixmap(symbolIcon("keyboard").pixmap(18, 18));
    row->addWidget(symbol);
    auto* text = new QLabel(prompt);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text);
    row->addStretch(1);
}

void KeyCapture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On a later turn, once the window that holds it is shown and can take the focus; the timer dies
    // with this widget.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

bool KeyCapture::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting it keeps the press from every shortcut; the press itself follows as a KeyPress.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // Here rather than in keyPressEvent, which Tab and Backtab never reach.
        pressed(static_cast<const QKeyEvent&>(*event));
        event->accept();
        return true;
    case QEvent::KeyRelease:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void KeyCapture::pressed(const QKeyEvent& event) {
    if (!translator_ || !onResult)
        return;
    const auto record = translator_->translate(
        NativeKeyEvent{event.nativeScanCode(), event.nativeModifiers(), event.isAutoRepeat()});
    if (!record)
        return;
    if (const auto result = capture(*record))
        onResult(*result);
}

void KeyCapture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
}

} // namespace quillmar
