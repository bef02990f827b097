#include "views/SwitcherPanelTile.hpp"

#include "views/FloatingPanel.hpp"
#include "views/PanelImages.hpp"
#include "views/PanelStyle.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillmar {

namespace {

// The size the switcher reads application icons at.
constexpr int iconPixels = 32;
constexpr double tileRadius = 10;
constexpr double thumbnailRadius = 5;
constexpr double selectionBorder = 2;

QLabel* plainLabel(QWidget* parent, const QRect& frame, const QString& text, const QFont& font,
                   const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Not the button text role a child of a button would take on.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(frame);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, frame.width()));
    // The labels are part of the tile: a press on them is a press on the tile.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The application's icon, or our window symbol when the desktop has no icon by that name (a session
// without a full icon theme lacks even the generic application icon): a tile is never left imageless.
QPixmap tileIcon(const AppIcon& icon) {
    QPixmap pixmap = iconPixmap(icon, iconPixels);
    if (pixmap.isNull())
        pixmap = symbolIcon("macwindow").pixmap(iconPixels, iconPixels);
    return pixmap;
}

} // namespace

SwitcherPanelTile::SwitcherPanelTile(const SwitcherTilePlan& plan, const SwitcherTileLayout& layout,
                                     std::function<void()> onClick, QWidget* parent)
    : QAbstractButton(parent), layout_(layout), icon_(tileIcon(plan.icon)), onClick_(std::move(onClick)) {
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setGeometry(qtRect(plan.frame));
    setAccessibleName(qtText(plan.accessibilityLabel));
    application_ = plainLabel(this, qtRect(layout.application), qtText(plan.application),
                              PanelStyle::font(12, QFont::DemiBold), PanelStyle::text());
    title_ = plainLabel(this, qtRect(layout.title), qtText(plan.title), PanelStyle::font(11, QFont::Normal),
                        PanelStyle::secondaryText());
    setSelected(plan.selected);
}

void SwitcherPanelTile::setSelected(bool selected) {
    setChecked(selected);
    update();
}

void SwitcherPanelTile::setThumbnail(QImage image) {
    thumbnail_ = std::move(image);
    update();
}

void SwitcherPanelTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isSelected()) {
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.35f);
        const double half = selectionBorder / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.fillPath(shape, fill);
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), tileRadius - half,
                              tileRadius - half);
        painter.strokePath(border, QPen(accent, selectionBorder));
    }
    const QRect area = qtRect(layout_.thumbnail);
    if (hasThumbnail()) {
        QRect target(QPoint(), thumbnail_.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(target), thumbnailRadius, thumbnailRadius);
        painter.setClipPath(clip);
        painter.drawImage(target, thumbnail_);
        painter.restore();
    } else if (!icon_.isNull()) {
        // At its own size, centred: a small icon blown up to the thumbnail would only look blurred.
        QRect target(QPoint(), icon_.deviceIndependentSize().toSize());
        target.moveCenter(area.center());
        painter.drawPixmap(target, icon_);
    }
    if (!icon_.isNull())
        painter.drawPixmap(qtRect(layout_.icon), icon_);
}

void SwitcherPanelTile::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A copy: the callback may close the panel, and with it this tile's callback.
    if (const auto onClick = onClick_)
        onClick();
}

} // namespace quillmar
