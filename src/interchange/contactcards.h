#pragma once
// Cards and address-book rows: which properties of a card fill which column, and the card
// a row is exported as. Widget-free.
#include "vcard.h"

#include <QString>

namespace qm::contacts {

// One address-book row (the linkman table's columns).
struct Row {
    QString name, tel, fax, email, addr, company, qq, kind;
    bool operator==(const Row &o) const;
    bool operator!=(const Row &o) const { return !(*this == o); }
};

// The kind of a card without categories: the address book's "other".
QString otherKind();

// The row a card fills: FN (or N) → name, voice/cell TEL → tel (", " between several),
// fax TEL → fax, the preferred EMAIL → email, the preferred ADR as one line → addr,
// ORG → company, X-QQ or IMPP → qq, the first CATEGORIES → kind.
Row rowFromCard(const vcard::Card &card);

// The card for a row: the kept card with the properties of every column the user has
// changed since replaced by the row's values, or a new card when nothing is kept.
vcard::Card cardForRow(const Row &row, const vcard::Card *kept);

// The card's UID, or a UID made from its content so that the same card without one is
// still recognised on a second import.
QString uidOf(const vcard::Card &card);

} // namespace qm::contacts
