#include "views/settings/ShortcutSheet.hpp"

#include "app/CoordinatorViewPort.hpp"
#include "views/QtText.hpp"
#include "views/settings/CaptureResult.hpp"
#include "views/settings/KeyCapture.hpp"
#include "views/settings/SettingsStyle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace quillmar {

namespace {

// Clicking a button must not take the focus from the capture field, or the next press would go to the
// button instead of being recorded.
QPushButton* sheetButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ShortcutSheet::ShortcutSheet(CoordinatorViewPort& app, ShortcutAction action, const Localizer& localizer,
                             const KeyTranslator* translator, QWidget* parent)
    : QDialog(parent), app_(app), action_(std::move(action)), localizer_(localizer) {
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("ShortcutSheet"));
    setWindowTitle(qtText(action_.title));
    setFixedWidth(420);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(14);

    auto* title = new QLabel(qtText(action_.title));
    title->setTextFormat(Qt::PlainText);
    applyTitleFont(*title, 1.3);
    stack->addWidget(title);

    auto* prompt = new QLabel(qtText(localizer_.text("Press a key with Ctrl, Alt, or Super.")));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    applySecondary(*prompt);
    stack->addWidget(prompt);

    capture_ = new KeyCapture(translator, qtText(localizer_.text("Waiting for shortcut")));
    capture_->onResult = [this](const CaptureResult& result) { captured(result); };
    stack->addWidget(capture_);

    problem_ = new QLabel();
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    applyTextColor(*problem_, statusOrange());
    problem_->hide();
    stack->addWidget(problem_);

    auto* buttons = new QHBoxLayout();
    QPushButton* clear = sheetButton(qtText(localizer_.text("Clear Shortcut")));
    QPushButton* cancel = sheetButton(qtText(localizer_.text("Cancel")));
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    stack->addLayout(buttons);

    connect(clear, &QPushButton::clicked, this, [this] { clearShortcut(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The coordinator may be gone by now: a sheet destroyed while shown (only at the program's end) leaves
// the recording to the coordinator's own end.
ShortcutSheet::~ShortcutSheet() = default;

QString ShortcutSheet::problem() const {
    return problem_->text();
}

void ShortcutSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!recording_) {
        recording_ = true;
        // While recording, the keyboard is held for this window and the presses come from there rather
        // than through it.
        grabbedKeys_ = app_.recordedKeys.own([this](const KeyPress& key) { grabbed(key); });
        app_.recorderWindow = static_cast<std::uint64_t>(winId());
        app_.setRecording(true);
        if (QWindow* window = windowHandle())
            window->installEventFilter(this);
    }
}

void ShortcutSheet::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    endRecording();
}

bool ShortcutSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose)
            exposureChanged();
        // A press reaches the window only while the keyboard is not held for it; a modifier alone
        // comes before the key, in time for the keyboard to be held again for the rest.
        else if (event->type() == QEvent::KeyPress && recording_)
            app_.keyReachedRecorder();
    }
    return QDialog::eventFilter(watched, event);
}

// Another program that unmaps this window (or a manager that takes it from the screen) leaves it shown
// as far as the toolkit knows: no hide, the settings window blocked under a sheet nobody sees, the hot
// keys off. Gone from the screen, the sheet is cancelled.
void ShortcutSheet::exposureChanged() {
    if (windowHandle()->isExposed()) {
        exposed_ = true;
        return;
    }
    if (!std::exchange(exposed_, false))
        return;
    // On a later turn: the sheet's own closing takes its window from the screen too, and a manager may
    // put it back at once.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !exposed_)
            reject();
    });
}

void ShortcutSheet::endRecording() {
    if (!recording_)
        return;
    recording_ = false;
    grabbedKeys_.cancel();
    app_.setRecording(false);
    app_.recorderWindow = KeyboardGrab::wholeScreen;
}

void ShortcutSheet::grabbed(const KeyPress& key) {
    const KeyEventRecord record{key.isRepeat, key.modifierFlags, key.keyCode,
                                key.charactersIgnoringModifiers};
    if (const auto result = capture(record))
        captured(*result);
}

void ShortcutSheet::captured(const CaptureResult& result) {
    switch (result.kind) {
    case CaptureResult::Kind::cancel:
        reject();
        return;
    case CaptureResult::Kind::invalid:
        showProblem(localizer_.text("Include Ctrl, Alt, or Super."));
        return;
    case CaptureResult::Kind::shortcut:
        if (app_.assignShortcut(result.shortcut, action_.id))
            accept();
        else
            showProblem(app_.message.get());
        return;
    }
}

void ShortcutSheet::clearShortcut() {
    // Written even when there is no binding: the command is the same either way.
    app_.updatePreferences([this](Preferences& p) { p.shortcuts.erase(action_.id); });
    accept();
}

void ShortcutSheet::showProblem(const std::string& text) {
    problem_->setText(qtText(text));
    problem_->setVisible(!text.empty());
}

} // namespace quillmar
