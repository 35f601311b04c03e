// The download flow on the main window: the URL box's rules, the address history,
// the Download button's sequence and the Stop button.
#include "kit/DesktopNotification.h"
#include "kit/DockPanel.h"
#include "kit/FocusReturn.h"
#include "kit/MessageDialog.h"
#include "kit/SecretPanel.h"
#include "kit/Sound.h"
#include "language/TextPairs.h"
#include "mainwindow/FrmURL.h"
#include "mainwindow/SaveDialog.h"
#include "platform/PartFile.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"
#include "transfer/DownloadEngine.h"
#include "transfer/UrlChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QSize>
#include <QStackedWidget>

namespace {

// Asked after a failed or stopped transfer that left a file of its own behind.
const QString kRemoveQuestion = QStringLiteral("Error when loading. Remove the saved file?");
// The room the box keeps beside its text before the text counts as too wide.
constexpr int kBoxTextRoom = 7;
// The height of an entry in the history list.
constexpr int kHistoryItemHeight = 20;

// The extension of a file name with its leading dot, as the path functions give it: from
// the last dot on, empty when there is none.
QString ExtensionOf(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  return dot < 0 || dot < slash ? QString() : fileName.mid(dot);
}

} // namespace

void TfrmURL::ComponentKeyPress(QObject *, QChar &key) {
  if (key == QChar(13)) {
    // Enter goes to the next control in tab order instead of the box.
    key = QChar(0);
    focusNextChild();
  } else if (cmbUrl->currentText().isEmpty() && key == QChar(32)) {
    key = QChar(0);
    PlayBeep(0);
  }
}

void TfrmURL::ComponentChange(QObject *) {
  if (!MainWindowActivated || UrlChangeBusy) return;
  UrlChangeBusy = true;
  // Cleared on every way out, also when an exception leaves.
  const auto notBusy = qScopeGuard([] { UrlChangeBusy = false; });
  const QString text = cmbUrl->currentText();
  changedText_ = text;
  if (TextWidthOf(text, cmbUrl->font()) + kBoxTextRoom > cmbUrl->width())
    SetHint(cmbUrl, QStringLiteral(" ") + text + QStringLiteral(" |"));
  else if (text.isEmpty())
    SetHint(cmbUrl, kUrlBoxHint);
  else
    SetHint(cmbUrl, QString());
  UpdateBoxDescription();
  // The prompt scrolls while the box is empty; the Download button shows once it holds text.
  SecretPanel->setVisible(text.isEmpty());
  pnlDownload->setVisible(SecretPanel->isHidden());
  pnlModeButtons->Realign();
  cmbUrl->setFocus();
}

void TfrmURL::UpdateBoxDescription() {
  const bool empty = cmbUrl->currentText().isEmpty();
  // What is typed ends the report of the last download.
  if (!empty) endStatus_.clear();
  const QString prompt = empty ? SecretPanel->Lines().join(QLatin1Char(' ')) : QString();
  // A reader that takes the focus into the box hears the report, the prompt while the box
  // is empty (readers read the box, not the page around it), then the hint.
  QStringList description;
  for (const QString &part : {endStatus_, prompt})
    if (!part.isEmpty()) description.append(part + QLatin1Char('.'));
  description.append(kUrlBoxHint.section(QLatin1Char('|'), 0, 0).trimmed());
  // Each setting is an event for a reader, also when nothing changed: set only changes, so
  // that typing sends none.
  const QString boxDescription = description.join(QLatin1Char(' '));
  if (cmbUrl->accessibleDescription() != boxDescription)
    cmbUrl->setAccessibleDescription(boxDescription);
  // The page says what the scrolling prompt says while the box is empty.
  QWidget *page = _Notebook->widget(pgWork);
  if (page->accessibleDescription() != prompt) page->setAccessibleDescription(prompt);
}

void TfrmURL::EnterAddress(const QString &address) {
  cmbUrl->setEditText(address);
  if (MainWindowActivated)
    ComponentChange(cmbUrl);
  else
    addressPending_ = true;
}

std::int32_t TfrmURL::TextWidthOf(const QString &text, const QFont &font) {
  if (MeasureCanvas) return MeasureCanvas->TextWidth(text, font);
  return QFontMetrics(font).horizontalAdvance(text);
}

void TfrmURL::btnDownloadClick(QObject *) {
  // Messages are processed while the address is checked and while the transfer runs; a
  // second Download that slips in there (a queued click) must not start a second sequence.
  if (downloadRunning_) return;
  downloadRunning_ = true;
  const auto notRunning = qScopeGuard([this] { downloadRunning_ = false; });
  try {
    DownloadSequence();
    if (endingNow_) QCoreApplication::exit(0);
  } catch (...) {
    // Whichever step broke, the window goes back to the input page, where it can be used and
    // closed again (the busy pages refuse to close). The exception goes on to the program's
    // handler.
    SetPage(pgWork);
    ComponentChange(cmbUrl);
    EndTransferProgress();
    throw;
  }
}

QString TfrmURL::CheckAddress(const QString &address) {
  // The window stays alive while the server is asked: it repaints, answers the desktop and
  // takes input as the "Check" page does (a close is refused, F1 opens the About window).
  if (!CheckUrl(address, limits_)) return Text(txtWrongUrl);
  DownloadUrl = address;
  TargetFileName = TargetNameFromUrl(address);
  return TargetFileName.isEmpty() ? Text(txtBadFileName) : QString();
}

void TfrmURL::DownloadSequence() {
  SetPage(pgCheck);
  QCoreApplication::processEvents();

  const QString typed = cmbUrl->currentText();
  const QString message = CheckAddress(typed);
  if (endingNow_) return;
  if (!message.isEmpty()) {
    SetPage(pgWork);
    ShowMessageOver(OwnerFrame(), message, mkError);
    return;
  }

  // The history: the address goes to the top, once.
  QStringList items;
  for (int i = 0; i < cmbUrl->count(); ++i)
    items.append(cmbUrl->itemText(i));
  const std::int32_t index = IndexOfText(items, typed);
  if (index != 0) {
    if (index > 0) cmbUrl->removeItem(index);
    cmbUrl->insertItem(0, typed);
    cmbUrl->setItemData(0, QSize(0, kHistoryItemHeight), Qt::SizeHintRole);
  }
  cmbUrl->setCurrentIndex(-1);
  cmbUrl->setEditText(QString());

  bool chosen = false;
  {
    // The window takes the keyboard focus back when the dialog goes.
    const tFocusReturn focusReturn;
    chosen = RunSaveDialog();
  }
  if (!chosen || endingNow_) {
    SetPage(pgWork);
    ComponentChange(cmbUrl);
    return;
  }
  QCoreApplication::processEvents();

  // Removes its partial data on every way out that did not settle it (an exception).
  tPartFile file;
  const bool failed = DownloadToFile(*this, &lastOutcome_, &file, limits_);
  EndTransferProgress();
  // The program is being ended: the partial data goes, the user's earlier file stays.
  if (endingNow_) file.Discard();
  if (!endingNow_) AnnounceDownloadEnd(this, lastOutcome_.end, TargetFileName);
  if (failed && !endingNow_) {
    // Only partial data of this transfer may be offered for deletion; a file the user had,
    // which a failed open never touched, stays as it was. Yes removes the partial data (the
    // earlier file stays), the other answer puts it under the chosen name.
    if (lastOutcome_.targetTouched && file.HoldsPartialData()) {
      if (ShowMessageOver(OwnerFrame(), kRemoveQuestion, mkWarningQuery) || endingNow_)
        file.Discard();
      else
        file.Keep();
    } else {
      ShowMessageOver(OwnerFrame(), Text(txtErrorLoading), mkError);
    }
  }
  SetPage(pgWork);
  ComponentChange(cmbUrl);
  QCoreApplication::processEvents();
}

QString DownloadEndStatus(tDownloadEnd end, const QString &target) {
  const tTextPair &summary = end == deCompleted ? txtDownloadComplete
                             : end == deStopped ? txtDownloadStopped
                                                : txtErrorLoading;
  return Text(summary) + QStringLiteral(": ") + QFileInfo(target).fileName();
}

bool AnnounceDownloadEnd(const QWidget *window, tDownloadEnd end, const QString &target) {
  if (window->isActiveWindow() && !QAccessible::isActive()) return false;
  const tTextPair &summary = end == deCompleted ? txtDownloadComplete
                             : end == deStopped ? txtDownloadStopped
                                                : txtErrorLoading;
  return SendDesktopNotification(Text(summary), NotificationBodyText(QFileInfo(target).fileName()));
}

void TfrmURL::PrepareSaveDialog(TSaveDialog &dialog) const {
  dialog.setWindowTitle(SaveDialogTitle);
  QString folder = LastSaveFolder;
  if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  const QString defaultExtension = ExtensionOf(TargetFileName);
  dialog.setDefaultSuffix(defaultExtension.mid(1));
  const QString extension = defaultExtension.isEmpty() ? QStringLiteral(".*") : defaultExtension;
  // One entry whose description and pattern are both the star pattern ("*.zip|*.zip"). Here
  // "*.*" would match only names with a dot; "*" matches every file, as "*.*" does on the
  // classic desktop.
  const QString pattern = QStringLiteral("*") + extension;
  const QString match = defaultExtension.isEmpty() ? QStringLiteral("*") : pattern;
  dialog.setNameFilter(pattern + QStringLiteral(" (") + match + QStringLiteral(")"));
  dialog.selectFile(TargetFileName);
}

bool TfrmURL::RunSaveDialog() {
  TSaveDialog dialog(this);
  PrepareSaveDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  const QFileInfo file(chosen.first());
  QString chosenFolder = file.absolutePath();
  if (!chosenFolder.endsWith(QLatin1Char('/'))) chosenFolder += QLatin1Char('/');
  LastSaveFolder = chosenFolder;
  TargetFileName = file.absoluteFilePath();
  return true;
}

void TfrmURL::btnStopClick(QObject *) {
  // A click that arrives once the transfer has ended (a keyboard click is delivered a moment
  // later) asks nothing.
  if (!DownloadRunning()) return;
  // The transfer goes on under the question. Yes ends it at once; if it ends first, the
  // question closes by itself and its answer counts for nothing. A program being ended
  // stops the transfer whatever the question got.
  const bool stop = ShowMessageOver(OwnerFrame(), Text(txtAbortProcess), mkQuestion);
  if (!DownloadRunning()) return;
  StopRequested = stop || endingNow_;
  StopDownloadNow();
}

void TfrmURL::EndNow() {
  if (endingNow_) return;
  endingNow_ = true;
  // Open questions and dialogs go unanswered; their loops return before anything else runs.
  while (QWidget *modal = QApplication::activeModalWidget())
    if (!modal->close()) modal->hide();
  if (downloadRunning_) {
    // The transfer ends now, also while the server is silent; btnDownloadClick ends the
    // program after it.
    StopRequested = true;
    StopDownloadNow();
    return;
  }
  QCoreApplication::exit(0);
}
