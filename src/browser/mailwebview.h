#pragma once
// The mail window's browser view on Qt WebEngine, made through the browser module.
#include "browserseam.h"

class QWidget;

namespace qm {

// A view on a profile of its own, kept off the record and apart from the browser's.
MailView *createMailWebView(QWidget *parent);

} // namespace qm
