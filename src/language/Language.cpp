/*
 * Holds the program-wide language index and picks it at start from the locale variables in
 * gettext's order. For Russian it also installs Qt's own translations, which FinaliseLanguage
 * removes. InitialiseLanguage needs the application object to exist for the translations; without
 * one it sets only the index.
 */
#include "language/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

tLanguage interfaceLanguage = lnEnglish;

QString Text(const tTextPair &pair) {
  // The index is read at each call, so text converted before InitialiseLanguage runs stays
  // English.
  return QString::fromUtf8(pair[interfaceLanguage]);
}

namespace {

// The language part of a locale name: "ru_RU.UTF-8@latin" gives "ru".
QByteArray LanguageCode(const QByteArray &locale) {
  // Stops at the first separator, so "ru_RU.UTF-8" gives "ru", while "C" has no separator, is
  // taken whole and lowered to "c".
  qsizetype end = 0;
  while (end < locale.size() && locale[end] != '_' && locale[end] != '.' && locale[end] != '@')
    ++end;
  return locale.left(end).toLower();
}

// Qt's translations of its own dialogs, installed for the run.
std::unique_ptr<QTranslator> qtTexts;

} // namespace

tLocaleEnvironment ReadLocaleEnvironment() {
  return {qgetenv("LANGUAGE"), qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
}

tLanguage LanguageOfLocale(const tLocaleEnvironment &environment) {
  QByteArray locale = environment.lcAll;
  if (locale.isEmpty()) locale = environment.lcMessages;
  if (locale.isEmpty()) locale = environment.lang;
  const QByteArray code = LanguageCode(locale);
  if (code.isEmpty() || code == "c" || code == "posix") return lnEnglish;
  // LANGUAGE is split on colons: "de:ru:en" skips "de" and returns Russian, and an empty LANGUAGE
  // gives one empty entry that matches neither language.
  for (const QByteArray &entry : environment.language.split(':')) {
    const QByteArray wanted = LanguageCode(entry);
    if (wanted == "ru") return lnRussian;
    if (wanted == "en") return lnEnglish;
  }
  return code == "ru" ? lnRussian : lnEnglish;
}

void InitialiseLanguage() {
  interfaceLanguage = LanguageOfLocale(ReadLocaleEnvironment());
  if (interfaceLanguage != lnRussian || !QCoreApplication::instance()) return;
  auto translator = std::make_unique<QTranslator>();
  // Without Qt's translations installed its dialogs stay English.
  if (!translator->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  QCoreApplication::installTranslator(translator.get());
  // The translator is kept for the whole run, because Qt holds only a pointer to an installed
  // translator.
  qtTexts = std::move(translator);
}

void FinaliseLanguage() {
  // Without the application object there is nothing to remove the translator from, but it is freed
  // either way.
  if (qtTexts && QCoreApplication::instance()) QCoreApplication::removeTranslator(qtTexts.get());
  qtTexts.reset();
}
