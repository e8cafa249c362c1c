#pragma once
// A fresh database in a throw-away program folder with the data module over it: what the
// tests of panels and rules start from. A test class derives from FreshDatabase (rules:
// no windows, no recorded messages) or FreshData (windows: messages recorded), opens it
// in init() and closes it in cleanup() after what it made on top, so every test
// function starts from empty tables. Header-only, for the tests that link the store.
#include "datamodule.h"
#include "datetexts.h"
#include "testsupport.h"

#include <QLocale>
#include <memory>
#include <optional>

namespace qmtest {

// The US English date formats the tests of dates are written in.
inline QLocale usEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }

class FreshDatabase {
protected:
    // With a locale, dates read and show in its formats until the database is closed.
    void openFreshDatabase(std::optional<QLocale> dateLocale = std::nullopt)
    {
        makeFolder(dateLocale);
        makeData();
    }
    void closeFreshDatabase()
    {
        data.reset();
        dropFolder();
    }
    // What a later start of the program finds: a data module of its own over the same file.
    qm::DataModule &reopenData()
    {
        data.reset();
        makeData();
        return *data;
    }

    void makeFolder(const std::optional<QLocale> &dateLocale)
    {
        hasLocale_ = dateLocale.has_value();
        if (dateLocale)
            qm::DateTexts::setLocale(*dateLocale);
        folder = std::make_unique<TempProgramFolder>();
    }
    void makeData() { data = std::make_unique<qm::DataModule>(folder->databasePath()); }
    void dropFolder()
    {
        folder.reset();
        if (hasLocale_)
            qm::DateTexts::resetLocale();
        hasLocale_ = false;
    }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<qm::DataModule> data;

private:
    bool hasLocale_ = false;
};

class FreshData : protected FreshDatabase {
protected:
    void openFreshData(std::optional<QLocale> dateLocale = std::nullopt)
    {
        makeFolder(dateLocale);
        ui = std::make_unique<ScopedUi>();
        makeData();
    }
    void closeFreshData()
    {
        data.reset();
        ui.reset();
        dropFolder();
    }

    std::unique_ptr<ScopedUi> ui;
};

} // namespace qmtest
