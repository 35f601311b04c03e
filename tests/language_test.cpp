// The language index and the text pairs.
#include "language/TextPairs.h"

#include <gtest/gtest.h>

TEST(Language, EveryLookupGivesTheEnglishHalf) {
  EXPECT_EQ(interfaceLanguage, lnEnglish);
  EXPECT_EQ(Text(txtYes), "Yes");
  EXPECT_EQ(Text(txtAssignTargetFile), "Please assign target file");
  EXPECT_EQ(Text(txtWrongUrl),
            QString::fromUtf8("Wrong \u201CUniform Resource Locator\u201D address"));
}

TEST(Language, TheRussianHalfFollowsTheIndex) {
  interfaceLanguage = lnRussian;
  EXPECT_EQ(Text(txtNo), QString::fromUtf8("Нет"));
  interfaceLanguage = lnEnglish;
  EXPECT_EQ(Text(txtNo), "No");
}
