/*
 * Draws each tag of a drop-down list as an icon beside a name, in the open list and in the closed
 * box alike. addTag stores the name, icon path and PNG flag as item data, and the delegate's paint
 * reads them back through the model index. The box's own paintEvent lets the style draw an empty
 * combo frame, then hands the current entry to that same paint, so one routine decides how an
 * entry looks.
 */
#include "targets/ui/CIconCombobox.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QStylePainter>
#include <algorithm>

#include "platform/RegularFile.h"
#include "targets/tags/Tags.h"
#include "ui/TextFit.h"

namespace qv::glimmark {

namespace {

// 16,777,216 bytes. A size within this limit also fits the int that loadFromData takes for its
// length.
constexpr std::size_t kMaxIconBytes = 16 * 1024 * 1024;

// The centre square of the icon with black as the transparent colour; null when the file
// does not load.
QImage iconCentre(const QString& path) {
    // Read through the open that never waits: a tag icon that is a FIFO must not stop the
    // window from painting.
    std::string bytes;
    if (platform::readRegularFile(path.toStdString(), bytes, kMaxIconBytes) != platform::FileOpen::Ok) return {};
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return {};
    constexpr int n = IconItemDelegate::kIconSize;
    // A 32 x 32 picture is cut from (6, 6). For a 16 x 16 one the offset is -2, and copy fills the
    // area outside the picture with zero pixels, so the result is 20 x 20 either way. The loop
    // below needs ARGB32 to treat each pixel as one QRgb.
    QImage centre = image.copy((image.width() - n) / 2, (image.height() - n) / 2, n, n)
                        .convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte before the test: opaque black 0xFF000000 becomes 0, fully
    // transparent, while 0xFF010101 stays as it is.
    for (int y = 0; y < centre.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(centre.scanLine(y));
        for (int x = 0; x < centre.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == 0) row[x] = 0;
    }
    return centre;
}

}  // namespace

// The combo is also the QObject parent and deletes the delegate, so the delegate needs no owner of
// its own.
IconItemDelegate::IconItemDelegate(QComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

void IconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    // The pen changes below must not leak into whatever the caller draws next with this painter.
    painter->save();
    painter->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(Qt::DisplayRole).toString());
    // Stays false both for an entry that is not a PNG and for a PNG that gives no image; either
    // way the cross marks the icon's place.
    bool drawn = false;
    if (index.data(kIsPngRole).toBool()) {
        const QImage icon = iconCentre(index.data(kIconPathRole).toString());
        if (!icon.isNull()) {
            painter->drawImage(r.topLeft(), icon);
            drawn = true;
        }
    }
    if (!drawn) {
        painter->setPen(QPen(QColor(255, 0, 0), 2));
        const int l = r.left();
        const int t = r.top();
        painter->drawLine(l + 3, t + 3, l + 14, t + 14);
        painter->drawLine(l + 3, t + 14, l + 14, t + 3);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base part of the option, such as rectangle, state and palette, since the
        // two option types share no more than that.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        combo_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height the name needs word-wrapped into the box's width; never less than the icon.
    const int width = std::max(1, combo_.width());
    // The rectangle is 100,000 pixels high so that only the width limits the wrapping. A name 16
    // pixels high then yields 20 from the icon's minimum, one 32 pixels high yields 32.
    const QRect text = combo_.fontMetrics().boundingRect(QRect(0, 0, width, 100'000), Qt::TextWordWrap,
                                                         index.data(Qt::DisplayRole).toString());
    return QSize(width, std::max(text.height(), kIconSize));
}

CIconCombobox::CIconCombobox(QWidget* parent) : QComboBox(parent), delegate_(new IconItemDelegate(*this)) {
    // setItemDelegate takes no ownership; the parent given in the delegate's constructor does.
    setItemDelegate(delegate_);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(kLeastWidth);
    setMinimumHeight(IconItemDelegate::kIconSize + 6);
}

void CIconCombobox::addTag(const TagRecord& record) {
    addItem(QString::fromStdString(record.name));
    // addItem appends, so the new entry is the last one.
    const int i = count() - 1;
    setItemData(i, QString::fromStdString(tagIconPath(record)), IconItemDelegate::kIconPathRole);
    setItemData(i, record.isPng, IconItemDelegate::kIsPngRole);
    // The name is drawn after the icon's indent and wraps where the box is narrower.
    ui::fitListToItems(*this, IconItemDelegate::kTextIndent, kLeastWidth);
}

void CIconCombobox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox box;
    initStyleOption(&box);
    // With text and icon emptied the style has only the frame and arrow to draw; the delegate adds
    // the entry afterwards.
    box.currentText.clear();
    box.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, box);
    // An empty list or no selection has index -1 and leaves just the frame.
    if (currentIndex() < 0) return;
    QStyleOptionViewItem item;
    item.initFrom(this);
    item.rect = style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, this);
    // Replaces the state initFrom took from the widget, so the entry is highlighted only while the
    // box has the focus.
    item.state = QStyle::State_Enabled;
    if (hasFocus()) item.state |= QStyle::State_Selected | QStyle::State_HasFocus;
    // A name that wraps to more lines than the closed box can show would otherwise run over the
    // frame.
    painter.setClipRect(item.rect);
    delegate_->paint(&painter, item, model()->index(currentIndex(), modelColumn(), rootModelIndex()));
}

}  // namespace qv::glimmark
