/*
 * Lays out the window icon and version text in a row above an OK button that accepts the dialog.
 */
#include "targets/ui/CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/InfoBox.h"

namespace qv::glimmark {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    ui::keepInfoBoxUp(*this);
    setWindowTitle("About Quorvane Glimmark");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // With no icon set on the dialog itself, Qt supplies the parent's or the application's.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(kGlimmarkVersionText, this));
    layout->addLayout(row);
    auto* ok = new QPushButton("OK", this);
    // Enter then presses OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace qv::glimmark
