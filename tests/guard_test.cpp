// The single-instance guard across real processes: the marker lives exactly as
// long as the process that made it, in a folder only its user controls.
#include "platform/InstanceObject.h"
#include "platform/MarkerFolder.h"
#include "startup/InstanceCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// This run's own runtime folder: the guard here, the helpers and the program all
// keep their markers in it, so runs side by side never meet.
class PrivateRuntimeFolder : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(QFile::setPermissions(folder_.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_.path()));
  }

private:
  QTemporaryDir folder_;
};
[[maybe_unused]] const auto *const kRuntime =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

QString RuntimeFolder() {
  return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

// A fresh guard name per test, so runs never meet each other or the program.
QString GuardName(const char *tag) {
  return QStringLiteral("Tarvel_guard_test_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QString::fromLatin1(tag));
}

// Starts the helper; with hold it keeps its marker until closed or killed. An
// environment given replaces this process's own.
std::unique_ptr<QProcess> StartHelper(const QString &name, int size, bool hold,
                                      const std::optional<QProcessEnvironment> &environment = {}) {
  auto process = std::make_unique<QProcess>();
  QStringList arguments{name, QString::number(size)};
  if (hold) arguments << QStringLiteral("hold");
  if (environment) process->setProcessEnvironment(*environment);
  process->start(QStringLiteral(GUARD_HELPER), arguments);
  return process;
}

QString AnswerOf(QProcess &process) {
  if (!process.canReadLine()) process.waitForReadyRead(10000);
  return QString::fromUtf8(process.readLine()).trimmed();
}

QString AskOnce(const QString &name, int size = 32,
                const std::optional<QProcessEnvironment> &environment = {}) {
  auto process = StartHelper(name, size, false, environment);
  const QString answer = AnswerOf(*process);
  process->waitForFinished(10000);
  return answer;
}

void Release(QProcess &process) {
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(10000));
}

} // namespace

TEST(InstanceGuard, MarkerLivesAsLongAsItsProcess) {
  const QString name = GuardName("life");
  EXPECT_EQ(AskOnce(name), "first"); // a process that ended leaves nothing behind

  auto holder = StartHelper(name, 32, true);
  ASSERT_EQ(AnswerOf(*holder), "first");
  EXPECT_EQ(AskOnce(name), "running");
  // Blanks and control characters around the name name the same marker.
  EXPECT_EQ(AskOnce(QStringLiteral("  \t") + name + QStringLiteral(" \n")), "running");
  EXPECT_EQ(AskOnce(name + QStringLiteral("_other")), "first");

  holder->kill(); // SIGKILL: no clean-up runs in the holder
  ASSERT_TRUE(holder->waitForFinished(10000));
  EXPECT_EQ(AskOnce(name), "first");

  auto second = StartHelper(name, 32, true);
  ASSERT_EQ(AnswerOf(*second), "first");
  Release(*second);
  EXPECT_EQ(AskOnce(name), "first");
}

TEST(InstanceGuard, ProcessesStartedTogetherFindExactlyOneFirst) {
  const QString name = GuardName("race");
  std::vector<std::unique_ptr<QProcess>> helpers;
  for (int i = 0; i < 20; ++i)
    helpers.push_back(StartHelper(name, 32, true));
  int first = 0;
  int running = 0;
  for (auto &helper : helpers) {
    const QString answer = AnswerOf(*helper);
    first += answer == "first";
    running += answer == "running";
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(running, 19);
  for (auto &helper : helpers)
    Release(*helper);
}

TEST(InstanceGuard, BadArgumentsAndRefusedNames) {
  struct Case {
    QString name;
    int size;
    tInstanceCheck expected;
  };
  const std::vector<Case> cases = {
      {QString(), 32, icIncorrectParameter},
      {QStringLiteral(" \t\r\n "), 32, icIncorrectParameter},
      {GuardName("size"), 0, icIncorrectParameter},
      // Longer than any file name the system takes for the marker.
      {QString(300, u'x'), 32, icAllocateFailed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.left(20).toStdString());
    EXPECT_EQ(CheckFirstInstance(c.name, c.size), c.expected);
  }
  EXPECT_EQ(InstanceCheckMessage(icIncorrectParameter), "Incorrect parameter");
  EXPECT_EQ(InstanceCheckMessage(icAllocateFailed), "Invalid memory allocate.");
  EXPECT_EQ(InstanceCheckMessage(icNoMarkerFolder),
            QStringLiteral("No private folder for the mark of the running program: "
                           "$XDG_RUNTIME_DIR, /run/user/%1 and ~/.local/state/tarvel are missing, "
                           "not your own, or open to other users.")
                .arg(::getuid()));
}

TEST(InstanceGuard, SameProcessAskingTwiceIsNoLongerFirst) {
  const QString name = GuardName("twice");
  EXPECT_EQ(CheckFirstInstance(name, 32), icFirst);
  EXPECT_EQ(CheckFirstInstance(QStringLiteral(" ") + name, 32), icAlreadyRunning);
  EXPECT_EQ(AskOnce(name), "running"); // still held by this process

  // The descriptor that holds it is closed on exec: programs started from here
  // (the About window's launchers) never inherit the marker.
  const QString file = tInstanceObject::FilePath(RuntimeFolder(), name);
  int holders = 0;
  for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
    if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd) != file) continue;
    ++holders;
    QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray flags = info.readAll().split('\n').value(1); // "flags:\t0..."
    ASSERT_TRUE(flags.startsWith("flags:"));
    EXPECT_TRUE(flags.mid(6).trimmed().toUInt(nullptr, 8) & O_CLOEXEC);
  }
  EXPECT_EQ(holders, 1);
}

TEST(InstanceGuard, NamesWithSlashesStayInTheMarkerFolder) {
  const QString name = GuardName("a/../b%2F");
  EXPECT_EQ(CheckFirstInstance(name, 32), icFirst);
  EXPECT_EQ(AskOnce(name), "running");
  // Another name that would read the same without the escapes is a marker of its own.
  EXPECT_EQ(AskOnce(GuardName("a%2F..%2Fb%252F")), "first");
  EXPECT_EQ(QDir(RuntimeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// What a test lays down where a folder is looked for.
struct Entry {
  enum Kind { kMissing, kFolder, kFile, kLinkToGoodFolder } kind = kMissing;
  mode_t mode = 0700;
};

void LayDown(const QString &path, Entry entry) {
  const QByteArray name = QFile::encodeName(path);
  switch (entry.kind) {
  case Entry::kMissing:
    break;
  case Entry::kFolder:
    ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
    ASSERT_EQ(::chmod(name.constData(), entry.mode), 0);
    break;
  case Entry::kFile:
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    break;
  case Entry::kLinkToGoodFolder:
    ASSERT_EQ(::mkdir((name + ".real").constData(), 0700), 0);
    ASSERT_EQ(::symlink((name + ".real").constData(), name.constData()), 0);
    break;
  }
}

mode_t ModeOf(const QString &path) {
  struct stat status {};
  ::lstat(QFile::encodeName(path).constData(), &status);
  return status.st_mode & 07777;
}

TEST(MarkerFolder, OnlyAFolderOfTheUsersOwnIsUsed) {
  enum Choice { kRuntime, kUserRun, kOwn, kNone };
  struct Case {
    const char *what;
    Entry runtime;
    Entry userRun;
    Entry own;
    Choice expected;
    const char *runtimeText = nullptr; // in place of the laid-down runtime folder
    const char *homeText = nullptr;    // in place of the temporary home
  };
  const Entry good{Entry::kFolder};
  const std::vector<Case> cases = {
      {"runtime folder of our own", good, good, {}, kRuntime},
      {"runtime folder open to the group", {Entry::kFolder, 0750}, good, {}, kUserRun},
      {"runtime folder open to others", {Entry::kFolder, 0701}, {}, {}, kOwn},
      {"runtime folder we cannot write", {Entry::kFolder, 0500}, {}, {}, kOwn},
      {"runtime folder is a file", {Entry::kFile}, good, {}, kUserRun},
      {"runtime folder is a link", {Entry::kLinkToGoodFolder}, {}, {}, kOwn},
      {"runtime folder missing", {}, good, {}, kUserRun},
      {"runtime folder unset", {}, good, {}, kUserRun, ""},
      {"runtime folder relative", {}, {}, {}, kOwn, "run/user"},
      {"user's run folder open to others", {}, {Entry::kFolder, 0755}, {}, kOwn},
      {"user's run folder is a link", {}, {Entry::kLinkToGoodFolder}, {}, kOwn},
      {"neither runtime folder", {}, {}, {}, kOwn},
      {"own folder from an earlier run", {}, {}, good, kOwn},
      {"own folder open to others", {}, {}, {Entry::kFolder, 0777}, kNone},
      {"own folder open to the group", {}, {}, {Entry::kFolder, 0770}, kNone},
      {"own folder is a file", {}, {}, {Entry::kFile}, kNone},
      {"own folder is a link", {}, {}, {Entry::kLinkToGoodFolder}, kNone},
      {"no home", {}, {}, {}, kNone, nullptr, ""},
      {"home relative", {}, {}, {}, kNone, nullptr, "home"},
  };
  const uid_t uid = ::getuid();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime =
        c.runtimeText ? QString::fromUtf8(c.runtimeText) : root.filePath(QStringLiteral("run"));
    const QString userRun = root.filePath(QStringLiteral("user-run"));
    const QString home =
        c.homeText ? QString::fromUtf8(c.homeText) : root.filePath(QStringLiteral("home"));
    const QString own = root.filePath(QStringLiteral("home/.local/state/tarvel"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    if (c.own.kind != Entry::kMissing) {
      ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home/.local/state"))));
    }
    LayDown(root.filePath(QStringLiteral("run")), c.runtime);
    LayDown(userRun, c.userRun);
    LayDown(own, c.own);
    const std::optional<QString> folder = MarkerFolder(runtime, uid, userRun, home);
    switch (c.expected) {
    case kRuntime:
      EXPECT_EQ(folder, runtime);
      break;
    case kUserRun:
      EXPECT_EQ(folder, userRun);
      break;
    case kOwn:
      EXPECT_EQ(folder, own);
      EXPECT_EQ(ModeOf(own), 0700u);
      // The folders made on the way to it are private too.
      if (c.own.kind == Entry::kMissing) {
        EXPECT_EQ(ModeOf(root.filePath(QStringLiteral("home/.local"))), 0700u);
      }
      break;
    case kNone:
      EXPECT_EQ(folder, std::nullopt);
      break;
    }
  }
}

// The account's home is looked up only when neither runtime folder serves; the folder
// comes open, and the marker is taken relative to it.
TEST(MarkerFolder, TheHomeIsLookedUpOnlyWhenNoRuntimeFolderServes) {
  const uid_t uid = ::getuid();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString runtime = root.filePath(QStringLiteral("run"));
  LayDown(runtime, {Entry::kFolder});
  int asked = 0;
  const auto home = [&] {
    ++asked;
    return root.path();
  };
  const auto fromRuntime = OpenMarkerFolder(runtime, uid, QString(), home);
  ASSERT_TRUE(fromRuntime);
  EXPECT_EQ(fromRuntime->Path(), runtime);
  EXPECT_EQ(asked, 0);
  const auto fromHome = OpenMarkerFolder(QString(), uid, QString(), home);
  ASSERT_TRUE(fromHome);
  EXPECT_EQ(fromHome->Path(), root.filePath(QStringLiteral(".local/state/tarvel")));
  EXPECT_EQ(asked, 1);
  const tInstanceObject marker(fromHome->Fd(), GuardName("relative"));
  EXPECT_EQ(marker.Outcome(), tInstanceObject::ioCreated);
  EXPECT_TRUE(QFile::exists(tInstanceObject::FilePath(fromHome->Path(), GuardName("relative"))));
}

// Another user's files, simulated by handing them to the "nobody" account.
constexpr uid_t kOtherUser = 65534;

TEST(MarkerFolder, AnotherUsersFilesNeverMakeAStartRunning) {
  if (::getuid() != 0) GTEST_SKIP() << "handing files to another user needs root";
  const uid_t uid = ::getuid();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString name = GuardName("squat");

  // Their folder named as our runtime folder, their marker held in it: not ours to use.
  const QString theirs = root.filePath(QStringLiteral("theirs"));
  LayDown(theirs, {Entry::kFolder});
  const tInstanceObject held(theirs, name);
  ASSERT_EQ(held.Outcome(), tInstanceObject::ioCreated);
  ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kOtherUser, kOtherUser), 0);
  const QString own = root.filePath(QStringLiteral(".local/state/tarvel"));
  EXPECT_EQ(MarkerFolder(theirs, uid, theirs, root.path()), own);
  EXPECT_EQ(tInstanceObject(own, name).Outcome(), tInstanceObject::ioCreated);

  // Their folder where ours should be: refused, never trusted.
  QTemporaryDir other;
  const QString taken = other.filePath(QStringLiteral(".local/state/tarvel"));
  ASSERT_TRUE(QDir().mkpath(taken));
  ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(MarkerFolder(QString(), uid, QString(), other.path()), std::nullopt);

  // A held marker file of theirs in our own folder, or a link to a held marker: a
  // failure, not "running".
  const QString file = tInstanceObject::FilePath(own, GuardName("their_file"));
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::fchown(fd, kOtherUser, kOtherUser), 0);
  EXPECT_EQ(tInstanceObject(own, GuardName("their_file")).Outcome(), tInstanceObject::ioFailed);
  const QString link = tInstanceObject::FilePath(own, GuardName("link"));
  const QByteArray target = QFile::encodeName(tInstanceObject::FilePath(theirs, name));
  ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_EQ(tInstanceObject(own, GuardName("link")).Outcome(), tInstanceObject::ioFailed);
  ::close(fd);
}

// Starts of one user whose environments differ still find one marker: each start of
// the table holds it in turn, and a start in every environment then sees it.
TEST(InstanceGuard, StartsInEveryEnvironmentOfTheUserFindOneMarker) {
  const uid_t uid = ::getuid();
  const QString name = GuardName("environments");
  const QString userRun = QStringLiteral("/run/user/%1").arg(uid);
  const QByteArray userRunName = QFile::encodeName(userRun);
  // Without a folder the system keeps for us, root makes one as logind would, and
  // removes it again afterwards.
  bool madeUserRun = false;
  if (::access(userRunName.constData(), F_OK) != 0 && uid == 0) {
    madeUserRun = ::mkdir(userRunName.constData(), 0700) == 0;
    if (madeUserRun) ::chmod(userRunName.constData(), 0700);
  }
  const bool haveUserRun = ::access(userRunName.constData(), F_OK) == 0;

  const auto environment = [](const char *runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromUtf8(runtime));
    return environment;
  };
  const auto allSeeEachOther = [&](const std::vector<QProcessEnvironment> &environments) {
    for (size_t holder = 0; holder < environments.size(); ++holder) {
      SCOPED_TRACE(holder);
      auto first = StartHelper(name, 32, true, environments[holder]);
      ASSERT_EQ(AnswerOf(*first), "first");
      for (const QProcessEnvironment &other : environments)
        EXPECT_EQ(AskOnce(name, 32, other), "running");
      Release(*first);
    }
  };

  if (haveUserRun) {
    SCOPED_TRACE("with " + userRun.toStdString());
    // Unset, the session's own, and one that is not ours to use (/tmp is shared).
    allSeeEachOther({environment(nullptr), environment(userRunName.constData()),
                     environment("/tmp")});
  }
  if (madeUserRun) {
    QFile::remove(tInstanceObject::FilePath(userRun, name));
    ASSERT_EQ(::rmdir(userRunName.constData()), 0);
  }
  if (::access(userRunName.constData(), F_OK) == 0) {
    if (!haveUserRun) GTEST_SKIP() << "no " << userRun.toStdString() << " to start with";
    GTEST_SKIP() << "starts without " << userRun.toStdString() << " not tried: it is the system's";
  }
  SCOPED_TRACE("without " + userRun.toStdString());
  // The name in the shared temporary folder that earlier versions used, taken by
  // another user first, is no longer in the way.
  const QByteArray sharedName = QFile::encodeName(QStringLiteral("/tmp/tarvel-%1").arg(uid));
  bool madeShared = false;
  if (uid == 0 && ::mkdir(sharedName.constData(), 0700) == 0) {
    madeShared = true;
    ASSERT_EQ(::chown(sharedName.constData(), kOtherUser, kOtherUser), 0);
  }
  allSeeEachOther({environment(nullptr), environment("/tmp")});
  if (madeShared) {
    EXPECT_EQ(QDir(QFile::decodeName(sharedName)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
    ::rmdir(sharedName.constData());
  }
  QFile::remove(tInstanceObject::FilePath(AccountHome(uid) + QStringLiteral("/.local/state/tarvel"),
                                          name));
}

// Whether process pid holds the marker of that name, seen from outside without
// taking it: the kernel lists every flock with its holder and inode.
bool MarkerHeldBy(qint64 pid, const QString &name) {
  struct stat status {};
  if (::stat(QFile::encodeName(tInstanceObject::FilePath(RuntimeFolder(), name)).constData(),
             &status) != 0)
    return false;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
  for (const QByteArray &line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[4] == QByteArray::number(pid) &&
        fields[5].endsWith(inode))
      return true;
  }
  return false;
}

TEST(InstanceGuard, TheProgramHoldsItsMarkerForItsWholeRun) {
  const QString name = QStringLiteral("One_Instalation_Program_Tarvel_01_May_2013");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A refused loopback port: the start-up probe fails at once and goes nowhere.
  environment.insert(QStringLiteral("TARVEL_PROBE_URL"), QStringLiteral("http://127.0.0.1:9/"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVEL_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  const qint64 pid = program.processId();
  const QDeadlineTimer deadline(30000);
  while (!MarkerHeldBy(pid, name) && !deadline.hasExpired() && program.state() == QProcess::Running)
    QThread::msleep(20);
  ASSERT_TRUE(MarkerHeldBy(pid, name));
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_EQ(AskOnce(name), "running");

  program.kill();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(AskOnce(name), "first");
}
