/*
 * Lays out a wrapped message above two buttons, all worded by the caller, and reports the answer
 * as the dialog's result. Escape and the window's close button reject as well, so they count as
 * keeping what is installed.
 */
#include "dialogs/sonar/VerificationConfigSwapDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {
namespace {

// A string_view need not end in a null character, so the length is passed along.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

VerificationConfigSwapDlg::VerificationConfigSwapDlg(const ArraySwitchTexts& texts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("VerificationConfigSwapDlg"));
    setWindowTitle(qs(texts.caption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(qs(texts.text), this);
    // Object names are the control ids as decimal text, so the label can be found as "1899".
    text->setObjectName(QString::number(kText));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    auto* switchButton = new QPushButton(qs(texts.switchButton), this);
    switchButton->setObjectName(QString::number(kSwitch));
    auto* keepButton = new QPushButton(qs(texts.keepButton), this);
    keepButton->setObjectName(QString::number(kKeep));
    // Keeping what is installed is the safe answer to a stray Enter.
    keepButton->setDefault(true);
    row->addStretch();
    row->addWidget(switchButton);
    row->addWidget(keepButton);
    column->addLayout(row);
    connect(switchButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(keepButton, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace qv
