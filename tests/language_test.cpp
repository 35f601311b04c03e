// The language index and the text pairs.
#include "language/TextPairs.h"

#include <gtest/gtest.h>

// Runs with the index still at its start value, lnEnglish; the expected text is built from UTF-8
// so the curly quotation marks compare as the same characters.
TEST(Language, EveryLookupGivesTheEnglishHalf) {
  EXPECT_EQ(interfaceLanguage, lnEnglish);
  EXPECT_EQ(Text(txtYes), "Yes");
  EXPECT_EQ(Text(txtAssignTargetFile), "Please assign target file");
  EXPECT_EQ(Text(txtWrongUrl),
            QString::fromUtf8("Wrong \u201CUniform Resource Locator\u201D address"));
}

TEST(Language, TheRussianHalfFollowsTheIndex) {
  // interfaceLanguage is global and shared by every test here, so it is set back to lnEnglish
  // before the test ends; otherwise a later test would see Russian.
  interfaceLanguage = lnRussian;
  EXPECT_EQ(Text(txtNo), QString::fromUtf8("Нет"));
  interfaceLanguage = lnEnglish;
  EXPECT_EQ(Text(txtNo), "No");
}

TEST(Language, TheMessagesLocaleChoosesTheLanguage) {
  struct tCase {
    tLocaleEnvironment environment; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    tLanguage expected;
  };
  // The cases show that only the language code before "_", "." or "@" counts, in any case ("RU_RU"
  // gives Russian, "rue_UA" does not), and that a locale of C turns LANGUAGE off.
  const tCase cases[] = {
      {{"", "", "", ""}, lnEnglish},
      {{"", "", "", "C"}, lnEnglish},
      {{"", "", "", "C.UTF-8"}, lnEnglish},
      {{"", "", "", "POSIX"}, lnEnglish},
      {{"", "", "", "en_US.UTF-8"}, lnEnglish},
      {{"", "", "", "de_DE.UTF-8"}, lnEnglish},
      {{"", "", "", "ru"}, lnRussian},
      {{"", "", "", "ru_RU.UTF-8"}, lnRussian},
      {{"", "", "", "ru_UA.KOI8-U"}, lnRussian},
      {{"", "", "", "ru_RU@latin"}, lnRussian},
      {{"", "", "", "RU_RU.UTF-8"}, lnRussian},
      // A look-alike code is another language.
      {{"", "", "", "rue_UA.UTF-8"}, lnEnglish},
      // LC_ALL overrides LC_MESSAGES, which overrides LANG.
      {{"", "ru_RU.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8"}, lnRussian},
      {{"", "en_GB.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8"}, lnEnglish},
      {{"", "", "ru_RU.UTF-8", "en_GB.UTF-8"}, lnRussian},
      {{"", "", "C", "ru_RU.UTF-8"}, lnEnglish},
      // LANGUAGE comes first, its first English or Russian entry decides.
      {{"ru", "", "", "en_US.UTF-8"}, lnRussian},
      {{"ru_RU:en", "", "", "en_US.UTF-8"}, lnRussian},
      {{"en:ru", "", "", "ru_RU.UTF-8"}, lnEnglish},
      {{"de:fr:ru", "", "", "en_US.UTF-8"}, lnRussian},
      {{"de:fr", "", "", "ru_RU.UTF-8"}, lnRussian},
      {{"de:fr", "", "", "en_US.UTF-8"}, lnEnglish},
      {{"::ru", "", "", "en_US.UTF-8"}, lnRussian},
      // Under the "C" locale messages stay untranslated whatever LANGUAGE says.
      {{"ru", "", "", ""}, lnEnglish},
      {{"ru", "C", "", "ru_RU.UTF-8"}, lnEnglish},
  };
  for (const tCase &c : cases) {
    const tLocaleEnvironment &e = c.environment;
    // The environment is passed as a value, so no case touches the process's own variables; the
    // message prints all four fields, so a failing case shows which one it is.
    EXPECT_EQ(LanguageOfLocale(e), c.expected)
        << "LANGUAGE=" << e.language.constData() << " LC_ALL=" << e.lcAll.constData()
        << " LC_MESSAGES=" << e.lcMessages.constData() << " LANG=" << e.lang.constData();
  }
}
