// The file a download writes into: a temporary beside the target, renamed over it when the
// transfer completes, or the target itself where no temporary can be made.
#include "platform/PartFile.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

class PartFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString &name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

// Every way a transfer ends, with and without a file the user had under the target's name.
TEST_F(PartFileTest, TheEndDecidesWhatTheTargetHolds) {
  enum tEnd { commit, keep, discard, leave };
  struct {
    tEnd end;
    bool earlier;
    const char *expected; // nullptr: no target
  } const cases[] = {
      {commit, false, "partial"},  {commit, true, "partial"}, {keep, false, "partial"},
      {keep, true, "partial"},     {discard, false, nullptr}, {discard, true, "earlier"},
      {leave, false, nullptr},     {leave, true, "earlier"},
  };
  const QString target = Path(QStringLiteral("file.zip"));
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "end " << c.end << (c.earlier ? ", earlier file" : ""));
    QFile::remove(target);
    if (c.earlier) WriteFile(target, "earlier");
    {
      tPartFile file;
      ASSERT_TRUE(file.Open(target));
      EXPECT_TRUE(file.IsTemporary());
      EXPECT_TRUE(file.HoldsPartialData());
      EXPECT_EQ(file.TemporaryPath(), Path(QStringLiteral("file.zip.part")));
      ASSERT_TRUE(file.WriteAll("partial", 7));
      // While the transfer runs the user's file is as it was.
      EXPECT_EQ(ReadFile(target), c.earlier ? QByteArray("earlier") : QByteArray("<missing>"));
      switch (c.end) {
      case commit:
        EXPECT_TRUE(file.Commit());
        break;
      case keep:
        EXPECT_TRUE(file.Keep());
        break;
      case discard:
        file.Discard();
        break;
      case leave:
        break;
      }
      // leave: the owner goes without a choice, as when an exception leaves.
    }
    EXPECT_EQ(ReadFile(target), c.expected ? QByteArray(c.expected) : QByteArray("<missing>"));
    EXPECT_EQ(Entries(dir.path()),
              c.expected ? QStringList{QStringLiteral("file.zip")} : QStringList{});
  }
}

// Where no temporary can be made beside the target, or a rename would put a plain file in the
// target's place, the target itself is written; partial data is offered for removal only when
// the target is a regular file.
TEST_F(PartFileTest, TargetsThatTakeNoTemporaryAreWrittenDirectly) {
  const QString fifo = Path(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString linked = Path(QStringLiteral("link"));
  WriteFile(Path(QStringLiteral("real")), "real");
  ASSERT_TRUE(QFile::link(Path(QStringLiteral("real")), linked));
  struct {
    QString target;
    bool holdsPartialData;
  } const cases[] = {{QStringLiteral("/dev/full"), false}, {fifo, false}, {linked, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    tPartFile file;
    ASSERT_TRUE(file.Open(c.target));
    EXPECT_FALSE(file.IsTemporary());
    EXPECT_EQ(file.HoldsPartialData(), c.holdsPartialData);
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_FALSE(tPartFile().Open(Path(QStringLiteral("no-such-folder/file"))));

  // A folder the user cannot write into, holding a file the user can write (root writes
  // anywhere, so only another user sees it).
  if (geteuid() != 0) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString target = Path(QStringLiteral("locked/file.bin"));
    WriteFile(target, "earlier");
    QFile::setPermissions(Path(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    {
      tPartFile file;
      ASSERT_TRUE(file.Open(target));
      EXPECT_FALSE(file.IsTemporary());
      EXPECT_TRUE(file.HoldsPartialData());
      ASSERT_TRUE(file.WriteAll("new", 3));
      EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(target), "new");
    QFile::setPermissions(Path(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

// A name that is taken is left alone (another download's, or the user's own); the finished
// file keeps the mode of the file it replaces.
TEST_F(PartFileTest, ATakenNameIsSkippedAndTheModeOfTheReplacedFileKept) {
  const QString target = Path(QStringLiteral("doc.txt"));
  WriteFile(target, "earlier");
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
  WriteFile(Path(QStringLiteral("doc.txt.part")), "someone else's");
  tPartFile file;
  ASSERT_TRUE(file.Open(target));
  EXPECT_EQ(file.TemporaryPath(), Path(QStringLiteral("doc.txt.1.part")));
  ASSERT_TRUE(file.WriteAll("new", 3));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(Path(QStringLiteral("doc.txt.part"))), "someone else's");
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The temporary's name fits the file system's limit: a name near 255 bytes is shortened by
// whole characters, never cut inside one.
TEST_F(PartFileTest, NamesNearTheLimitAreShortenedByWholeCharacters) {
  struct {
    QString name;
    int number;
    QString expected;
  } const cases[] = {
      {QStringLiteral("a.zip"), 0, QStringLiteral("a.zip.part")},
      {QStringLiteral("a.zip"), 12, QStringLiteral("a.zip.12.part")},
      {QString(250, u'a'), 0, QString(250, u'a') + QStringLiteral(".part")},
      {QString(251, u'a'), 0, QString(250, u'a') + QStringLiteral(".part")},
      {QString(251, u'a'), 3, QString(248, u'a') + QStringLiteral(".3.part")},
      // "я" takes two bytes, "😀" four (two UTF-16 units).
      {QString(125, u'я'), 0, QString(125, u'я') + QStringLiteral(".part")},
      {QString(127, u'я'), 0, QString(125, u'я') + QStringLiteral(".part")},
      {QStringLiteral("😀").repeated(63), 0, QStringLiteral("😀").repeated(62) + QStringLiteral(".part")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name.size() << " characters, number " << c.number);
    EXPECT_EQ(PartFileName(c.name, c.number), c.expected);
  }
  // A target whose own name is as long as a name can be.
  const QString target = Path(QString(255, u'b'));
  WriteFile(target, "earlier");
  tPartFile file;
  ASSERT_TRUE(file.Open(target));
  EXPECT_TRUE(file.IsTemporary());
  ASSERT_TRUE(file.WriteAll("new", 3));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(Entries(dir.path()).size(), 1);
}

} // namespace
