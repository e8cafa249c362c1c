/*
 * Picks the interface language from the user's ordered list of languages and installs the matching
 * translators into the application. It always installs the program's own catalogue from the
 * embedded resources, and for languages other than English also Qt's catalogues. The translators
 * are owned by a static list, so a later call can remove all of them before installing the new
 * set.
 */
#include "translations.h"
#include "logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

namespace qm {

namespace {

const QString kCatalogueDir = QStringLiteral(":/i18n/");

// A language counts as available only if its .qm file was built into the resources under this
// exact name.
bool haveCatalogue(const QString &name)
{
    return QFileInfo::exists(kCatalogueDir + QStringLiteral("quillmate_") + name + QStringLiteral(".qm"));
}

// The translators in force, removed again when another language is installed.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    // A function-local static is built on first use. Its unique_ptrs keep each installed
    // translator alive until installTranslations removes it.
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void install(const QString &file, const QString &dir)
{
    auto translator = std::make_unique<QTranslator>();
    // A catalogue that fails to load is only logged. The translator is then destroyed and nothing
    // is installed for that file.
    if (!translator->load(file, dir)) {
        qCDebug(lcApp) << "no catalogue" << file << "in" << dir;
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
}

} // namespace

QString chooseLanguage(const QStringList &uiLanguages)
{
    // The first match wins, so "de-AT" falls back to a "de" catalogue before a later "fr" is
    // looked at. English ends the search at once.
    for (const QString &tag : uiLanguages) {
        const QLocale locale(tag);
        if (locale.language() == QLocale::C)
            continue;
        if (locale.language() == QLocale::English)
            return QStringLiteral("en");
        const QString name = locale.name(); // "zh_CN" for zh-CN, zh-Hans and zh_CN.UTF-8
        if (haveCatalogue(name))
            return name;
        const QString language = name.section(u'_', 0, 0);
        if (haveCatalogue(language))
            return language;
    }
    return QStringLiteral("en");
}

QString installTranslations(const QStringList &uiLanguages)
{
    // Each translator is removed from the application before the list that owns it is cleared and
    // deletes it.
    for (const auto &t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
    const QString language = chooseLanguage(uiLanguages);
    install(QStringLiteral("quillmate_") + language, kCatalogueDir);
    if (language == QLatin1String("en"))
        return language;
    // Qt's own texts: the standard dialogs, the player's and the web engine's.
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *part : {"qtbase_", "qtmultimedia_", "qtwebengine_"})
        install(QLatin1String(part) + language, qtDir);
    return language;
}

QString installUserLanguage() { return installTranslations(QLocale::system().uiLanguages()); }

} // namespace qm
