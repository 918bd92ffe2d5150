/*
 * A table row widget: a white view with a content view, text, detail and image subviews made on
 * first use, a one-pixel separator along the bottom, and a selection fill and accessory glyphs
 * painted by hand. Each accessor that makes a subview runs layoutSubviews again, as do resizes and
 * changes of accessory or separator inset, so frames follow the current size and style. A press
 * and release of the left button inside the cell form a tap, which is reported to the table given
 * through setTableView.
 */
#include "TableViewCell.h"

#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "TableView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor selectionColor(217, 217, 217);
const QColor separatorColor(200, 199, 204);
const QColor accessoryGrey(199, 199, 204);
const QColor detailGrey(142, 142, 147);
const QColor tint(0, 122, 255);
// Used as the left inset of image and text, as the gap after an image, as the right inset of the
// text, and in placing the accessory.
constexpr double margin = 15;
} // namespace

TableViewCell::TableViewCell(QWidget* parent) : View(parent) {
    init();
}

TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier, QWidget* parent)
    : View(parent), style_(style), reuseIdentifier_(reuseIdentifier) {
    init();
}

void TableViewCell::init() {
    setBackgroundColor(Qt::white);
    contentView_ = new View(this);
    contentView_->setObjectName(QStringLiteral("contentView"));
    separator_ = new View(this);
    separator_->setObjectName(QStringLiteral("separator"));
    separator_->setBackgroundColor(separatorColor);
    separator_->setUserInteractionEnabled(false);
    // The phone's cell before a table sizes it; interface files resize it after this.
    resize(320, 44);
    // Gives the content view and separator frames before any label or image is asked for.
    layoutSubviews();
}

Label* TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = new Label(contentView_);
        textLabel_->setFont(Font::systemFontOfSize(17));
        textLabel_->show();
        layoutSubviews();
    }
    return textLabel_;
}

Label* TableViewCell::detailTextLabel() {
    // The Default style never has a detail label, so callers get nullptr each time and must check.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = new Label(contentView_);
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFont(Font::systemFontOfSize(17));
            detailTextLabel_->setTextColor(detailGrey);
            detailTextLabel_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case TableViewCellStyle::Value2:
            detailTextLabel_->setFont(Font::systemFontOfSize(15));
            break;
        // Subtitle ends up here: a small line under the text label.
        default:
            detailTextLabel_->setFont(Font::systemFontOfSize(12));
            break;
        }
        detailTextLabel_->show();
        layoutSubviews();
    }
    return detailTextLabel_;
}

ImageView* TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = new ImageView(contentView_);
        imageView_->show();
        layoutSubviews();
    }
    return imageView_;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    update();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessory_ = type;
    layoutSubviews();
    update();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    update();
}

void TableViewCell::setSeparatorInset(double left) {
    separatorInset_ = left;
    layoutSubviews();
}

void TableViewCell::setSeparatorColor(const QColor& color) {
    separator_->setBackgroundColor(color);
}

// Clearing tracking_ keeps a press that was still held when the cell left its row from ending as a
// tap on its next row.
void TableViewCell::prepareForReuse() {
    tracking_ = false;
    setHighlighted(false);
    setSelected(false);
}

// This width is taken off the right of the content view, so a 320-wide cell with a detail
// disclosure button has a 253-wide content view.
double TableViewCell::accessoryWidth() const {
    switch (accessory_) {
    case TableViewCellAccessoryType::None:
        return 0;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return 67;
    default:
        return 33;
    }
}

void TableViewCell::layoutSubviews() {
    const double w = width(), h = height();
    const double contentWidth = std::max(0.0, w - accessoryWidth());
    contentView_->setFrame({0, 0, contentWidth, h});
    double x = margin;
    // A pixmap taller than h - 8 is scaled to fit an (h - 8)-square box, keeping its aspect;
    // otherwise it keeps its own size. In a 44-high cell an 80x60 pixmap shows at 36x27, at y 8.5,
    // and the text starts at x 66.
    if (imageView_ && !imageView_->pixmap().isNull()) {
        const QSizeF size =
            QSizeF(imageView_->pixmap().size()).scaled(QSizeF(h - 8, h - 8), Qt::KeepAspectRatio);
        const QSizeF shown =
            imageView_->pixmap().height() > h - 8 ? size : QSizeF(imageView_->pixmap().size());
        imageView_->setFrame({margin, (h - shown.height()) / 2, shown.width(), shown.height()});
        x = margin + shown.width() + margin;
    }
    // With no image or accessory, a 320-wide cell leaves 320 - 15 - 15 = 290 for the text.
    const double available = std::max(0.0, contentWidth - x - margin);
    if (textLabel_) {
        switch (style_) {
        case TableViewCellStyle::Value1: {
            // In Value1 the text label is only as wide as its text (plus 2), while the
            // right-aligned detail label spans the whole width, so the detail fills the space to
            // its right.
            const double textWidth = std::min(
                available, QFontMetricsF(textLabel_->font()).horizontalAdvance(textLabel_->text()) + 2);
            textLabel_->setFrame({x, 0, textWidth, h});
            break;
        }
        case TableViewCellStyle::Value2:
            textLabel_->setFrame({x, 0, 67, h});
            break;
        case TableViewCellStyle::Subtitle:
            // In a 44-high cell the text runs from y 1 to 22 and the detail from 23 to 39, a pair
            // centred on the middle.
            textLabel_->setFrame({x, h / 2 - 21, available, 21});
            break;
        default:
            textLabel_->setFrame({x, 0, available, h});
            break;
        }
    }
    if (detailTextLabel_) {
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFrame({x, 0, available, h});
            break;
        case TableViewCellStyle::Value2:
            // Value2 gives the text a fixed 67 width and starts the detail 6 past it.
            detailTextLabel_->setFrame({x + 73, 0, std::max(0.0, available - 73), h});
            break;
        default:
            detailTextLabel_->setFrame({x, h / 2 + 1, available, 16});
            break;
        }
    }
    separator_->setFrame({separatorInset_, h - 1, std::max(0.0, w - separatorInset_), 1});
    // Keeps the separator stacked above the content view, so content never covers the line.
    separator_->raise();
}

void TableViewCell::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Selection or highlight replaces the background fill; a fully transparent background paints
    // nothing.
    const bool showsSelection =
        (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (showsSelection)
        p.fillRect(rect(), selectionColor);
    else if (backgroundColor().alpha() > 0)
        p.fillRect(rect(), backgroundColor());
    if (accessory_ == TableViewCellAccessoryType::None) return;
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph centre sits 19 from the right edge, inside the 33 reserved for a chevron or
    // checkmark.
    const double cx = width() - margin - 4, cy = height() / 2.0;
    if (accessory_ == TableViewCellAccessoryType::Checkmark) {
        p.setPen(QPen(tint, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath check;
        check.moveTo(cx - 7, cy);
        check.lineTo(cx - 2, cy + 5);
        check.lineTo(cx + 6, cy - 6);
        p.drawPath(check);
        return;
    }
    p.setPen(QPen(accessoryGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    chevron.moveTo(cx - 3, cy - 6.5);
    chevron.lineTo(cx + 3, cy);
    chevron.lineTo(cx - 3, cy + 6.5);
    p.drawPath(chevron);
    // The info circle is drawn 30 left of the chevron with radius 11, which is why this accessory
    // reserves 67.
    if (accessory_ == TableViewCellAccessoryType::DetailDisclosureButton) {
        const QPointF info(cx - 30, cy);
        p.setPen(QPen(tint, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(info, 11, 11);
        p.setFont(Font::boldSystemFontOfSize(14));
        p.drawText(QRectF(info.x() - 11, info.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("i"));
    }
}

void TableViewCell::mousePressEvent(QMouseEvent* event) {
    // Without a table the press is ignored, so it goes on to the parent and no tap is tracked.
    if (event->button() != Qt::LeftButton || !table_) {
        event->ignore();
        return;
    }
    tracking_ = true;
    // When the table disallows selection there is no highlight, but the tap is still tracked and
    // reported.
    if (tableView()->allowsSelection()) setHighlighted(true);
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    tracking_ = false;
    setHighlighted(false);
    // Releasing outside the cell drops the highlight without telling the table: the tap is
    // cancelled.
    if (rect().contains(event->position().toPoint()) && table_) tableView()->cellTapped(this);
}

TableView* TableViewCell::tableView() const { return static_cast<TableView*>(table_.data()); }
void TableViewCell::setTableView(TableView* table) { table_ = table; }
