#include "app/CursorSet.h"

#include "app/AniCursorFile.h"
#include "app/CursorImage.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

constexpr int FirstNumber = 1;
constexpr int LastNumber = 6;
// No cursor file of ours comes near this; a bigger one is not read.
constexpr qint64 MaxCursorFileSize = 1 << 20;

// What one number holds: a static cursor (one frame, one step) or an animated one.
struct tCursorEntry {
  QList<QCursor> Frames;
  QList<int> Sequence; // frame per step
  QList<int> Rates;    // 1/60 s per step
  bool Animated() const { return Sequence.size() > 1; }
};
// Null: no entry, the number shows the default cursor.
using tEntry = std::shared_ptr<const tCursorEntry>;
using tTable = std::array<tEntry, LastNumber + 1>;

QCursor DefaultCursor() {
  return QCursor(Qt::ArrowCursor);
}

std::optional<QByteArray> ReadCursorFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCursorFileSize) return std::nullopt;
  return file.read(MaxCursorFileSize);
}

QCursor ToCursor(const tCursorImage &image) {
  return QCursor(QPixmap::fromImage(image.Image), image.HotSpot.x(), image.HotSpot.y());
}

tEntry LoadStaticCursor(const QString &path) {
  const std::optional<QByteArray> data = ReadCursorFile(path);
  if (!data) return nullptr;
  const std::optional<tCursorImage> image = DecodeCursorImage(*data);
  if (!image) return nullptr;
  auto entry = std::make_shared<tCursorEntry>();
  entry->Frames = {ToCursor(*image)};
  entry->Sequence = {0};
  entry->Rates = {0};
  return entry;
}

tEntry LoadAnimatedCursor(const QString &path) {
  const std::optional<QByteArray> data = ReadCursorFile(path);
  if (!data) return nullptr;
  const std::optional<tAniCursorFile> file = ReadAniCursorFile(*data);
  if (!file) return nullptr;
  auto entry = std::make_shared<tCursorEntry>();
  for (const QByteArray &frame : file->Frames) {
    const std::optional<tCursorImage> image = DecodeCursorImage(frame);
    if (!image) return nullptr; // one bad frame spoils the whole cursor
    entry->Frames.append(ToCursor(*image));
  }
  entry->Sequence = file->Sequence;
  entry->Rates = file->Rates;
  return entry;
}

// The cursor table with its animation: one timer per number, running only
// while a control or the application override shows that number.
class tCursorTable : public QObject {
public:
  explicit tCursorTable(QObject *parent) : QObject(parent) {
    for (int n = FirstNumber; n <= LastNumber; ++n) {
      timers_[n].setSingleShot(true);
      connect(&timers_[n], &QTimer::timeout, this, [this, n] { Tick(n); });
    }
  }

  void Install(const QString &folder) {
    if (installed_) GiveBack();
    saved_ = table_;
    SetEntry(1, LoadStaticCursor(folder + QStringLiteral("/CUR3DARROW.cur")));
    SetEntry(2, LoadStaticCursor(folder + QStringLiteral("/CUR3DHAND.cur")));
    SetEntry(3, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgWait.ani")));
    SetEntry(6, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgMove.ani")));
    SetEntry(4, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgSizeNS.ani")));
    SetEntry(5, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgSizeWE.ani")));
    installed_ = true;
  }

  void GiveBack() {
    if (!installed_) return;
    for (int n : {1, 2, 3, 6, 4, 5})
      SetEntry(n, saved_[n]);
    saved_ = {};
    installed_ = false;
  }

  QCursor Current(int number) const {
    if (number < FirstNumber || number > LastNumber || !table_[number]) return DefaultCursor();
    const tCursorEntry &entry = *table_[number];
    return entry.Frames[entry.Sequence[steps_[number]]];
  }

  void ShowOnControl(QWidget *control, int number) {
    bool known = false;
    for (tControl &c : controls_) {
      if (c.Widget == control) {
        c.Number = number;
        known = true;
      }
    }
    if (!known) {
      PruneControls();
      controls_.append({control, number});
    }
    control->setCursor(Current(number));
    StartIfShown(number);
  }

  void ShowOnApplication(int number) {
    if (number == 0) {
      overrideNumber_ = 0;
      while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
      return;
    }
    overrideNumber_ = number;
    if (QGuiApplication::overrideCursor())
      QGuiApplication::changeOverrideCursor(Current(number));
    else
      QGuiApplication::setOverrideCursor(Current(number));
    StartIfShown(number);
  }

private:
  struct tControl {
    QPointer<QWidget> Widget;
    int Number;
  };

  // Replaces what number holds and shows the change wherever the number is shown.
  void SetEntry(int number, tEntry entry) {
    const QCursor before = Current(number);
    timers_[number].stop();
    table_[number] = std::move(entry);
    steps_[number] = 0;
    Show(number, before);
    StartIfShown(number);
  }

  void Tick(int number) {
    const tEntry &entry = table_[number];
    if (!entry || !entry->Animated()) return;
    const QCursor before = Current(number);
    steps_[number] = (steps_[number] + 1) % entry->Sequence.size();
    if (Show(number, before)) Schedule(number);
  }

  // Puts number's current cursor on its controls and on the override. Controls
  // whose cursor was changed by other means since are let go. True while
  // anything still shows the number.
  bool Show(int number, const QCursor &before) {
    const QCursor now = Current(number);
    bool shown = false;
    for (tControl &c : controls_) {
      if (!c.Widget || c.Number != number) continue;
      if (c.Widget->cursor() != before) {
        c.Number = 0;
        continue;
      }
      c.Widget->setCursor(now);
      shown = true;
    }
    if (overrideNumber_ == number) {
      if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(now);
        shown = true;
      } else {
        overrideNumber_ = 0;
      }
    }
    return shown;
  }

  void StartIfShown(int number) {
    if (number < FirstNumber || number > LastNumber || timers_[number].isActive()) return;
    const tEntry &entry = table_[number];
    if (entry && entry->Animated()) Schedule(number);
  }

  void Schedule(int number) {
    // A rate of 0 would spin; one jiffy is the shortest step.
    const int jiffies = qMax(1, table_[number]->Rates[steps_[number]]);
    timers_[number].start(int(qMin<qint64>(qint64(jiffies) * 1000 / 60, INT32_MAX)));
  }

  void PruneControls() {
    controls_.removeIf([](const tControl &c) { return !c.Widget || c.Number == 0; });
  }

  tTable table_;
  tTable saved_;
  bool installed_ = false;
  std::array<int, LastNumber + 1> steps_{};
  std::array<QTimer, LastNumber + 1> timers_;
  QList<tControl> controls_;
  int overrideNumber_ = 0;
};

// The table lives as a child of the application object, so its cursors and
// timers go with it.
QPointer<tCursorTable> Table;

tCursorTable *TheTable() {
  if (!Table && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    Table = new tCursorTable(QCoreApplication::instance());
  return Table;
}

} // namespace

void InstallCursorSetFrom(const QString &folder) {
  if (tCursorTable *table = TheTable()) table->Install(folder);
}

void InstallCursorSet() {
  InstallCursorSetFrom(QStringLiteral(":/cursors"));
}

void GiveBackCursorSet() {
  if (Table) Table->GiveBack();
}

void SetControlCursor(QWidget *control, int number) {
  if (!control) return;
  if (tCursorTable *table = TheTable())
    table->ShowOnControl(control, number);
  else
    control->setCursor(DefaultCursor());
}

void SetApplicationCursor(int number) {
  if (tCursorTable *table = TheTable()) table->ShowOnApplication(number);
}

QCursor CursorOfNumber(int number) {
  if (Table) return Table->Current(number);
  return DefaultCursor();
}
