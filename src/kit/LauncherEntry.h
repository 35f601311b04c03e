// The program's entry on the taskbar or dock (KDE Plasma's task manager, GNOME's docks):
// a transfer's progress through the com.canonical.Unity.LauncherEntry signal "Update" on the
// session bus, for the desktop entry org.example.Tarvel.desktop.
#pragma once

#include <QObject>
#include <QTimer>

class TLauncherEntry : public QObject {
  Q_OBJECT
public:
  // The shortest time between two updates: a few a second, whatever the chunk rate.
  static constexpr int kUpdateIntervalMs = 250;

  explicit TLauncherEntry(QObject *parent = nullptr);
  // A progress still shown is taken off the entry.
  ~TLauncherEntry() override;
  TLauncherEntry(const TLauncherEntry &) = delete;
  TLauncherEntry &operator=(const TLauncherEntry &) = delete;

  // A transfer of known length has got this far (0 to 1; clamped). Cheap enough to call per
  // chunk: the newest value goes out at most once per interval.
  void SetProgress(double fraction);
  // A transfer without a known length: the entry shows no progress.
  void SetProgressUnknown();
  // The transfer has ended: the entry shows no progress, at once.
  void Clear();

private:
  void SendPending();
  // Sends the signal without waiting for anything; false without a session bus.
  bool Send(bool visible, double fraction);

  bool pendingVisible_ = false;
  double pendingFraction_ = 0.0;
  bool sentVisible_ = false;
  double sentFraction_ = 0.0;
  bool sentOnce_ = false;
  QTimer pace_;
};
