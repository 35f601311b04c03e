#include "mainwindow/LoadProgress.h"

#include "kit/AccessibleEvents.h"
#include "kit/CycleBar.h"
#include "kit/DockPanel.h"
#include "kit/Gauge.h"
#include "mainwindow/FrmURLDesign.h"
#include "mainwindow/TextLabel.h"
#include "transfer/DownloadEngine.h"

#include <QToolButton>
#include <algorithm>

namespace {

// The shortest time between two screen updates of the gauge and the bar: a gauge that moves a
// pixel at a time looks as smooth at 20 frames a second as at the screen's 60, at a third of
// the cost (on an X server every repaint waits for the server once).
constexpr int kFrameIntervalMs = 50;

// The gauge counts in signed 64 bits; a larger count stands at the largest.
std::int64_t GaugeValue(std::uint64_t count) {
  return static_cast<std::int64_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max()));
}

} // namespace

TLoadProgress::TLoadProgress(TfrmURLDesign &design)
    : design_(design), locale_(CountLocale()), spokenCount_(kReaderProgressIntervalMs, [this] {
        if (countSpoken_ && status_.isEmpty())
          TellCount(SpokenText(info_ + CountText() + design_.lblByte->text()));
      }) {
  countTimer_.setInterval(kCountIntervalMs);
  countTimer_.callOnTimeout([this] {
    if (countChanged_)
      ShowLine();
    else
      countTimer_.stop();
  });
  frameTimer_.setSingleShot(true);
  frameTimer_.setInterval(kFrameIntervalMs);
  frameTimer_.callOnTimeout([this] { ShowFrame(); });
}

const QString &TLoadProgress::CountText() {
  if (countNumberPending_) {
    countText_ = locale_.toString(static_cast<qulonglong>(count_));
    countNumberPending_ = false;
  }
  return countText_;
}

void TLoadProgress::CountChanged() {
  countChanged_ = true;
  if (countTimer_.isActive()) return;
  ShowLine();
  countTimer_.start();
}

void TLoadProgress::ShowLine() {
  const bool counted = countChanged_;
  countChanged_ = false;
  const bool counting = status_.isEmpty();
  const QString &info = counting ? info_ : status_;
  const QString count = counting ? CountText() : QString();
  bool moved = false;
  if (design_.lblInfo->text() != info) {
    design_.lblInfo->setText(info);
    moved = true;
  }
  if (design_.lblLoad->text() != count) {
    design_.lblLoad->setText(count);
    moved = true;
  }
  if (design_.lblByte->isVisibleTo(design_.pnlInformation) != counting) {
    design_.lblByte->setVisible(counting);
    moved = true;
  }
  if (moved) design_.pnlInformation->Realign();
  if (counted && counting && countSpoken_) spokenCount_.Changed();
}

void TLoadProgress::ScheduleFrame() {
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void TLoadProgress::ShowFrame() {
  frameTimer_.stop();
  design_.ProgressBar->setValue(barPosition_);
  TGauge *gauge = design_.Gauge;
  if (gauge->Progress() != gaugeProgress_) {
    const bool moved = gauge->SetProgress(gaugeProgress_);
    gaugeNextVisible_ = gauge->NextVisibleProgress();
    if (moved)
      launcherEntry_.SetProgress(double(gauge->Progress()) / double(gauge->MaxValue()));
  }
}

void TLoadProgress::Apply() {
  if (countChanged_ || countNumberPending_) ShowLine();
  ShowFrame();
}

void TLoadProgress::ShowStatusLine(const QString &line) {
  if (line == status_) return;
  status_ = line;
  ShowLine();
  // The new line is heard at once, once; the count comes back at its own pace (of a
  // transfer of unknown size), or the description goes (the gauge speaks for itself).
  spokenCount_.Restart();
  TellCount(!line.isEmpty() ? SpokenText(line)
            : countSpoken_  ? SpokenText(info_ + CountText() + design_.lblByte->text())
                            : QString());
}

void TLoadProgress::End() {
  // A count still waiting to be told is not: the end takes the line back.
  countSpoken_ = false;
  spokenCount_.Restart();
  status_.clear();
  countTimer_.stop();
  countChanged_ = true;
  ShowLine();
  ShowFrame();
  launcherEntry_.Clear();
  TellCount(QString());
}

void TLoadProgress::TellCount(const QString &line) {
  SetSpokenDescription(design_.ProgressBar, line);
  SetSpokenDescription(design_.btnStop, line);
}

void TLoadProgress::SetInfoText(const QString &text) {
  info_ = text;
  ShowLine();
}

void TLoadProgress::SetCount(std::uint64_t count) {
  count_ = count;
  countNumberPending_ = true;
  CountChanged();
}

void TLoadProgress::SetCountText(const QString &text) {
  countText_ = text;
  countNumberPending_ = false;
  CountChanged();
}

void TLoadProgress::SetBarPosition(int position) {
  barPosition_ = position;
  ScheduleFrame();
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
  gaugeProgress_ = 0;
  design_.Gauge->SetProgress(0);
  design_.Gauge->SetMaxValue(GaugeValue(maximum));
  launcherEntry_.SetProgress(0.0);
  design_.pnlIndication->Realign();
  gaugeNextVisible_ = design_.Gauge->NextVisibleProgress();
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
  const std::int64_t room = design_.Gauge->MaxValue() - gaugeProgress_;
  gaugeProgress_ = GaugeValue(count) >= room ? design_.Gauge->MaxValue()
                                             : gaugeProgress_ + GaugeValue(count);
  if (gaugeProgress_ >= gaugeNextVisible_) ScheduleFrame();
}

int TLoadProgress::BarMaximum() const {
  return design_.ProgressBar->maximum();
}
