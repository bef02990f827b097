#include "views/SettingsWindow.hpp"

#include "app/AppCoordinator.hpp"
#include "models/Titles.hpp"
#include "views/QtText.hpp"
#include "views/SettingsPageFactory.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/SettingsStyle.hpp"
#include "views/settings/ShortcutSheet.hpp"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quillmar {

namespace {

// Saving on every pixel of a drag would write the store hundreds of times a second.
constexpr int frameSaveDelayMilliseconds = 500;

int rowOf(SettingsSection section) {
    return static_cast<int>(section);
}

// Every section but the layout editor is a form padded 8 points at the sides, scrolled when it is
// taller than the window.
QWidget* framedPage(SettingsSection section, QWidget* page) {
    if (section == SettingsSection::editor)
        return page;
    auto* padded = new QWidget();
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(8, 0, 8, 0);
    padding->addWidget(page);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(padded);
    return scroll;
}

// A line of the banner: a symbol and a text, padded as the banner is; the text goes to `text`.
QWidget* bannerLine(std::string_view symbolName, QLabel*& text) {
    auto* line = new QWidget();
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(18, 9, 18, 9);
    auto* symbol = new QLabel();
    symbol->setPixmap(symbolIcon(symbolName).pixmap(16, 16));
    applySecondary(*symbol);
    row->addWidget(symbol);
    text = new QLabel();
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyFont(*text, Font::callout);
    row->addWidget(text, 1);
    return line;
}

// The sections' list: 184 points wide unless the window gives it less or more (166 to 220).
class Sidebar final : public QListWidget {
public:
    QSize sizeHint() const override { return {184, QListWidget::sizeHint().height()}; }
};

// While the list has the keyboard, the current section's row shows it with a ring in the colour of
// the row's text: the style draws its focus frame only after a Tab, and in the selection's own blue.
class SidebarRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_HasFocus))
            return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
        painter->restore();
    }
};

} // namespace

// The top-level widget: hands its close, move and resize to the host.
class SettingsWindow::Frame final : public QWidget {
public:
    explicit Frame(SettingsWindow& host) : host_(host) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        host_.willClose();
        event->accept();
    }
    void hideEvent(QHideEvent* event) override {
        host_.saveFrame();
        // A sheet is a window of its own: it would stay behind on screen.
        host_.dismissSheet();
        QWidget::hideEvent(event);
        // Closed, not minimized.
        if (!event->spontaneous())
            host_.releasePages();
    }
    void moveEvent(QMoveEvent* event) override {
        host_.frameChanged();
        QWidget::moveEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        host_.frameChanged();
        QWidget::resizeEvent(event);
    }

private:
    SettingsWindow& host_;
};

SettingsWindow::SettingsWindow(UserDefaults& defaults, const Localizer& localizer, MainMenuCommands mainMenu)
    : defaults_(defaults), localizer_(localizer), mainMenu_(std::move(mainMenu)),
      closeHandlers_(std::make_shared<std::vector<std::pair<std::uint64_t, std::function<void()>>>>()) {}

SettingsWindow::~SettingsWindow() {
    sectionWatch_ = Subscription();
    recordingWatch_ = Subscription();
    resignWatch_ = Subscription();
    if (window_ && window_->isVisible())
        saveFrame();
    // The pages go with the window, not through a release.
    built_.clear();
}

void SettingsWindow::build(AppCoordinator& coordinator, const SettingsWindowSpec& description) {
    frameKey_ = "Window Frame " + std::string(description.autosaveName);
    coordinator_ = &coordinator;
    window_ = std::make_unique<Frame>(*this);
    QWidget& window = *window_;
    window.setWindowTitle(qtText(localizer_.text(description.title)));
    window.setObjectName(qtText(description.identifier));
    window.setWindowIcon(symbolIcon("quillmar"));
    window.setMinimumSize(static_cast<int>(description.minimumSize.width),
                          static_cast<int>(description.minimumSize.height));

    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    QMenuBar* menuBar = makeMainMenu(&window, localizer_, mainMenu_);
    outer->setMenuBar(menuBar);
    auto* columns = new QHBoxLayout();
    columns->setSpacing(0);
    outer->addLayout(columns);

    sidebar_ = new Sidebar();
    sidebar_->setMinimumWidth(166);
    sidebar_->setMaximumWidth(220);
    sidebar_->setItemDelegate(new SidebarRows(sidebar_));
    for (const SettingsSection section : allCases<SettingsSection>())
        new QListWidgetItem(symbolIcon(icon(section)), qtText(title(section, localizer_)), sidebar_);
    columns->addWidget(sidebar_);

    auto* detail = new QWidget();
    detail->setMinimumWidth(535);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    header_ = new QLabel();
    header_->setTextFormat(Qt::PlainText);
    applyTitleFont(*header_, 1.8);
    header_->setContentsMargins(24, 20, 24, 12);
    detailLayout->addWidget(header_);
    pages_ = new QStackedWidget();
    context_.emplace(SettingsContext{coordinator, localizer_, state_, &coordinator.platform()});
    // One holder per section; its page is built when the section is first shown.
    for (std::size_t i = 0; i < caseCount<SettingsSection>(); ++i) {
        auto* holder = new QWidget();
        (new QVBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(holder);
    }
    built_.assign(caseCount<SettingsSection>(), nullptr);
    detailLayout->addWidget(pages_, 1);
    detailLayout->addWidget(makeBanner(coordinator));
    columns->addWidget(detail, 1);

    // Only the user's choice writes the section; a change to no selection keeps the current one.
    QObject::connect(sidebar_, &QListWidget::currentRowChanged, &window, [this, &coordinator](int row) {
        if (row < 0 || row >= static_cast<int>(caseCount<SettingsSection>())) {
            showSection(rowOf(coordinator.settingsSection.get()));
            return;
        }
        coordinator.settingsSection = static_cast<SettingsSection>(row);
    });
    QObject::connect(sidebar_, &QListWidget::itemSelectionChanged, &window, [this, &coordinator] {
        if (sidebar_->selectedItems().isEmpty())
            showSection(rowOf(coordinator.settingsSection.get()));
    });
    sectionWatch_ = coordinator.settingsSection.subscribe(
        [this](const SettingsSection& now) { showSection(rowOf(now)); });
    showSection(rowOf(coordinator.settingsSection.get()));
    recordingWatch_ = state_.recording.subscribe(
        [this](const std::optional<ShortcutAction>& action) { showRecordingSheet(action); });
    resignWatch_ =
        coordinator.program().observe(ProgramEvent::resignedActive, [this] { dismissSheetLater(); });

    // The content size is what the pages get: a menu bar inside the window comes on top of it (a menu
    // bar the desktop shows elsewhere takes no room).
    const int menuHeight = menuBar->isNativeMenuBar() ? 0 : menuBar->sizeHint().height();
    window.resize(static_cast<int>(description.contentSize.width),
                  static_cast<int>(description.contentSize.height) + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    if (const auto saved = defaults_.data(frameKey_))
        window.restoreGeometry(QByteArray(saved->data(), static_cast<qsizetype>(saved->size())));

    frameSave_ = new QTimer(&window);
    frameSave_->setSingleShot(true);
    frameSave_->setInterval(frameSaveDelayMilliseconds);
    QObject::connect(frameSave_, &QTimer::timeout, &window, [this] { saveFrame(); });
}

QWidget* SettingsWindow::page(SettingsSection section) {
    const auto row = static_cast<std::size_t>(rowOf(section));
    if (!window_ || row >= built_.size())
        return nullptr;
    if (!built_[row]) {
        QWidget* holder = pages_->widget(static_cast<int>(row));
        built_[row] = framedPage(section, makeSettingsPage(section, *context_));
        holder->layout()->addWidget(built_[row]);
    }
    return built_[row];
}

// The pages of a closed window are rebuilt when it shows again: what they show comes from the
// coordinator and the view state, and a long list costs memory only while it is on screen.
void SettingsWindow::releasePages() {
    for (QWidget*& built : built_) {
        if (!built)
            continue;
        built->hide();
        ++releasing_;
        QObject::connect(built, &QObject::destroyed, [this, alive = std::weak_ptr(closeHandlers_)] {
            if (alive.expired() || --releasing_ > 0)
                return;
#ifdef __GLIBC__
            // Freed memory goes back to the system instead of staying with the process.
            ::malloc_trim(0);
#endif
        });
        // Not at once: the page may be in the middle of delivering the event that closed the window.
        built->deleteLater();
        built = nullptr;
    }
}

void SettingsWindow::showSection(int row) {
    if (row >= 0 && row < static_cast<int>(caseCount<SettingsSection>()))
        page(static_cast<SettingsSection>(row));
    const QSignalBlocker block(sidebar_);
    sidebar_->setCurrentRow(row);
    pages_->setCurrentIndex(row);
    header_->setText(qtText(title(static_cast<SettingsSection>(row), localizer_)));
}

// Under the page while the coordinator has something to say: a divider, then its status text with a
// button that clears it, and, for as long as the latest change is not saved, a line of its own that says
// so, which no status replaces and nothing dismisses.
QWidget* SettingsWindow::makeBanner(AppCoordinator& coordinator) {
    auto* holder = new QWidget();
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* divider = new QFrame();
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    stack->addWidget(divider);
    bannerDivider_ = divider;

    banner_ = bannerLine("info.circle", bannerText_);
    auto* dismiss = new QToolButton();
    dismiss->setAutoRaise(true);
    dismiss->setIcon(symbolIcon("xmark"));
    const QString dismissTitle = qtText(localizer_.text("Dismiss"));
    dismiss->setAccessibleName(dismissTitle);
    dismiss->setToolTip(dismissTitle);
    banner_->layout()->addWidget(dismiss);
    stack->addWidget(banner_);
    notice_ = bannerLine("exclamationmark.triangle", noticeText_);
    stack->addWidget(notice_);

    QObject::connect(dismiss, &QToolButton::clicked, holder,
                     [&coordinator] { coordinator.message = std::string(); });
    bannerSync_ = std::make_unique<CoalescedSync>(*holder, [this, &coordinator] {
        syncBanner(coordinator.message.get(), coordinator.savingNotice.get());
    });
    bannerSync_->watch(coordinator.message);
    bannerSync_->watch(coordinator.savingNotice);
    bannerSync_->runNow();
    return holder;
}

void SettingsWindow::syncBanner(const std::string& message, const std::string& notice) {
    bannerText_->setText(qtText(message));
    noticeText_->setText(qtText(notice));
    banner_->setVisible(!message.empty());
    notice_->setVisible(!notice.empty());
    bannerDivider_->setVisible(!message.empty() || !notice.empty());
}

void SettingsWindow::showRecordingSheet(const std::optional<ShortcutAction>& action) {
    if (sheet_ && action && sheet_->action().id == action->id)
        return;
    // Let go of it first: its end must not clear the action that replaces it.
    if (ShortcutSheet* replaced = std::exchange(sheet_, nullptr))
        replaced->reject();
    if (!action || !window_ || !coordinator_)
        return;
    auto* sheet = new ShortcutSheet(*coordinator_, *action, localizer_,
                                    coordinator_->platform().keyTranslator, window_.get());
    sheet_ = sheet;
    QObject::connect(sheet, &QDialog::finished, window_.get(), [this, sheet] { sheetFinished(sheet); });
    sheet->open();
}

void SettingsWindow::sheetFinished(ShortcutSheet* sheet) {
    sheet->deleteLater();
    if (sheet != sheet_)
        return;
    sheet_ = nullptr;
    if (state_.recording.get())
        state_.recording = std::nullopt;
}

void SettingsWindow::dismissSheet() {
    if (sheet_)
        sheet_->reject();
}

// After everyone else has heard that the program resigned active: the coordinator keeps the window
// open only while it sees the sheet attached.
void SettingsWindow::dismissSheetLater() {
    if (!sheet_ || !coordinator_)
        return;
    coordinator_->platform().loop.post([sheet = QPointer<ShortcutSheet>(sheet_)] {
        if (sheet)
            sheet->reject();
    });
}

void SettingsWindow::show() {
    if (!window_)
        return;
    if (coordinator_)
        showSection(rowOf(coordinator_->settingsSection.get()));
    // Opened afresh, the keyboard starts in the sections' list, where it shows; a window already open
    // keeps the field the user is in.
    if (!window_->isVisible())
        sidebar_->setFocus(Qt::ActiveWindowFocusReason);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindow::close() {
    if (window_ && window_->isVisible())
        window_->close();
}

bool SettingsWindow::isVisible() const {
    return window_ && window_->isVisible();
}

bool SettingsWindow::hasAttachedSheet() const {
    if (!window_)
        return false;
    for (const QDialog* dialog : window_->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

Subscription SettingsWindow::onWillClose(std::function<void()> handler) {
    const std::uint64_t id = nextHandler_++;
    closeHandlers_->emplace_back(id, std::move(handler));
    return Subscription([weak = std::weak_ptr(closeHandlers_), id] {
        if (const auto handlers = weak.lock())
            std::erase_if(*handlers, [id](const auto& entry) { return entry.first == id; });
    });
}

void SettingsWindow::willClose() {
    // A copy: a handler may end its own subscription.
    const auto handlers = *closeHandlers_;
    for (const auto& [id, handler] : handlers)
        handler();
}

void SettingsWindow::frameChanged() {
    if (frameSave_ && window_->isVisible())
        frameSave_->start();
}

void SettingsWindow::saveFrame() {
    if (!window_ || frameKey_.empty())
        return;
    const QByteArray geometry = window_->saveGeometry();
    defaults_.setData(frameKey_,
                      std::string_view(geometry.constData(), static_cast<std::size_t>(geometry.size())));
}

} // namespace quillmar
