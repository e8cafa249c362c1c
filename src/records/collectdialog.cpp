/*
 * Stores the page being shown as a new website note. Three boxes take the name, URL and kind, with
 * the URL filled in from the page. OK appends a row to the given query, sets its name, link and
 * kind columns and posts it. The dialog closes only when that post succeeds.
 */
#include "collectdialog.h"
#include "error.h"
#include "recordquery.h"
#include "ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qm {

CollectDialog::CollectDialog(RecordQuery *links, const QUrl &url, QWidget *parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("TfrmFavor"));
    setWindowTitle(tr("Collection"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto box = [&](const char *name, const char *caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(tr(caption), edit);
        return edit;
    };
    name_ = box("Edit1", QT_TR_NOOP("Name"));
    url_ = box("Edit2", QT_TR_NOOP("URL"));
    kind_ = box("Edit3", QT_TR_NOOP("Kind"));
    url_->setText(url.toString());
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("Button63"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CollectDialog::accept);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button64"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setFixedSize(296, 211);
}

void CollectDialog::accept()
{
    // An empty URL is refused before the query is touched.
    if (url_->text().isEmpty()) {
        showMessage(tr("URL can't be null"));
        return;
    }
    // A refused post leaves the new row pending in the query and the dialog open.
    const bool stored = guarded([this] {
        // OK again after a refusal tries the same new row once more.
        if (!appended_ || links_->state() != RecordQuery::Insert)
            links_->append();
        // Remembers that a row was appended. A second OK after a refused post reuses that pending
        // row, unless the query has left insert state, in which case a new row is appended.
        appended_ = true;
        links_->setText(QStringLiteral("name"), name_->text());
        links_->setText(QStringLiteral("link"), url_->text());
        links_->setText(QStringLiteral("kind"), kind_->text());
        links_->post();
    });
    // guarded returns false when anything inside it threw, which keeps the dialog open.
    if (stored)
        QDialog::accept();
}

} // namespace qm
