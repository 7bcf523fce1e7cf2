#include "mainframe/AboutDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QStyle>
#include <QVBoxLayout>

#include "core/startup/AboutBox.h"
#include "ui/ModalRunner.h"

namespace qv {
namespace {

// The box is a dialog of the main window: a window manager that minimises a dialog together
// with the window it belongs to (and that window's readouts) would take the operator's whole
// display away for an information box, and offers the minimise box whatever the box asks for.
// The box therefore asks for no minimise box and comes straight back when minimised anyway,
// which brings back whatever the window manager minimised with it.
class AboutBox final : public QDialog {
public:
    explicit AboutBox(QWidget* parent) : QDialog(parent) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    }

protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
        // After the window manager's own handling of the change: restored inside it, the
        // state would be set back by the change still under way.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!(windowState() & Qt::WindowMinimized)) return;
                setWindowState(windowState() & ~Qt::WindowMinimized);
                if (isVisible()) {
                    show();
                    raise();
                    activateWindow();
                }
            },
            Qt::QueuedConnection);
    }
};

}  // namespace

QDialog* makeAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin) {
    startup::AboutBoxContent content = startup::aboutBoxContent(systemType, externalKavrin);
    auto* box = new AboutBox(parent);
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
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->addWidget(text);
    column->addWidget(notice);
    column->addWidget(support);
    row->addLayout(column);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    return box;
}

void showAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin) {
    QDialog* box = makeAboutBox(parent, systemType, externalKavrin);
    {
        ui::ModalDialogLoop loop(*box);
        box->exec();
    }
    delete box;
}

}  // namespace qv
