/*
 * Turns Qt's application signals and reopen requests into program events for registered observers,
 * and switches the application's style and palette. Focus changes and reopening are queued on the
 * loop, while the end of the program is delivered synchronously from aboutToQuit. Both ways meet
 * in call(), which runs handlers kept by id in one shared table. Queued turns and subscriptions
 * hold that table weakly, so its expiry tells them that the host is gone. The QApplication must
 * exist before the host is made.
 */
#include "views/QtProgramHost.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>

namespace quillmar {

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x31), base(0x1f, 0x21, 0x24), text(0xe8, 0xea, 0xed);
    const QColor disabled(0x80, 0x84, 0x8a), highlight(0x3d, 0x7e, 0xd6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // These shades derive from the window colour: lighter(150) multiplies its HSV value by 1.5, so
    // 0x31, which is 49, becomes about 73.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(120));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, highlight.lighter(130));
    // Setting a role without a group writes it for all groups, so the disabled colours must come
    // last or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace

struct QtProgramHost::Handlers {
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::pair<ProgramEvent, std::function<void()>>> entries;
};

// Style and palette are captured here, before setAppearance can replace them. context_ is the
// context object of both connections, so they end when it is destroyed with the host.
QtProgramHost::QtProgramHost(Loop& loop)
    : loop_(loop), handlers_(std::make_shared<Handlers>()), context_(std::make_unique<QObject>()),
      startPalette_(std::make_unique<QPalette>(QApplication::palette())),
      startStyle_(std::make_unique<QString>(QApplication::style()->name())) {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, context_.get(),
                     [this](Qt::ApplicationState state) { postActivation(state == Qt::ApplicationActive); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, context_.get(), [this] { willTerminate(); });
}

// Defined here because the unique_ptr members need complete types to delete what they hold.
QtProgramHost::~QtProgramHost() = default;

bool QtProgramHost::isActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtProgramHost::activate() {}

void QtProgramHost::yieldActivation(std::int32_t) {}

void QtProgramHost::setActivationPolicy(ActivationPolicy) {}

void QtProgramHost::setAppearance(Appearance appearance) {
    // appearance_ starts as system, so a first request for system touches nothing.
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    switch (appearance) {
    case Appearance::system:
        QApplication::setStyle(*startStyle_);
        QApplication::setPalette(*startPalette_);
        return;
    case Appearance::light:
        QApplication::setStyle(QStringLiteral("Fusion"));
        // Read after setStyle, so that the standard palette is Fusion's and not the previous
        // style's.
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    case Appearance::dark:
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
        return;
    }
}

void QtProgramHost::terminate() {
    QCoreApplication::quit();
}

Subscription QtProgramHost::observe(ProgramEvent event, std::function<void()> handler) {
    const std::uint64_t id = handlers_->next++;
    handlers_->entries.emplace(id, std::make_pair(event, std::move(handler)));
    // Ending a subscription after the host is gone finds the table expired and does nothing.
    return Subscription([weak = std::weak_ptr(handlers_), id] {
        if (const auto handlers = weak.lock())
            handlers->entries.erase(id);
    });
}

void QtProgramHost::reopen() {
    post(ProgramEvent::reopen);
}

void QtProgramHost::willTerminate() {
    // Once, whichever way the program ends: quit from a menu, a signal, or the session.
    if (terminated_)
        return;
    // Set before the handlers run, so a handler that leads back here does not start a second
    // round.
    terminated_ = true;
    call(ProgramEvent::willTerminate);
}

void QtProgramHost::post(ProgramEvent event) {
    loop_.post([weak = std::weak_ptr(handlers_), this, event] {
        if (weak.lock())
            call(event);
    });
}

// Told on a later turn, and only if it still holds then: a menu closing hands the focus away for a
// moment before the window manager gives it to the window the menu opened, and that window would be
// closed for a resignation that is over.
void QtProgramHost::postActivation(bool active) {
    loop_.post([weak = std::weak_ptr(handlers_), this, active] {
        if (weak.lock() && isActive() == active)
            call(active ? ProgramEvent::becameActive : ProgramEvent::resignedActive);
    });
}

void QtProgramHost::call(ProgramEvent event) {
    // Ids are gathered first, so handlers may add or erase entries without breaking an iteration;
    // one added during the round waits for the next event. Ids grow, so handlers run in order of
    // subscription.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : handlers_->entries)
        if (entry.first == event)
            ids.push_back(id);
    // A handler may end other subscriptions: each is looked up again before it runs.
    for (const std::uint64_t id : ids) {
        const auto found = handlers_->entries.find(id);
        if (found == handlers_->entries.end())
            continue;
        // A copy, because a handler that ends its own subscription erases the entry it was found
        // in.
        const auto handler = found->second.second;
        handler();
    }
}

} // namespace quillmar
