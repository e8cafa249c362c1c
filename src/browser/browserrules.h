#pragma once
// The tab rules of the browser, without widgets: captions, which tab is active after a
// close, which window requests become tabs, what GO loads, how often a page may open
// windows and show dialogs, the name a saved page is offered under, and which local files
// a page may reach.
#include <QList>
#include <QString>
#include <QStringList>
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

// The tab active after a page closed the tab at closedIndex while activeIndex was active:
// the active page stays active; when it was the one closed, as tabAfterClose.
int tabAfterPageClose(int closedIndex, int activeIndex);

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

// Counts what a page attempts (windows it opens, dialogs it shows) over a sliding span of
// time: once `most` attempts fall within the span, the next is refused. Refused attempts
// count too, so a page that keeps trying in a loop stays refused until it pauses.
class AttemptLimit {
public:
    AttemptLimit(int most, qint64 spanMs) : most_(most), span_(spanMs) { }
    // Whether one more attempt at nowMs is allowed.
    bool allows(qint64 nowMs);
    // Records an attempt at nowMs (allowed or not).
    void record(qint64 nowMs);

private:
    int most_;
    qint64 span_;
    QList<qint64> times_; // ascending, within the span of the latest
};

// Script-opened tabs a page (with the tabs it opened so) may open without a click: at
// most 5 in 10 s.
inline AttemptLimit windowOpenLimit() { return AttemptLimit(5, 10000); }
// Dialogs (alert, confirm, prompt) of one page: after 2 within 5 s, no more.
inline AttemptLimit pageDialogLimit() { return AttemptLimit(2, 5000); }

// A file name made of a page title: characters that a file name on this or a removable
// disk cannot hold (/, \, :, *, ?, ", <, >, |, control characters) become "_"; blanks
// and dots at either end go; at most 200 bytes of UTF-8; "page" when nothing is left.
QString fileNameForTitle(const QString &title);

} // namespace qm

namespace qm {

// The folders a page may not reach through file:// addresses, as canonical paths (links
// resolved): the user's data folder and the program's folder, with the program's shipped
// read-only parts (the manual and its pictures) left open.
struct LocalFileRule {
    QStringList closed; // canonical folders refused
    QStringList open; // canonical folders that stay open (the nearest named folder decides)
};

// How a page asks for a local file.
enum class FileRequest {
    Typed, // the page itself, typed by the user or opened by the program
    Page, // the page itself, reached by a link or a script
    Frame, // a frame, an object or an embed inside a page
    Read, // a script reading it (XMLHttpRequest, fetch)
    Part, // a picture, style sheet, font, script or medium of a page
};

// Whether a page is refused a local file. path is the file's canonical path (links and
// "..", /proc/self/root and the like resolved), or the cleaned path when it does not
// exist; asked is the path as the address names it. pageFolder is the canonical folder of
// the local page that asks, empty when the page is not local. Only a typed or program-
// opened page is never refused. Otherwise /proc and the closed folders are refused; and a
// local page reads no file, frames no file, and takes its parts from its own folder and
// below only (as a saved page's NAME_files, the manual's help/).
bool refusesLocalFile(const QString &asked, const QString &path, const LocalFileRule &rule, FileRequest request,
    const QString &pageFolder);

} // namespace qm
