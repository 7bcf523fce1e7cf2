/*
 * Builds the About box from the content chosen for the system type and runs it modally.
 * makeAboutBox just assembles the widgets, so the box can be examined without being run, while
 * showAboutBox also owns the box and deletes it once the modal loop is over.
 */
#include "mainframe/AboutDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "core/startup/AboutBox.h"
#include "ui/InfoBox.h"
#include "ui/ModalRunner.h"

namespace qv {

QDialog* makeAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin) {
    startup::AboutBoxContent content = startup::aboutBoxContent(systemType, externalKavrin);
    auto* box = new QDialog(parent);
    ui::keepInfoBoxUp(*box);
    // The object name tells the two boxes apart: resource 100 gives the common name, any other
    // resource the Nerrin one.
    box->setObjectName(content.resource == 100 ? "aboutBox" : "aboutBoxNerrin");
    box->setWindowTitle(QString::fromStdString(content.caption));
    auto* icon = new QLabel(box);
    icon->setObjectName(QString("icon%1").arg(content.icon));
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLineEdit(QString::fromStdString(content.text), box);
    text->setObjectName("aboutText");
    text->setReadOnly(true);
    // The longest edition names ("Quorvane Gantor Sidescan / Sub-bottom / Bathymetry Version …")
    // are wider than a line edit's default: the box widens to the whole text, shown from its start.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(text->text()) + 2 * text->fontMetrics().averageCharWidth() + 8);
    text->setCursorPosition(0);
    auto* notice = new QLabel("Copyright the makers of Quorvane. All rights reserved.", box);
    auto* support = new QLabel("Support: contact your system supplier.", box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    // The Ok button does nothing by itself; this connection is what ends exec.
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->addWidget(text);
    column->addWidget(notice);
    column->addWidget(support);
    row->addLayout(column);
    auto* layout = new QVBoxLayout(box);
    // The row was made without a parent; adding it here hands it, the nested column and their
    // widgets to the box's layout, so deleting the box frees them.
    layout->addLayout(row);
    layout->addWidget(buttons);
    return box;
}

void showAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin) {
    QDialog* box = makeAboutBox(parent, systemType, externalKavrin);
    {
        // The loop object refers to the box, so this block ends its life before the box is deleted
        // below.
        ui::ModalDialogLoop loop(*box);
        box->exec();
    }
    delete box;
}

}  // namespace qv
