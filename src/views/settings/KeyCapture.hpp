#pragma once

// The recorder's capture field: it takes the keyboard focus once it is on screen and turns every key
// press into a capture result. It takes the presses before anything else can act on them: a menu's
// or the window's shortcut (Ctrl+Q, Ctrl+W), the dialog's Escape and Return, and focus traversal
// with Tab are all recorded instead.

#include "platform/KeyTranslator.hpp"
#include "views/settings/CaptureResult.hpp"

#include <QWidget>

#include <functional>

namespace quillmar {

class KeyCapture final : public QWidget {
public:
    // Without a translator no press gives a result.
    KeyCapture(const KeyTranslator* translator, const QString& prompt, QWidget* parent = nullptr);

    // Replaced whenever the owner wants; none reports nothing.
    std::function<void(const CaptureResult&)> onResult;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pressed(const QKeyEvent& event);

    const KeyTranslator* translator_;
};

} // namespace quillmar
