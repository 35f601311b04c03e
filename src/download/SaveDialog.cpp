#include "download/SaveDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

TSaveDialog::TSaveDialog(QWidget *parent) : QFileDialog(parent) {
  // Tests drive the toolkit's own dialog; the desktop's one could not be reached.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setSizeGripEnabled(true);
}

QString TSaveDialog::CreateQuestion(const QString &fileName) {
  return tr("%1 does not exist.\nDo you want to create it?").arg(fileName);
}

QString TSaveDialog::PathMissingText(const QString &path) {
  return tr("%1\nThe path does not exist.\nCheck the path and try again.").arg(path);
}

void TSaveDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return QFileDialog::accept();
  const QFileInfo info(files.first());
  // A folder opens in the dialog; an existing file gets the replace question of the
  // toolkit's dialog. Only a file that does not exist yet is looked at here.
  if (info.isDir() || info.exists()) return QFileDialog::accept();
  if (!QDir(info.absolutePath()).exists()) {
    QMessageBox::warning(this, windowTitle(), PathMissingText(info.absolutePath()));
    return;
  }
  if (QMessageBox::question(this, windowTitle(), CreateQuestion(info.fileName()),
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) != QMessageBox::Yes)
    return;
  QFileDialog::accept();
}
