#pragma once
// The main window's side of "Search everything": the box with its background service, and
// the opening of a hit where it lives.
namespace qm {

class DataModule;
class MainWindow;
class SearchEverythingBox;

// Makes the box, the service behind it (which builds the index after the first frame
// when it is not current) and Ctrl+K, and puts the box in the window. Returns the box.
SearchEverythingBox *installSearch(MainWindow *window, DataModule *data);

} // namespace qm
