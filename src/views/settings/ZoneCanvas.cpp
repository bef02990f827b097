/*
 * Draws a custom layout and turns mouse input into a selection and a draft rectangle, leaving
 * storage to its two callbacks. A press records the zone hit in press_, moves past a small
 * threshold recompute draft_, and release passes the last draft to commit. Painting, hit testing
 * and the accessibility buttons all take their frames from zoneFigures, so they agree on position
 * and stacking. The draft is drawn for the selected zone only, so the owner is expected to answer
 * select by calling setSelected.
 */
#include "views/settings/ZoneCanvas.hpp"

#include "models/Localizer.hpp"
#include "models/TextFormat.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/SettingsPage.hpp"
#include "views/settings/SettingsStyle.hpp"

#include <QAbstractButton>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillmar {

namespace {

constexpr double displayRadius = 11;
constexpr double zoneRadius = 7;
constexpr double handleRadius = 4;
constexpr int arrowSide = 8;

// A zone as assistive technology sees it: a button named after the zone that selects it. It paints
// nothing and lets the mouse through to the canvas, which draws the zone and runs its gestures.
class ZoneButton : public QAbstractButton {
public:
    explicit ZoneButton(QWidget* parent) : QAbstractButton(parent) {
        // The widget under the pointer is then the canvas, so `clicked` comes from a programmatic
        // or accessibility press rather than the mouse.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

QRectF qtRect(Rect rect) {
    return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height());
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A rounded rectangle whose border of `width` lies inside `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width) {
    // A pen straddles its path, so the path moves in by half the width. For width 2 and radius 7,
    // the rectangle shrinks by 1 on each side and the radius becomes 6, which keeps the outer edge
    // on `rect`.
    const double half = width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max(radius - half, 0.0),
                            std::max(radius - half, 0.0));
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

ZoneCanvas::ZoneCanvas(const Localizer& localizer, Actions actions, QWidget* parent)
    : QWidget(parent), localizer_(localizer), actions_(std::move(actions)) {
    setMinimumHeight(145);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoneCanvas::setPreview(const CustomLayout& layout, Rect usable) {
    layout_ = layout;
    usable_ = usable;
    // A gesture survives a new layout as long as its zone does. If the zone is gone, the gesture
    // ends before the buttons are placed, so no draft is left without an owner.
    if (press_ && !findById(layout_.zones, press_->hit.id))
        cancelGesture();
    syncZoneButtons();
    update();
}

// Selection changes the stacking as well as the colours, so the buttons are raised again too.
void ZoneCanvas::setSelected(const std::optional<UUID>& zoneID) {
    if (zoneID_ == zoneID)
        return;
    zoneID_ = zoneID;
    syncZoneButtons();
    update();
}

void ZoneCanvas::cancelGesture() {
    press_.reset();
    draft_.reset();
    update();
}

// Computed from the current size on each call, so nothing needs refreshing after a resize except
// the buttons, which keep their own geometry.
CanvasGeometry ZoneCanvas::geometry() const {
    return canvasGeometry(usable_, layout_.margin,
                          {static_cast<double>(width()), static_cast<double>(height())});
}

std::vector<ZoneFigure> ZoneCanvas::figures() const {
    return zoneFigures(layout_, geometry(), zoneID_, draft_);
}

void ZoneCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CanvasGeometry shape = geometry();
    const QRectF display = qtRect(shape.display);
    fillRounded(painter, display, displayRadius, withAlpha(palette().color(QPalette::WindowText), 0.06));
    strokeInside(painter, display, displayRadius, withAlpha(palette().color(QPalette::PlaceholderText), 0.3),
                 1);
    // Uses the geometry already computed for the display instead of figures(), which would work it
    // out again.
    for (const ZoneFigure& figure : zoneFigures(layout_, shape, zoneID_, draft_))
        paintZone(painter, figure);
}

void ZoneCanvas::paintZone(QPainter& painter, const ZoneFigure& figure) {
    const QColor tint = figure.overlapping ? statusOrange() : palette().color(QPalette::Highlight);
    const QRectF body = qtRect(figure.frame);
    fillRounded(painter, body, zoneRadius, withAlpha(tint, figure.selected ? 0.3 : 0.15));
    strokeInside(painter, body, zoneRadius, withAlpha(tint, figure.selected ? 1.0 : 0.7),
                 figure.selected ? 2 : 1);

    if (figure.labelled) {
        QFont font = this->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(body, Qt::AlignCenter, QLocale().toString(figure.number));
    }

    // Drawn after the body and number, so it stays on top of them in a small zone.
    const QRectF handle = qtRect(resizeHandle(figure.frame));
    fillRounded(painter, handle, handleRadius, withAlpha(palette().color(QPalette::Window), 0.85));
    const QPixmap& arrow = handleArrow(tint);
    const QSizeF arrowSize = QSizeF(arrow.size()) / arrow.devicePixelRatio();
    painter.drawPixmap(
        QPointF(handle.center().x() - arrowSize.width() / 2, handle.center().y() - arrowSize.height() / 2),
        arrow);
}

// Returns a reference into arrows_, good until the next call that adds or clears entries;
// paintZone draws it at once.
const QPixmap& ZoneCanvas::handleArrow(const QColor& tint) {
    for (const auto& [rgba, arrow] : arrows_)
        if (rgba == tint.rgba())
            return arrow;
    const double ratio = devicePixelRatioF();
    QPixmap tinted = symbolIcon("arrow.down.right").pixmap(QSize(arrowSide, arrowSide), ratio);
    // Without a symbol, a transparent pixmap stands in, so the painter has something to open and
    // the result can be cached. At ratio 2 it has 16 by 16 device pixels and still measures 8 by
    // 8.
    if (tinted.isNull()) {
        tinted = QPixmap(QSize(arrowSide, arrowSide) * ratio);
        tinted.setDevicePixelRatio(ratio);
        tinted.fill(Qt::transparent);
    }
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units on a pixmap with a device pixel ratio, hence the
    // division.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(tinted.size()) / tinted.devicePixelRatio()), tint);
    painter.end();
    // An appearance change brings a new accent colour; the old ones are not drawn again.
    if (arrows_.size() >= 4)
        arrows_.clear();
    arrows_.emplace_back(tint.rgba(), tinted);
    return arrows_.back().second;
}

void ZoneCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncZoneButtons();
}

void ZoneCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const std::optional<ZoneHit> hit = hitZone(figures(), {at.x(), at.y()});
    // Any earlier gesture is dropped first, so a press outside the zones leaves nothing for later
    // moves to act on. Such a press does not change the selection.
    press_.reset();
    if (!hit)
        return;
    // Stored before select runs, so a setPreview made in response can still cancel the gesture if
    // the zone has gone.
    press_ = Press{*hit, at};
    actions_.select(hit->id);
}

void ZoneCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The canvas never moves under the pointer, so its own coordinates measure the gesture.
    const QPointF moved = event->position() - press_->start;
    // Measured from the press, not from the previous move, and applied to the stored rectangle
    // below, so rounding does not build up over a long drag.
    const Size translation{moved.x(), moved.y()};
    if (!press_->started && !gestureStarted(translation))
        return;
    // Once set, the threshold no longer applies: dragging back to the starting point still updates
    // the draft instead of freezing it 2 units away.
    press_->started = true;
    const Zone* zone = findById(layout_.zones, press_->hit.id);
    if (!zone) {
        cancelGesture();
        return;
    }
    // Scaled by the area the zones tile, not by the whole widget, because zone rectangles are
    // fractions of that area.
    draft_ = dragDraft(zone->rect, translation, geometry().zoneArea.size, press_->hit.handle);
    // Repeated on each change because zoneFigures applies the draft only to the selected zone; if
    // the selection moved elsewhere, the drag would not be visible.
    actions_.select(zone->id);
    update();
}

void ZoneCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_)
        return;
    const UUID zone = press_->hit.id;
    const std::optional<Rect> rect = draft_;
    // press_ is cleared before commit so that a setPreview made from the callback finds no gesture
    // to cancel. draft_ stays until commit returns, so a repaint in between does not jump back to
    // the old rectangle. A plain click has no draft and commits nothing.
    press_.reset();
    if (rect)
        actions_.commit(zone, *rect);
    draft_.reset();
    syncZoneButtons();
    update();
}

// Matches the buttons to the zones by list position, reusing existing ones. Must run after a
// change of layout, selection or size, since the buttons do not follow the painting by themselves.
void ZoneCanvas::syncZoneButtons() {
    while (zoneButtons_.size() > layout_.zones.size()) {
        delete zoneButtons_.back();
        zoneButtons_.pop_back();
    }
    while (zoneButtons_.size() < layout_.zones.size()) {
        auto* button = new ZoneButton(this);
        const std::size_t index = zoneButtons_.size();
        // Captures the position, not an id, because a later layout may put another zone there. The
        // range check covers a button whose zone no longer exists.
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            if (index < layout_.zones.size())
                actions_.select(layout_.zones[index].id);
        });
        button->show();
        zoneButtons_.push_back(button);
    }
    for (const ZoneFigure& figure : figures()) {
        // figures() is in drawing order, but `number` keeps the one-based list position: the zone
        // numbered 3 uses button 2 even when it is drawn last.
        QAbstractButton* button = zoneButtons_[static_cast<std::size_t>(figure.number - 1)];
        const QString name = qtText(withNumbers(localizer_.text("Zone %lld"), {figure.number}));
        if (button->text() != name) {
            button->setText(name);
            button->setAccessibleName(name);
        }
        // Rounded outwards to whole pixels, so the button covers the whole painted frame.
        button->setGeometry(qtRect(figure.frame).toAlignedRect());
        // Raised in drawing order, so the selected zone ends up in front.
        button->raise();
    }
}

} // namespace quillmar
