/*
 * Fills one reused panel with a window's image and title and puts it where the given layout says.
 * The panel paints its background and the image itself, while the title is a child label placed
 * over them. Each show sets caption, image, blending and geometry before it makes the panel
 * visible and raises it.
 */
#include "views/StackPreviewPanel.hpp"

#include "views/FloatingPanel.hpp"
#include "views/PanelImages.hpp"
#include "views/PanelStyle.hpp"
#include "views/QtText.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace quillmar {

namespace {

constexpr double panelRadius = 10;
constexpr double imageRadius = 5;

} // namespace

class StackPreviewPanel::Panel final : public QWidget {
public:
    Panel() {
        makeFloatingPanel(*this, true);
        setAttribute(Qt::WA_TranslucentBackground);
        caption = new QLabel(this);
        // Titles are shown as written; one that happens to hold markup is not formatted.
        caption->setTextFormat(Qt::PlainText);
        caption->setFont(PanelStyle::font(12, QFont::Medium));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, PanelStyle::text());
        caption->setPalette(palette);
    }

    void setContent(QImage content, QRect box, bool blends) {
        image = std::move(content);
        imageBox = box;
        blends_ = blends;
        update();
    }

    QLabel* caption = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PanelStyle::paintBackground(painter, QRectF(rect()), panelRadius, blends_);
        // Without an image the background and the caption still show.
        if (image.isNull())
            return;
        // Proportionally, centred in its box, with rounded corners.
        const QSize fitted = image.size().scaled(imageBox.size(), Qt::KeepAspectRatio);
        // An image of 1600 by 900 in a box of 320 by 200 is scaled by 0.2 to 320 by 180, and
        // centring leaves 10 pixels free above and below.
        QRect target(QPoint(), fitted);
        target.moveCenter(imageBox.center());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip follows the box's outline, so it trims the image where that reaches the box's
        // corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(imageBox), imageRadius, imageRadius);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
    }

private:
    QImage image;
    QRect imageBox;
    bool blends_ = true;
};

// The widget is made here, not at the first show, so the accessors can dereference it without a
// check; the application object must therefore exist already.
StackPreviewPanel::StackPreviewPanel(std::function<bool()> blends)
    : blends_(std::move(blends)), panel_(std::make_unique<Panel>()) {}

StackPreviewPanel::StackPreviewPanel() : StackPreviewPanel(desktopBlends) {}

StackPreviewPanel::~StackPreviewPanel() = default;

void StackPreviewPanel::show(const WindowImage& image, const std::string& title,
                             const StackPreview::PanelLayout& layout) {
    const QRect captionBox = qtRect(layout.caption);
    QLabel& label = *panel_->caption;
    label.setGeometry(captionBox);
    // Measured with the label's own font, so the shortened text fits the caption's width. The
    // accessible name keeps the full title.
    label.setText(label.fontMetrics().elidedText(qtText(title), Qt::ElideRight, captionBox.width()));
    label.setAccessibleName(qtText(title));
    panel_->setContent(qtImage(image), qtRect(layout.image), blends_());
    panel_->setGeometry(qtGeometry(layout.panel));
    panel_->show();
    panel_->raise();
}

void StackPreviewPanel::hide() {
    panel_->hide();
}

QWidget& StackPreviewPanel::panel() const {
    return *panel_;
}

QLabel& StackPreviewPanel::caption() const {
    return *panel_->caption;
}

} // namespace quillmar
