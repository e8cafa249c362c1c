#pragma once
// The interface's language: the program's own catalogue (embedded at :/i18n) and Qt's
// catalogues for its standard dialogs, installed before the first window is made. The
// modules loaded on first use share the program's application object, so their texts
// follow too.
#include <QString>
#include <QStringList>

namespace qm {

// The catalogue for the first of the given interface languages (BCP 47 or POSIX names, in
// order of preference) that the program has, English being the language of the sources;
// "en" when none is had. Returns its name ("en", "zh_CN").
QString chooseLanguage(const QStringList &uiLanguages);

// Installs the catalogues of chooseLanguage(uiLanguages) (English too: its plural forms),
// replacing any that an earlier call installed; returns the language's name.
QString installTranslations(const QStringList &uiLanguages);

// installTranslations() for the user's own languages (QLocale::system().uiLanguages()).
QString installUserLanguage();

} // namespace qm
