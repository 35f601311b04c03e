// The exception log: record layout, the handler's file and dialog, and a
// program that carries on after an exception in a click handler.
#include "startup/Application.h"
#include "startup/ExceptClass.h"
#include "startup/Exception.h"
#include "startup/LogRecord.h"
#include "state/ProgramState.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The texts of the dialogs answered so far.
QStringList Texts(const tModalAnswer &answer) {
  QStringList texts;
  for (const tModalSeen &seen : answer.Seen())
    texts.append(seen.text);
  return texts;
}

QByteArray ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[gnu::noinline]] void ThrowProgramException() {
  throw Exception(QStringLiteral("Disk full"));
}

QString Report(const char *className) {
  return ExceptionReportText(QString::fromLatin1(className));
}

// Sets (or, with nothing, removes) an environment variable until it goes out of scope.
class EnvironmentSetting {
public:
  EnvironmentSetting(const char *name, const std::optional<QString> &value)
      : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    Set(value);
  }
  ~EnvironmentSetting() {
    if (wasSet_)
      qputenv(name_, previous_);
    else
      qunsetenv(name_);
  }
  EnvironmentSetting(const EnvironmentSetting &) = delete;
  EnvironmentSetting &operator=(const EnvironmentSetting &) = delete;

  void Set(const std::optional<QString> &value) {
    if (value)
      qputenv(name_, QFile::encodeName(*value));
    else
      qunsetenv(name_);
  }

private:
  const char *name_;
  bool wasSet_;
  QByteArray previous_;
};

mode_t ModeOf(const QString &path) {
  struct stat status {};
  ::lstat(QFile::encodeName(path).constData(), &status);
  return status.st_mode & 07777;
}

// Every file and folder under root, relative to it.
QStringList Tree(const QString &root) {
  QStringList entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    entries.append(QDir(root).relativeFilePath(it.next()));
  entries.sort();
  return entries;
}

} // namespace

TEST(LogRecord, MessageFieldTakesFullStopThenCut) {
  struct Case {
    QString message;
    QString field;
  };
  const QString a259(259, u'a'), a260(260, u'a'), a300(300, u'a');
  const std::vector<Case> cases = {
      {QStringLiteral("Disk full"), QStringLiteral("Disk full.")},
      {QStringLiteral("Done."), QStringLiteral("Done.")},
      {QString(), QString()},
      // Control characters would split the record or shift its fields.
      {QStringLiteral("two\nlines"), QStringLiteral("two lines.")},
      {QStringLiteral("a\tb\r\nc\x7f\u0085d"), QStringLiteral("a b  c  d.")},
      {QStringLiteral("ends in a line feed\n"), QStringLiteral("ends in a line feed .")},
      {a259, a259 + u'.'},
      {a260, a260},
      {a300, a260},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message.left(20).toStdString());
    EXPECT_EQ(LogMessageField(c.message), c.field);
  }
}

TEST(LogRecord, TimeStampFollowsLocaleAndDropsMidnight) {
  const QDate date(2026, 3, 7);
  const QLocale british(QLocale::English, QLocale::UnitedKingdom);
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(LogTimeStamp(QDateTime(date, QTime(14, 5, 9)), british), "07/03/2026 14:05:09");
  EXPECT_EQ(LogTimeStamp(QDateTime(date, QTime(14, 5, 9)), american), "3/7/26 2:05:09 PM");
  EXPECT_EQ(LogTimeStamp(QDateTime(date, QTime(0, 0, 0)), british), "07/03/2026");
  EXPECT_EQ(LogTimeStamp(QDateTime(date, QTime(0, 0, 1)), british), "07/03/2026 00:00:01");
}

TEST(LogRecord, RecordLayout) {
  EXPECT_EQ(BuildLogRecord("tarvel", "07/03/2026", 0xab12fu, "Bad value"),
            "tarvel\t07/03/2026\t000AB12F\tBad value.\r");
  // A tab and a line feed in the message leave four fields and one record.
  EXPECT_EQ(BuildLogRecord("tarvel", "07/03/2026", 0xab12fu, "Bad\tvalue\nin line 2"),
            "tarvel\t07/03/2026\t000AB12F\tBad value in line 2.\r");
}

TEST(LogRecord, StateLogFollowsXdgStateHomeThenHome) {
  struct Case {
    std::optional<QString> state;
    std::optional<QString> home;
    QString path;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("/s"), QStringLiteral("/h"), QStringLiteral("/s/tarvel/tarvel.log")},
      {std::nullopt, QStringLiteral("/h"), QStringLiteral("/h/.local/state/tarvel/tarvel.log")},
      {QString(), QStringLiteral("/h"), QStringLiteral("/h/.local/state/tarvel/tarvel.log")},
      {QStringLiteral("s"), QStringLiteral("/h"),
       QStringLiteral("/h/.local/state/tarvel/tarvel.log")},
      {std::nullopt, std::nullopt, QString()},
      {std::nullopt, QStringLiteral("h"), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const EnvironmentSetting state("XDG_STATE_HOME", c.state);
    const EnvironmentSetting home("HOME", c.home);
    EXPECT_EQ(StateLogPath(), c.path);
  }
}

TEST(LogRecord, ProgramExceptionsKnowTheirThrowSite) {
  const void *site = nullptr;
  try {
    ThrowProgramException();
  } catch (const Exception &e) {
    site = e.RaiseAddress();
  }
  // Inside the throwing function, as an offset within this executable.
  const std::uint32_t function =
      LogAddressOf(reinterpret_cast<const void *>(&ThrowProgramException));
  const std::uint32_t raised = LogAddressOf(site);
  EXPECT_GT(raised, function);
  EXPECT_LT(raised, function + 1024);
  EXPECT_EQ(LogAddressOf(nullptr), 0u);
}

class ExceptionHandler : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    LogPath = folder.filePath(QStringLiteral("tarvel.log"));
  }
  void TearDown() override { LogPath.clear(); }

  // Hands the exception in flight to the handler, as the application object does.
  template <typename E> void Raise(const E &exception) {
    try {
      throw exception;
    } catch (...) {
      handler.AppException(nullptr, std::current_exception());
    }
  }

  QTemporaryDir folder;
  // The user's state folder of these tests, two levels that do not exist yet.
  const QString stateHome = folder.filePath(QStringLiteral("state/home"));
  const QString stateLog = stateHome + QStringLiteral("/tarvel/tarvel.log");
  EnvironmentSetting state{"XDG_STATE_HOME", stateHome};
  tExceptClass handler;
  tModalAnswer answer;
};

TEST_F(ExceptionHandler, AppendsOneRecordPerExceptionThenReports) {
  for (int i = 0; i < 3; ++i)
    answer.PressEscape();
  try {
    ThrowProgramException();
  } catch (...) {
    handler.AppException(nullptr, std::current_exception());
  }
  Raise(std::runtime_error("Bad value."));
  Raise(std::runtime_error(""));

  const QByteArray log = ReadAll(LogPath);
  EXPECT_TRUE(log.endsWith('\r'));
  EXPECT_FALSE(log.contains('\n'));
  const QList<QByteArray> records = log.chopped(1).split('\r');
  ASSERT_EQ(records.size(), 3);
  const QByteArrayList messages = {"Disk full.", "Bad value.", ""};
  for (int i = 0; i < 3; ++i) {
    const QList<QByteArray> fields = records[i].split('\t');
    ASSERT_EQ(fields.size(), 4) << records[i].constData();
    EXPECT_EQ(fields[0], ExecutableFileName().toLocal8Bit());
    EXPECT_FALSE(fields[1].isEmpty());
    EXPECT_EQ(fields[2].size(), 8);
    EXPECT_EQ(fields[2], fields[2].toUpper());
    EXPECT_EQ(fields[3], messages[i]);
  }
  EXPECT_NE(records[0].split('\t')[2], "00000000"); // the throw site of our own exception
  EXPECT_FALSE(QFile::exists(stateLog));            // a writable log is the only one written
  EXPECT_EQ(Texts(answer), QStringList({Report("Exception"), Report("std::runtime_error"),
                                        Report("std::runtime_error")}));
}

TEST_F(ExceptionHandler, SilentAbortLeavesNoTrace) {
  Raise(EAbort());
  EXPECT_FALSE(QFile::exists(LogPath));
  EXPECT_TRUE(answer.Seen().empty());
}

TEST_F(ExceptionHandler, LogThatCannotBeOpenedGoesToTheStateFolder) {
  // Places no one can append to, root included: a read-only folder would not stop root.
  QFile(folder.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
  const QStringList unopenable = {
      folder.path(),                                         // a folder, not a file
      folder.filePath(QStringLiteral("missing/tarvel.log")), // no such folder
      folder.filePath(QStringLiteral("plain/tarvel.log")),   // a file in place of the folder
      QStringLiteral("/proc/tarvel.log"),                    // a folder the kernel fills
  };
  for (const QString &path : unopenable) {
    answer.PressEscape();
    LogPath = path;
    Raise(std::logic_error(QFile::encodeName(path).toStdString()));
  }
  const QList<QByteArray> records = ReadAll(stateLog).chopped(1).split('\r');
  ASSERT_EQ(records.size(), unopenable.size());
  for (qsizetype i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].split('\t').value(3), QFile::encodeName(unopenable[i]) + '.');
  // The records hold addresses the user typed: only the user may read them.
  EXPECT_EQ(ModeOf(stateLog), 0600u);
  for (const char *made : {"state", "state/home", "state/home/tarvel"})
    EXPECT_EQ(ModeOf(folder.filePath(QString::fromLatin1(made))), 0700u) << made;
  EXPECT_EQ(Tree(folder.path()), QStringList({"plain", "state", "state/home", "state/home/tarvel",
                                              "state/home/tarvel/tarvel.log"}));
  EXPECT_EQ(Texts(answer), QStringList(unopenable.size(), Report("std::logic_error")));

  // Without a state folder of its own, the one in the home folder takes the record.
  const QString home = folder.filePath(QStringLiteral("home"));
  const EnvironmentSetting homeSetting("HOME", home);
  state.Set(std::nullopt);
  answer.PressEscape();
  Raise(std::logic_error("at home"));
  EXPECT_TRUE(
      ReadAll(home + QStringLiteral("/.local/state/tarvel/tarvel.log")).endsWith("\tat home.\r"));
  EXPECT_EQ(ModeOf(home + QStringLiteral("/.local")), 0700u);
}

// Opened but not written whole: a full device, and a file that may grow only a little
// (a file-size limit cuts the write short, as a disk that fills half-way does). The
// record goes whole to the state folder, and no piece of it stays beside the executable.
TEST_F(ExceptionHandler, RecordThatCannotBeWrittenWholeGoesToTheStateFolder) {
  answer.PressEscape();
  LogPath = QStringLiteral("/dev/full");
  Raise(std::logic_error("device full"));

  const QString beside = folder.filePath(QStringLiteral("tarvel.log"));
  const QByteArray earlier(4000, 'x'); // larger than the state log grows here
  {
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
  }
  answer.PressEscape();
  LogPath = beside;
  {
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(earlier.size() + 10);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Raise(std::logic_error("disk filled half-way"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
  }
  EXPECT_EQ(ReadAll(beside), earlier);

  const QList<QByteArray> records = ReadAll(stateLog).chopped(1).split('\r');
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].split('\t').value(3), "device full.");
  EXPECT_EQ(records[1].split('\t').value(3), "disk filled half-way.");
  for (const QByteArray &record : records)
    EXPECT_EQ(record.split('\t').size(), 4);
  EXPECT_EQ(Texts(answer), QStringList(2, Report("std::logic_error")));
}

TEST_F(ExceptionHandler, NowhereToWriteStillReports) {
  QFile(folder.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
  LogPath = folder.path();
  struct Case {
    std::optional<QString> state;
    std::optional<QString> home;
  };
  const std::vector<Case> cases = {
      {folder.filePath(QStringLiteral("plain/state")), std::nullopt},
      {QStringLiteral("/proc/state"), std::nullopt},
      {std::nullopt, std::nullopt},
      {QStringLiteral("state"), QStringLiteral("home")},
  };
  const EnvironmentSetting home("HOME", std::nullopt);
  for (const Case &c : cases) {
    state.Set(c.state);
    const EnvironmentSetting homeSetting("HOME", c.home);
    answer.PressEscape();
    EXPECT_NO_THROW(Raise(std::logic_error("lost")));
  }
  EXPECT_EQ(Texts(answer), QStringList(cases.size(), Report("std::logic_error")));
  EXPECT_EQ(Tree(folder.path()), QStringList({"plain"}));
}

TEST_F(ExceptionHandler, BlankLogPathMeansBesideTheExecutable) {
  const QString beside = LogPathForExecutable();
  QFile::remove(beside);
  LogPath = QStringLiteral("  ");
  answer.PressEscape();
  Raise(std::runtime_error("here"));
  EXPECT_TRUE(ReadAll(beside).endsWith("\there.\r"));
  QFile::remove(beside);
}

// The stock box quotes the exception's message, which may hold outside text: markup in it
// shows as it is.
TEST(ExceptionReport, StockBoxShowsTheMessageAsPlainText) {
  tModalAnswer answer;
  Qt::TextFormat format = Qt::AutoText;
  answer.Run([&format](QWidget *box) {
    if (auto *message = qobject_cast<QMessageBox *>(box)) format = message->textFormat();
    box->close();
  });
  ReportUnhandledException(std::make_exception_ptr(std::runtime_error("<b>no</b> file")));
  ASSERT_EQ(answer.Seen().size(), 1u);
  EXPECT_TRUE(answer.Seen()[0].text.contains("<b>no</b> file"))
      << answer.Seen()[0].text.toStdString();
  EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(ExceptionHandler, ProgramGoesOnAfterAnExceptionInAClickHandler) {
  auto *application = static_cast<TApplication *>(QApplication::instance());
  application->OnException = [this](std::exception_ptr e) { handler.AppException(nullptr, e); };
  int clicks = 0;
  QPushButton button(QStringLiteral("Go"));
  QObject::connect(&button, &QPushButton::clicked, [&clicks] {
    ++clicks;
    throw std::runtime_error("click " + std::to_string(clicks));
  });
  button.show();
  answer.PressEscape();
  answer.PressEscape();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  application->OnException = nullptr;

  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(answer.Seen().size(), 2u);
  EXPECT_FALSE(answer.AnyUnexpected());
  const QByteArray log = ReadAll(LogPath);
  EXPECT_TRUE(log.contains("\tclick 1.\r"));
  EXPECT_TRUE(log.endsWith("\tclick 2.\r"));
}
