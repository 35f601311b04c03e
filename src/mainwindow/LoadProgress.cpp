#include "mainwindow/LoadProgress.h"

#include "kit/AccessibleEvents.h"
#include "kit/CycleBar.h"
#include "kit/DockPanel.h"
#include "kit/Gauge.h"
#include "mainwindow/FrmURLDesign.h"
#include "mainwindow/TextLabel.h"

#include <QToolButton>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The shortest time between two screen updates of the progress line, the gauge and the bar.
constexpr int kScreenIntervalMs = 16;

// The gauge counts in signed 64 bits; a larger count stands at the largest.
std::int64_t GaugeValue(std::uint64_t count) {
  return static_cast<std::int64_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max()));
}

} // namespace

TLoadProgress::TLoadProgress(TfrmURLDesign &design)
    : design_(design), spokenCount_(kReaderProgressIntervalMs, [this] {
        if (countSpoken_ && status_.isEmpty())
          TellCount(SpokenText(pendingInfo_ + pendingCount_ + design_.lblByte->text()));
      }) {
  timer_.setSingleShot(true);
  timer_.callOnTimeout([this] { Apply(); });
  sinceApply_.start();
}

void TLoadProgress::Apply() {
  timer_.stop();
  if (!dirty_) return;
  dirty_ = false;
  const bool counting = status_.isEmpty();
  const QString info = counting ? pendingInfo_ : status_;
  const QString count = counting ? pendingCount_ : QString();
  if (design_.lblInfo->text() != info) design_.lblInfo->setText(info);
  if (design_.lblLoad->text() != count) design_.lblLoad->setText(count);
  if (design_.lblByte->isVisibleTo(design_.pnlInformation) != counting)
    design_.lblByte->setVisible(counting);
  if (design_.ProgressBar->value() != barPosition_) design_.ProgressBar->setValue(barPosition_);
  if (pendingGauge_ > 0) {
    TGauge *gauge = design_.Gauge;
    gauge->AddProgress(GaugeValue(std::exchange(pendingGauge_, 0)));
    const std::int64_t maximum = gauge->MaxValue();
    launcherEntry_.SetProgress(maximum > 0 ? double(gauge->Progress()) / double(maximum) : 1.0);
  }
  design_.pnlInformation->Realign();
  sinceApply_.restart();
}

void TLoadProgress::ShowStatusLine(const QString &line) {
  if (line == status_) return;
  status_ = line;
  dirty_ = true;
  Apply();
  // The new line is heard at once, once; the count comes back at its own pace (of a
  // transfer of unknown size), or the description goes (the gauge speaks for itself).
  spokenCount_.Restart();
  TellCount(!line.isEmpty() ? SpokenText(line)
            : countSpoken_  ? SpokenText(pendingInfo_ + pendingCount_ + design_.lblByte->text())
                            : QString());
}

void TLoadProgress::End() {
  status_.clear();
  dirty_ = true;
  Apply();
  launcherEntry_.Clear();
  countSpoken_ = false;
  spokenCount_.Restart();
  TellCount(QString());
}

void TLoadProgress::TellCount(const QString &line) {
  SetSpokenDescription(design_.ProgressBar, line);
  SetSpokenDescription(design_.btnStop, line);
}

void TLoadProgress::Schedule() {
  dirty_ = true;
  if (!timer_.isActive())
    timer_.start(std::max<qint64>(0, kScreenIntervalMs - sinceApply_.elapsed()));
}

void TLoadProgress::SetInfoText(const QString &text) {
  pendingInfo_ = text;
  Schedule();
}

void TLoadProgress::SetCountText(const QString &text) {
  pendingCount_ = text;
  Schedule();
  if (countSpoken_) spokenCount_.Changed();
}

void TLoadProgress::SetBarPosition(int position) {
  barPosition_ = position;
  Schedule();
}

void TLoadProgress::TakeLabelsOutOfRow() {
  TDockPanel *row = design_.pnlInformation;
  row->Dock(design_.lblInfo, dkNone);
  row->Dock(design_.lblLoad, dkNone);
  design_.lblInfo->move(0, design_.lblInfo->y());
  design_.lblLoad->move(0, design_.lblLoad->y());
}

void TLoadProgress::PutLabelsBackInRow() {
  Apply();
  design_.pnlInformation->Dock(design_.lblLoad, dkRight, true);
  design_.pnlInformation->Dock(design_.lblInfo, dkRight, true);
}

void TLoadProgress::ShowGauge(std::uint64_t maximum) {
  countSpoken_ = false;
  TellCount(QString());
  design_.ProgressBar->hide();
  design_.Gauge->show();
  pendingGauge_ = 0;
  design_.Gauge->SetProgress(0);
  design_.Gauge->SetMaxValue(GaugeValue(maximum));
  launcherEntry_.SetProgress(0.0);
  design_.pnlIndication->Realign();
}

void TLoadProgress::ShowBar() {
  // The count is first told one reader's interval after the start, as a gauge's percentage.
  countSpoken_ = true;
  spokenCount_.Restart();
  design_.Gauge->hide();
  design_.ProgressBar->show();
  launcherEntry_.SetProgressUnknown();
  SetBarPosition(0);
  Apply();
  design_.pnlIndication->Realign();
}

void TLoadProgress::AddToGauge(std::uint64_t count) {
  pendingGauge_ += count;
  Schedule();
}

int TLoadProgress::BarMaximum() const {
  return design_.ProgressBar->maximum();
}
