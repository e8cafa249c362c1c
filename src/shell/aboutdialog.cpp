/*
 * Builds the modal about box: the application icon beside a word-wrapped rich-text description,
 * with one OK button below that accepts the dialog. The box has a fixed size of 380 by 200, and it
 * is centred on the screen every time it is shown.
 */
#include "aboutdialog.h"
#include "artwork.h"
#include "windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutusFrm"));
    setWindowTitle(tr("About"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(appIcon().pixmap(64, 64));
    auto *text = new QLabel(tr("<b>Quillmate</b><br>A desktop office assistant: plans, memos, a diary, "
                               "an address book, alerts and appointments, mail, a browser, a media "
                               "library, a LAN messenger, a painter and a notepaper.<br><br>"
                               "Written by the Quillmate developers."),
        this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // As the default button, it also answers Enter, which accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedSize(380, 200);
}

void AboutDialog::showEvent(QShowEvent *event)
{
    // Centring happens on every show, not only the first, so the box is placed centrally however
    // often it is opened.
    centreOnScreen(this);
    QDialog::showEvent(event);
}

} // namespace qm
