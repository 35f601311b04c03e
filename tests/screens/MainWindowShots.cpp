// Shots of the main window: its four pages, the "Load" page with the gauge and with
// the bar, the save dialog and the messages of the download flow.
#include "kit/MessageDialog.h"
#include "kit/VornMsg.h"
#include "language/TextPairs.h"
#include "mainwindow/FrmURL.h"
#include "mainwindow/SaveDialog.h"
#include "screens/ShotRegistry.h"
#include "state/ProgramState.h"
#include "transfer/DownloadEngine.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

std::unique_ptr<QWidget> MainWindow(bool internet, int page) {
  InternetAvailable = internet;
  MainWindowActivated = false;
  auto window = std::make_unique<TfrmURL>();
  // The shot owns the window: it must not free itself.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  window->FormActivate();
  if (page != window->Page()) window->SetPage(page);
  return window;
}

// The "Load" page half-way through a transfer, as the engine leaves it.
std::unique_ptr<QWidget> LoadPage(bool declared, const QString &status = {}) {
  auto window = MainWindow(true, pgWork);
  auto *view = static_cast<TfrmURL *>(window.get());
  view->TakeLabelsOutOfRow();
  if (declared) {
    view->ShowGauge(200000);
    view->SetInfoText(QString::fromUtf8(kInfoRemains));
    view->AddToGauge(76544);
    view->SetCountText(CountLocale().toString(123456));
  } else {
    view->ShowBar();
    view->SetInfoText(QString::fromUtf8(kInfoDownloaded));
    view->SetBarPosition(40);
    view->SetCountText(CountLocale().toString(1234567));
  }
  view->ShowLoadPage();
  view->PutLabelsBackInRow();
  if (!status.isEmpty()) view->ShowStatusLine(status);
  view->ApplyProgress();
  return window;
}

tShotRegistrar noInet("mainwindow_page0_noinet", [] { return MainWindow(false, pgNoInet); });
tShotRegistrar work(
    "mainwindow_page1_work", [] { return MainWindow(true, pgWork); }, 1500);
tShotRegistrar typed("mainwindow_page1_typed", [] {
  auto window = MainWindow(true, pgWork);
  auto *frm = static_cast<TfrmURL *>(window.get());
  frm->cmbUrl->addItem(QStringLiteral("http://example.org/older/archive.zip"));
  frm->cmbUrl->setEditText(QStringLiteral("http://example.org/files/tarvel-3.1.zip"));
  frm->ComponentChange(frm->cmbUrl);
  return window;
});
tShotRegistrar check("mainwindow_page2_check", [] { return MainWindow(true, pgCheck); });
tShotRegistrar loadGauge("mainwindow_page3_load_gauge", [] { return LoadPage(true); });
tShotRegistrar loadBar("mainwindow_page3_load_bar", [] { return LoadPage(false); });
tShotRegistrar loadLost("mainwindow_page3_load_connection_lost",
                        [] { return LoadPage(true, Text(txtConnectionLost)); });
tShotRegistrar loadWaiting("mainwindow_page3_load_waiting",
                           [] { return LoadPage(false, Text(txtWaitingForServer)); });

tShotRegistrar saveDialog("mainwindow_save_dialog", [] {
  auto window = MainWindow(true, pgCheck);
  // A folder of its own, with a file that the filter shows and one that it hides.
  static QTemporaryDir folder;
  for (const char *name : {"tarvel-3.0.zip", "readme.txt"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly)) file.write("x");
  }
  LastSaveFolder = folder.path() + QLatin1Char('/');
  auto dialog = std::make_unique<TSaveDialog>();
  static_cast<TfrmURL *>(window.get())
      ->PrepareSaveDialog(*dialog, QStringLiteral("tarvel-3.1.zip"));
  dialog->resize(640, 400);
  return std::unique_ptr<QWidget>(std::move(dialog));
});

struct tMessageShot {
  const char *name;
  tTextPair text;
  std::uint8_t kind;
};

// The remove question is a fixed English text, not a pair.
constexpr tTextPair kRemoveQuestionShown = {kRemoveQuestion, kRemoveQuestion};

const tMessageShot kMessageShots[] = {
    {"mainwindow_message_wrong_url", txtWrongUrl, mkError},
    {"mainwindow_message_bad_file_name", txtBadFileName, mkError},
    {"mainwindow_message_remove_file", kRemoveQuestionShown, mkWarningQuery},
    {"mainwindow_message_error_loading", txtErrorLoading, mkError},
};

const bool messageShots = [] {
  for (const tMessageShot &shot : kMessageShots) {
    const tTextPair text = shot.text;
    const std::uint8_t kind = shot.kind;
    RegisterShot(QString::fromLatin1(shot.name), [text, kind] {
      lastOwnerFrame.height = 0;
      return std::unique_ptr<QWidget>(BuildMessageDialog(Text(text), kind));
    });
  }
  return true;
}();

// The questions asked after a desktop chooser returns, under the save dialog's title.
tShotRegistrar createQuestion("savedialog_question_create", [] {
  lastOwnerFrame.height = 0;
  return std::unique_ptr<QWidget>(BuildMessageDialog(
      TSaveDialog::CreateQuestion(QStringLiteral("x.bin")), mkQuestion, false,
      Text(txtAssignTargetFile)));
});
tShotRegistrar pathMissing("savedialog_question_path_missing", [] {
  lastOwnerFrame.height = 0;
  return std::unique_ptr<QWidget>(
      BuildMessageDialog(TSaveDialog::PathMissingText(QStringLiteral("/home/user/gone")),
                         mkError, false, Text(txtAssignTargetFile)));
});

} // namespace
