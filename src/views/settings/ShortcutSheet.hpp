#pragma once

// The sheet that records one key combination for one command. Global hot keys are off and the keyboard
// is held for its window while it is shown (let go when left alone, held again at the next press into
// it), so the combination reaches the sheet even when another program (the window manager) binds it;
// every way it closes turns them on again. It closes itself when the user takes a combination, clears
// the binding, cancels, or switches to another program, and when another program takes its window from
// the screen; the settings window under it stays.

#include "models/Localizer.hpp"
#include "models/ShortcutAction.hpp"
#include "platform/KeyTranslator.hpp"
#include "platform/KeyboardGrab.hpp"
#include "runtime/Subscription.hpp"

#include <QDialog>

class QLabel;

namespace quillmar {

class CoordinatorViewPort;
class KeyCapture;
struct CaptureResult;

class ShortcutSheet final : public QDialog {
public:
    ShortcutSheet(CoordinatorViewPort& app, ShortcutAction action, const Localizer& localizer,
                  const KeyTranslator* translator, QWidget* parent);
    ~ShortcutSheet() override;

    const ShortcutAction& action() const { return action_; }
    // The last refusal; empty until one.
    QString problem() const;
    // The field that takes the presses.
    KeyCapture& captureField() const { return *capture_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void captured(const CaptureResult& result);
    void grabbed(const KeyPress& key);
    void clearShortcut();
    void showProblem(const std::string& text);
    void endRecording();
    void exposureChanged();

    CoordinatorViewPort& app_;
    ShortcutAction action_;
    const Localizer& localizer_;
    KeyCapture* capture_ = nullptr;
    QLabel* problem_ = nullptr;
    bool recording_ = false;
    // Whether the window system last said the window is on screen.
    bool exposed_ = false;
    Subscription grabbedKeys_;
};

} // namespace quillmar
