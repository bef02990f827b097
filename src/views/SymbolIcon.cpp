#include "views/SymbolIcon.hpp"

#include "views/QtText.hpp"

#include <QFile>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <utility>

namespace quillmar {

namespace {

// Freedesktop icon names for the symbols that have no SVG of ours.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> themeNames{{
    {"gear", "preferences-system"},
    {"rectangle.split.2x1", "view-split-left-right"},
    {"square.grid.2x2", "view-grid"},
    {"rectangle.dashed", "edit-select-all"},
    {"keyboard", "input-keyboard"},
    {"macwindow", "window"},
    {"square.on.square", "window-duplicate"},
    {"folder", "folder"},
    {"circle.lefthalf.filled", "preferences-desktop-theme"},
    {"info.circle", "help-about"},
    {"xmark", "window-close"},
    {"MenuBarIcon", "preferences-system-windows"},
}};

} // namespace

QIcon symbolIcon(std::string_view name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(qtText(name));
    if (QFile::exists(path))
        return QIcon(path);
    for (const auto& [symbol, theme] : themeNames)
        if (symbol == name)
            return QIcon::fromTheme(qtText(theme));
    return {};
}

QIcon trayIcon() {
    QIcon icon = symbolIcon("MenuBarIcon");
    if (!icon.pixmap(22, 22).isNull())
        return icon;
    QPixmap drawn(22, 22);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0x2e, 0x34, 0x40));
    painter.drawRoundedRect(QRectF(2.5, 3.5, 17, 15), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5f, 0xa8, 0xe8));
    painter.drawRect(QRectF(4.5, 5.5, 6, 11));
    painter.end();
    return QIcon(drawn);
}

} // namespace quillmar
