/*
 * Shows the rows of an ImageCapturePage as Qt widgets in a grid, one line per row. The constructor
 * builds the widgets and connects them; each operator action is handed to the page by control id,
 * after which showRows copies the page's state back into the widgets. The page thus stays the
 * owner of the values, and refused or adjusted entries are replaced by what is in force. refresh
 * does the same copy only when the page reports a change.
 */
#include "pages/ImageCapturePageWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

ImageCapturePageWidget::ImageCapturePageWidget(const ControlPageArgs& args, std::unique_ptr<ImageCapturePage> page,
                                               QWidget* parent)
    : QWidget(parent), ControlPage(args), page_(std::move(page)) {
    setObjectName(qs(std::string(controlPageClass(args.id).className)));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    int line = 0;
    for (const ImageCapturePage::Row& row : page_->rows()) {
        const ImageCapturePage::Ids ids = row.ids;
        // Id 0 marks a plain label: it gets no object name or tooltip and is not entered in
        // controls_, so control() cannot find it. The lambda refers to row and line, and is only
        // valid within this pass of the loop.
        auto place = [&](QWidget* w, int id, int column) {
            if (id != 0) {
                w->setObjectName(QString::number(id));
                w->setProperty("controlId", id);
                w->setToolTip(qs(page_->toolTip(id)));
                controls_[id] = w;
            }
            w->setVisible(row.shown);
            grid->addWidget(w, line, column);
        };
        place(new QLabel(qs(page_->rowLabel(row))), 0, 0);
        auto* check = new QCheckBox(QStringLiteral("Image Capture On"));
        place(check, ids.check, 1);
        place(new QLabel(QStringLiteral("Length:")), 0, 2);
        auto* track = new QLineEdit;
        track->setFixedWidth(64);
        place(track, ids.track, 3);
        place(new QLabel(QStringLiteral("Meters")), 0, 4);
        place(new QLabel(QStringLiteral("File Name:")), 0, 5);
        auto* name = new QLineEdit;
        name->setMaxLength(99);
        name->setMinimumWidth(140);
        place(name, ids.name, 6);
        auto* folder = new QPushButton(QStringLiteral("Folder..."));
        place(folder, ids.folder, 7);
        auto* status = new QLabel;
        status->setMinimumWidth(240);
        place(status, ids.status, 8);

        // QCheckBox emits clicked for the operator's action but not for setChecked, so showRows
        // can correct the box without calling toggleCapture again. The id is captured by value
        // because ids ends with the loop pass.
        connect(check, &QCheckBox::clicked, this, [this, id = ids.check](bool on) {
            page_->toggleCapture(id, on);
            showRows();
        });
        connect(folder, &QPushButton::clicked, this, [this, id = ids.folder] {
            page_->chooseFolder(id);
            showRows();
        });
        // QLineEdit emits editingFinished on Return or loss of focus, and not for setText, so
        // showing the rows does not commit again.
        connect(name, &QLineEdit::editingFinished, this, [this, id = ids.name, name] {
            page_->commitFileName(id, name->text().toStdString());
            showRows();
        });
        connect(track, &QLineEdit::editingFinished, this, [this, id = ids.track, track] {
            page_->commitTrackLength(id, track->text().toStdString());
            showRows();
        });
        ++line;
    }
    showRows();
}

ImageCapturePageWidget::~ImageCapturePageWidget() {
    // The controls go while the page they report to still exists.
    const QObjectList children = this->children();
    // The loop runs over a copy of the list, because deleting a child removes it from the parent's
    // own list. Left to the QWidget base, the children would go only after page_ had been
    // destroyed.
    for (QObject* child : children) delete child;
    controls_.clear();
}

QWidget* ImageCapturePageWidget::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Writes only where widget and row differ: setText moves the cursor and drops the undo history,
// which would disturb typing. A control that is not found gives a null cast and is skipped.
void ImageCapturePageWidget::showRows() {
    for (const ImageCapturePage::Row& row : page_->rows()) {
        if (auto* check = qobject_cast<QCheckBox*>(control(row.ids.check)); check && check->isChecked() != (row.check != 0))
            check->setChecked(row.check != 0);
        if (auto* track = qobject_cast<QLineEdit*>(control(row.ids.track)); track && track->text() != qs(row.trackText))
            track->setText(qs(row.trackText));
        if (auto* name = qobject_cast<QLineEdit*>(control(row.ids.name)); name && name->text() != qs(row.fileName))
            name->setText(qs(row.fileName));
        if (auto* status = qobject_cast<QLabel*>(control(row.ids.status)); status && status->text() != qs(row.statusText))
            status->setText(qs(row.statusText));
    }
}

void ImageCapturePageWidget::refresh() {
    if (page_->refreshStatus()) showRows();
}

void ImageCapturePageWidget::loadSettings() {
    page_->reload();
    // Called to clear the request raised by reload, so the next refresh does not show the same
    // rows again; showRows runs whatever it returns.
    page_->refreshStatus();
    showRows();
}

}  // namespace qv
