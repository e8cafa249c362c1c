#pragma once
// A fresh database in a throw-away program folder with the data module over it, and the
// messages recorded: what the tests of panels and rules start from. A test class derives
// from it, opens it in init() and closes it in cleanup() (after what it made on top), so
// every test function starts from empty tables. Header-only, for the tests that link the
// store.
#include "datamodule.h"
#include "datetexts.h"
#include "testsupport.h"

#include <QLocale>
#include <memory>
#include <optional>

namespace qmtest {

// The US English date formats the tests of dates are written in.
inline QLocale usEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }

class FreshData {
protected:
    enum Messages { RecordMessages, ShowMessages };

    // With a locale, dates read and show in its formats until closeFreshData().
    void openFreshData(Messages messages = RecordMessages, std::optional<QLocale> dateLocale = std::nullopt)
    {
        hasLocale_ = dateLocale.has_value();
        if (dateLocale)
            qm::DateTexts::setLocale(*dateLocale);
        folder = std::make_unique<TempProgramFolder>();
        if (messages == RecordMessages)
            ui = std::make_unique<ScopedUi>();
        data = std::make_unique<qm::DataModule>(folder->databasePath());
    }
    void closeFreshData()
    {
        data.reset();
        ui.reset();
        folder.reset();
        if (hasLocale_)
            qm::DateTexts::resetLocale();
        hasLocale_ = false;
    }
    // What a later start of the program finds: a data module of its own over the same file.
    qm::DataModule &reopenData()
    {
        data.reset();
        data = std::make_unique<qm::DataModule>(folder->databasePath());
        return *data;
    }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScopedUi> ui; // null with ShowMessages
    std::unique_ptr<qm::DataModule> data;

private:
    bool hasLocale_ = false;
};

} // namespace qmtest
