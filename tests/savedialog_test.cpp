// The save dialog's answer when a desktop chooser stands in for the toolkit's dialog: the
// questions the program asks after the chooser returns. (The toolkit's dialog, which the
// tests can drive, is tried in mainwindow_test.)
#include "language/Language.h"
#include "mainwindow/SaveDialog.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

// After a desktop chooser returns, the program asks what the chooser left unasked, once: the
// chooser asked before it returned an existing file, but not about the name the default
// suffix makes. A "No" (or a missing folder) opens the chooser again.
TEST(SaveDialog, ADesktopChoosersAnswerIsAskedAboutOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto Path = [&folder](const QString &name) { return folder.filePath(name); };
  for (const char *name : {"old.zip", "old", "<b>x.zip"}) {
    QFile existing(Path(QString::fromLatin1(name)));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  }
  const QString missing = Path(QStringLiteral("gone"));
  const struct {
    QString chosen, suffix, question;
    bool yes;
    std::optional<QString> path;
  } cases[] = {
      {Path(QStringLiteral("old.zip")),
       QStringLiteral("zip"),
       {},
       false,
       Path(QStringLiteral("old.zip"))},
      {Path(QStringLiteral("old")), QString(), {}, false, Path(QStringLiteral("old"))},
      {Path(QStringLiteral("old")), QStringLiteral("zip"),
       TSaveDialog::ReplaceQuestion(QStringLiteral("old.zip")), true,
       Path(QStringLiteral("old.zip"))},
      {Path(QStringLiteral("<b>x")), QStringLiteral("zip"),
       TSaveDialog::ReplaceQuestion(QStringLiteral("<b>x.zip")), false, std::nullopt},
      {Path(QStringLiteral("new")), QStringLiteral("bin"),
       TSaveDialog::CreateQuestion(QStringLiteral("new.bin")), true,
       Path(QStringLiteral("new.bin"))},
      {Path(QStringLiteral("new.bin")), QStringLiteral("zip"),
       TSaveDialog::CreateQuestion(QStringLiteral("new.bin")), false, std::nullopt},
      {missing + QStringLiteral("/x.bin"), QString(), TSaveDialog::PathMissingText(missing), true,
       std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.chosen.toStdString() + " + " + c.suffix.toStdString());
    QStringList asked;
    const auto path =
        TSaveDialog::ConfirmChoice(c.chosen, c.suffix, [&](const QString &text, std::uint8_t) {
          asked.append(text);
          return c.yes;
        });
    EXPECT_EQ(asked, c.question.isEmpty() ? QStringList() : QStringList{c.question});
    EXPECT_EQ(path, c.path);
  }
}

// The questions speak the interface language, with the name as it is.
TEST(SaveDialog, TheQuestionsSpeakTheInterfaceLanguage) {
  const QString name = QStringLiteral("x.bin");
  const struct {
    tLanguage language;
    QString replace, create, missing;
  } cases[] = {
      {lnEnglish, QStringLiteral("x.bin already exists.\nDo you want to replace it?"),
       QStringLiteral("x.bin does not exist.\nDo you want to create it?"),
       QStringLiteral("x.bin\nThe path does not exist.\nCheck the path and try again.")},
      {lnRussian, QStringLiteral("x.bin уже существует.\nЗаменить его?"),
       QStringLiteral("x.bin не существует.\nСоздать его?"),
       QStringLiteral("x.bin\nПуть не существует.\nПроверьте путь и попробуйте ещё раз.")},
  };
  for (const auto &c : cases) {
    interfaceLanguage = c.language;
    EXPECT_EQ(TSaveDialog::ReplaceQuestion(name), c.replace);
    EXPECT_EQ(TSaveDialog::CreateQuestion(name), c.create);
    EXPECT_EQ(TSaveDialog::PathMissingText(name), c.missing);
  }
  interfaceLanguage = lnEnglish;
}
