#pragma once
// The tag box of the main window (control 1104): a drop-down list whose entries are drawn
// with their tag's icon (the centre 20 x 20 pixels of a PNG of the tag folder, black
// transparent) or a red cross, and their word-wrapped name from 30 pixels. The icon is read
// from its file each time an entry is drawn, so an icon replaced on disk shows at once. The
// box is at least 120 pixels wide, and wide enough that its longest name shows on one line.

#include <QComboBox>
#include <QStyledItemDelegate>
#include <string>

namespace qv::glimmark {

struct TagRecord;

class IconItemDelegate final : public QStyledItemDelegate {
public:
    // Item data roles of an entry besides its name.
    static constexpr int kIconPathRole = Qt::UserRole + 1;  // native path of the icon file
    static constexpr int kIsPngRole = Qt::UserRole + 2;

    IconItemDelegate(QComboBox& combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kTextIndent = 30;
    static constexpr int kIconSize = 20;

private:
    QComboBox& combo_;
};

class CIconCombobox final : public QComboBox {
    Q_OBJECT
public:
    explicit CIconCombobox(QWidget* parent);

    static constexpr int kLeastWidth = 120;

    // Adds the entry of one tag record (its icon in the tag folder).
    void addTag(const TagRecord& record);
    IconItemDelegate& delegate() { return *delegate_; }

protected:
    // The closed box shows its current entry as the list draws it.
    void paintEvent(QPaintEvent* event) override;

private:
    IconItemDelegate* delegate_;
};

}  // namespace qv::glimmark
