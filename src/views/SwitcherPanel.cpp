/*
 * Shows the switcher's plan as one top-level window holding a tile per planned entry and, when the
 * plan has one, a notice. open() builds the window afresh, setSelected() and setThumbnail() then
 * reach a tile by its position in the plan, and close() drops it all. The window owns its tiles
 * and notice; tiles_ and notice_ only point at them, so the pointers and the window must go
 * together.
 */
#include "views/SwitcherPanel.hpp"

#include "views/FloatingPanel.hpp"
#include "views/PanelImages.hpp"
#include "views/PanelStyle.hpp"
#include "views/QtText.hpp"
#include "views/SwitcherPanelTile.hpp"

#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <cstddef>
#include <utility>

namespace quillmar {

namespace {

constexpr double panelRadius = 16;

} // namespace

class SwitcherPanel::Window final : public QWidget {
public:
    // The answer is fixed for this window's life; a change in the desktop shows at the next
    // open().
    explicit Window(bool blends) : blends_(blends) {
        makeFloatingPanel(*this, false);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PanelStyle::paintBackground(painter, QRectF(rect()), panelRadius, blends_);
    }

private:
    bool blends_;
};

SwitcherPanel::SwitcherPanel(std::function<bool()> blends) : blends_(std::move(blends)) {}

SwitcherPanel::SwitcherPanel() : SwitcherPanel(desktopBlends) {}

// Defaulted here because unique_ptr needs the complete Window to delete it.
SwitcherPanel::~SwitcherPanel() = default;

void SwitcherPanel::open(const SwitcherPanelPlan& plan, std::function<void(int)> onTileClick) {
    // Must come first: close() empties tiles_ and the callback, so the tile indices start again at
    // 0.
    close();
    onTileClick_ = std::move(onTileClick);
    window_ = std::make_unique<Window>(blends_());
    window_->setGeometry(qtGeometry(plan.frame));
    for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
        const int index = static_cast<int>(i);
        tiles_.push_back(new SwitcherPanelTile(
            plan.tiles[i], plan.tileLayout, [this, index] { clicked(index); }, window_.get()));
    }
    if (plan.notice) {
        notice_ = new QLabel(window_.get());
        notice_->setTextFormat(Qt::PlainText);
        notice_->setAlignment(Qt::AlignCenter);
        notice_->setFont(PanelStyle::font(11, QFont::Normal));
        QPalette palette = notice_->palette();
        palette.setColor(QPalette::WindowText, PanelStyle::secondaryText());
        notice_->setPalette(palette);
        notice_->setGeometry(qtRect(plan.noticeFrame));
        notice_->setText(qtText(*plan.notice));
    }
    window_->show();
    window_->raise();
}

void SwitcherPanel::setSelected(int index, bool selected) {
    if (SwitcherPanelTile* found = tile(index))
        found->setSelected(selected);
}

// An image that converts to nothing is ignored, and the tile keeps what it shows.
void SwitcherPanel::setThumbnail(int index, const WindowImage& image) {
    QImage converted = qtImage(image);
    SwitcherPanelTile* found = tile(index);
    if (found && !converted.isNull())
        found->setThumbnail(std::move(converted));
}

void SwitcherPanel::close() {
    // These point into the window, so they are cleared before it goes; a second close() stops at
    // the null check.
    tiles_.clear();
    notice_ = nullptr;
    onTileClick_ = nullptr;
    if (!window_)
        return;
    window_->hide();
    // Later, not now: the switcher closes the panel from inside a tile's mouse-down, which is still
    // being delivered to that tile.
    window_.release()->deleteLater();
}

QWidget* SwitcherPanel::panel() const {
    return window_.get();
}

void SwitcherPanel::clicked(int index) {
    // A copy: the switcher may close the panel from inside the call, which drops the stored callback.
    if (const auto onTileClick = onTileClick_)
        onTileClick(index);
}

SwitcherPanelTile* SwitcherPanel::tile(int index) const {
    // With three tiles, 0 to 2 are valid; -1 and 3 give null, which the callers ignore.
    if (index < 0 || static_cast<std::size_t>(index) >= tiles_.size())
        return nullptr;
    return tiles_[static_cast<std::size_t>(index)];
}

} // namespace quillmar
