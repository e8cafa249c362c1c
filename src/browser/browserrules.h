#pragma once
// The tab rules of the browser, without widgets: captions, which tab is active after a
// close, which window requests become tabs, and what GO loads.
#include <QString>
#include <QUrl>

namespace qm {

// A tab's caption from its page's title: the title when it has at most 10 characters,
// otherwise its first 8 followed by "..".
QString tabCaption(const QString &title);

// The caption of a new tab: its address, or "New Page" while it has none.
QString newTabCaption(const QUrl &url);

// Whether a tab may be closed: the last one never is.
bool canCloseTab(int tabCount);

// The tab that becomes active after the tab at closedIndex was closed: the one to its
// left, or the new first tab when the first was closed.
int tabAfterClose(int closedIndex);

// How the engine describes a window a page asks for.
enum class WindowRequest {
    Tab, // a link with target=_blank, a plain window.open, a background tab
    Window, // a separate browser window (with a menu bar)
    Dialog, // a script pop-up without a menu bar (menubar=no, a size, "popup")
};

// Whether a window request opens a tab: never while a tab is being closed, never for a
// pop-up without a menu bar.
bool opensTab(WindowRequest request, bool closingTab);

// What GO loads for the text of the URL box: nothing (an invalid URL) when the box is
// empty or blank; an address without a scheme is taken as a web address.
QUrl addressToLoad(const QString &text);

} // namespace qm

namespace qm {

// Whether a page is refused a file of the program folder (the database, the mailbox):
// only the user's own typed address or an opening by the program may show one.
bool refusesLocalFile(const QUrl &url, const QString &programDir, bool openedByUser);

} // namespace qm
