#include "kit/CursorTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <utility>

namespace {

constexpr int FirstNumber = kFirstCursorNumber;
constexpr int LastNumber = kLastCursorNumber;
using tEntry = tCursorEntryRef;
using tTable = std::array<tEntry, LastNumber + 1>;

QCursor DefaultCursor() {
  return QCursor(Qt::ArrowCursor);
}

// The cursor table with its animation: one timer per number, running only
// while the application override or a control on the screen shows that number.
// A control that is hidden, or whose window is minimised, shows nothing: the
// animation rests until one shows again.
class tCursorTable : public QObject {
public:
  explicit tCursorTable(QObject *parent) : QObject(parent) {
    for (int n = FirstNumber; n <= LastNumber; ++n) {
      timers_[n].setSingleShot(true);
      connect(&timers_[n], &QTimer::timeout, this, [this, n] { Tick(n); });
    }
  }

  void Replace(const QList<QPair<int, tCursorEntryRef>> &entries) {
    Restore();
    for (const auto &[number, entry] : entries) {
      if (number < FirstNumber || number > LastNumber) continue;
      saved_.append({number, table_[number]});
      SetEntry(number, entry);
    }
  }

  void Restore() {
    const QList<QPair<int, tCursorEntryRef>> saved = std::exchange(saved_, {});
    for (const auto &[number, entry] : saved)
      SetEntry(number, entry);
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
    // Its showing, and its window's restoring, may start the animation again.
    control->installEventFilter(this);
    if (control->window() != control) control->window()->installEventFilter(this);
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

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
      for (const tControl &c : controls_)
        if (c.Widget && c.Number != 0 && (c.Widget == watched || c.Widget->window() == watched))
          StartIfShown(c.Number);
    }
    return QObject::eventFilter(watched, event);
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
    Show(number, before);
    if (Seen(number)) Schedule(number);
  }

  // True while the override shows number, or a control on the screen does.
  bool Seen(int number) const {
    if (overrideNumber_ == number && QGuiApplication::overrideCursor()) return true;
    for (const tControl &c : controls_)
      if (c.Widget && c.Number == number && c.Widget->isVisible() &&
          !c.Widget->window()->isMinimized())
        return true;
    return false;
  }

  // Puts number's current cursor on its controls and on the override. Controls
  // whose cursor was changed by other means since are let go.
  void Show(int number, const QCursor &before) {
    const QCursor now = Current(number);
    for (tControl &c : controls_) {
      if (!c.Widget || c.Number != number) continue;
      if (c.Widget->cursor() != before) {
        c.Number = 0;
        continue;
      }
      c.Widget->setCursor(now);
    }
    if (overrideNumber_ == number) {
      if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(now);
      else
        overrideNumber_ = 0;
    }
  }

  void StartIfShown(int number) {
    if (number < FirstNumber || number > LastNumber || timers_[number].isActive()) return;
    const tEntry &entry = table_[number];
    if (entry && entry->Animated() && Seen(number)) Schedule(number);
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
  QList<QPair<int, tCursorEntryRef>> saved_; // in the order they were replaced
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

void ReplaceCursorEntries(const QList<QPair<int, tCursorEntryRef>> &entries) {
  if (tCursorTable *table = TheTable()) table->Replace(entries);
}

void RestoreCursorEntries() {
  if (Table) Table->Restore();
}

void ShowCursorUnderPointer(QWidget *window) {
  QWindow *handle = window->windowHandle();
  if (!handle || !window->isVisible()) return;
  const QWidget *under = QApplication::widgetAt(QCursor::pos());
  if (!under || under->window() != window) return;
  while (!under->testAttribute(Qt::WA_SetCursor) && !under->isWindow())
    under = under->parentWidget();
  handle->setCursor(under->cursor());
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
