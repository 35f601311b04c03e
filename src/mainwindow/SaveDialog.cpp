#include "mainwindow/SaveDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A message box over the dialog whose text shows as it is: the file name in it comes
// from the address or the user and may look like markup.
QMessageBox::StandardButton Ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, parent->windowTitle(), text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  return QMessageBox::StandardButton(box.exec());
}

// The extension of a file name with its leading dot, as the path functions give it: from
// the last dot on, empty when there is none.
QString ExtensionOf(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  return dot < 0 || dot < slash ? QString() : fileName.mid(dot);
}

} // namespace

TSaveDialog::TSaveDialog(QWidget *parent) : QFileDialog(parent) {
  // Tests drive the toolkit's own dialog; the desktop's one could not be reached.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // The replace question is asked here, with the file name as plain text.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setSizeGripEnabled(true);
}

void TSaveDialog::Prepare(const QString &title, const QString &folder,
                          const QString &proposedName) {
  setWindowTitle(title);
  QString start = folder;
  if (start.size() > 1 && start.endsWith(QLatin1Char('/'))) start.chop(1);
  if (!start.isEmpty()) setDirectory(start);
  const QString defaultExtension = ExtensionOf(proposedName);
  setDefaultSuffix(defaultExtension.mid(1));
  const QString extension = defaultExtension.isEmpty() ? QStringLiteral(".*") : defaultExtension;
  // One entry whose description and pattern are both the star pattern ("*.zip|*.zip"). Here
  // "*.*" would match only names with a dot; "*" matches every file, as "*.*" does on the
  // classic desktop.
  const QString pattern = QStringLiteral("*") + extension;
  const QString match = defaultExtension.isEmpty() ? QStringLiteral("*") : pattern;
  setNameFilter(pattern + QStringLiteral(" (") + match + QStringLiteral(")"));
  selectFile(proposedName);
}

QString TSaveDialog::Choose() {
  if (exec() != QDialog::Accepted) return QString();
  const QStringList chosen = selectedFiles();
  return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).absoluteFilePath();
}

QString TSaveDialog::CreateQuestion(const QString &fileName) {
  return tr("%1 does not exist.\nDo you want to create it?").arg(fileName);
}

QString TSaveDialog::ReplaceQuestion(const QString &fileName) {
  // The toolkit's own words, so that its translations apply.
  return QCoreApplication::translate("QFileDialog",
                                     "%1 already exists.\nDo you want to replace it?")
      .arg(fileName);
}

QString TSaveDialog::PathMissingText(const QString &path) {
  return tr("%1\nThe path does not exist.\nCheck the path and try again.").arg(path);
}

void TSaveDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return QFileDialog::accept();
  const QFileInfo info(files.first());
  // A folder opens in the dialog.
  if (info.isDir()) return QFileDialog::accept();
  if (info.exists()) {
    if (Ask(this, QMessageBox::Warning, ReplaceQuestion(info.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    return QFileDialog::accept();
  }
  if (!QDir(info.absolutePath()).exists()) {
    Ask(this, QMessageBox::Warning, PathMissingText(info.absolutePath()), QMessageBox::Ok,
        QMessageBox::Ok);
    return;
  }
  if (Ask(this, QMessageBox::Question, CreateQuestion(info.fileName()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return;
  QFileDialog::accept();
}
