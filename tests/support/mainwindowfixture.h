#pragma once
// A shown main window over a fresh database in a throw-away program folder, with its
// messages recorded: what most tests of the main window start from. Header-only, for
// the tests that link the shell.
#include "datamodule.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <functional>

namespace qmtest {

struct ShownMainWindow {
    // prepare runs on the database before the window is bound to it (rows put in, queries
    // reopened).
    explicit ShownMainWindow(const std::function<void(qm::DataModule &)> &prepare = {})
    {
        if (prepare)
            prepare(data);
        window.attachData(&data);
        window.show();
    }

    TempProgramFolder folder;
    ScopedUi ui;
    qm::DataModule data;
    qm::MainWindow window;
};

} // namespace qmtest
