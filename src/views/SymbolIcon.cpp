#include "views/SymbolIcon.hpp"

#include "views/QtText.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>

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

// Our symbols drawn in one grey and nothing else: on a selected row the grey all but vanishes into the
// selection's colour, and the style's tint of a selected icon only darkens it.
constexpr QLatin1StringView symbolGrey{"#808080"};

bool drawnInGreyAlone(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString svg = QString::fromUtf8(file.readAll());
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{3,6}\\b"));
    bool grey = false;
    for (const QRegularExpressionMatch& match : colour.globalMatch(svg)) {
        if (match.captured().compare(symbolGrey, Qt::CaseInsensitive) != 0)
            return false;
        grey = true;
    }
    return grey;
}

// A grey symbol that a selected row draws in the highlighted text's colour, as it draws the row's text;
// in every other mode it is the SVG as it stands.
class SymbolEngine final : public QIconEngine {
public:
    explicit SymbolEngine(const QString& path) : plain_(path) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (mode != QIcon::Selected)
            return plain_.pixmap(size, scale, mode, state);
        QPixmap pixmap = plain_.pixmap(size, scale, QIcon::Normal, state);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(), pixmap.deviceIndependentSize()),
                         QGuiApplication::palette().color(QPalette::HighlightedText));
        painter.end();
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return plain_.actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new SymbolEngine(*this); }
    QString key() const override { return QStringLiteral("QuillmarSymbol"); }
    bool isNull() override { return plain_.isNull(); }

private:
    QIcon plain_;
};

} // namespace

QIcon symbolIcon(std::string_view name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(qtText(name));
    if (QFile::exists(path))
        return drawnInGreyAlone(path) ? QIcon(new SymbolEngine(path)) : QIcon(path);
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
