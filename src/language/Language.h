// Interface language: the one program-wide index and the English/Russian text pair.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

enum tLanguage : std::uint8_t { lnEnglish = 0, lnRussian = 1 };

// Chosen once at start from the user's messages locale (InitialiseLanguage), before any
// window exists; nothing changes it during a run.
extern tLanguage interfaceLanguage;

// Element 0 is the English text, element 1 the Russian one (UTF-8 literals).
using tTextPair = std::array<const char *, 2>;

// The half of the pair that interfaceLanguage selects, read at the moment of the call.
QString Text(const tTextPair &pair);

// The variables that name the language of the user's messages.
struct tLocaleEnvironment {
  QByteArray language;   // LANGUAGE: a priority list, "ru:en"
  QByteArray lcAll;      // LC_ALL
  QByteArray lcMessages; // LC_MESSAGES
  QByteArray lang;       // LANG
};

// The four variables as the process has them now.
tLocaleEnvironment ReadLocaleEnvironment();

// The language the user reads messages in, the way gettext finds it: the messages locale is
// the first of LC_ALL, LC_MESSAGES and LANG that is set; unset, "C" or "POSIX" (with any
// codeset) is English, and then LANGUAGE is not looked at. Otherwise the first entry of
// LANGUAGE that is English or Russian decides, and without one the locale does.
// "ru", "ru_RU", "ru_UA.UTF-8", "ru_RU@latin" are Russian; every other language is English.
tLanguage LanguageOfLocale(const tLocaleEnvironment &environment);

// Start-up: interfaceLanguage from the environment, and Qt's own texts (the buttons and
// questions of its dialogs) in the same language when Qt's translations are installed.
void InitialiseLanguage();
// Takes Qt's texts back out; the index stays.
void FinaliseLanguage();
