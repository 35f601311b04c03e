#include "mainwindow/SaveDialog.h"

#include "kit/MessageKind.h"
#include "language/TextPairs.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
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
  // The toolkit's dialog asks the replace question in accept(), with the file name as plain
  // text; a desktop chooser asks it itself.
  setOption(QFileDialog::DontConfirmOverwrite, UsesToolkitDialog());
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

bool TSaveDialog::UsesToolkitDialog() const {
  // The toolkit's widgets are made only when no desktop chooser stands in for them.
  return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) != nullptr;
}

QString TSaveDialog::Choose(const tAsk &ask) {
  if (UsesToolkitDialog()) {
    if (exec() != QDialog::Accepted) return QString();
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).absoluteFilePath();
  }
  // A desktop chooser asks about the name it returns; the default suffix is added here
  // afterwards, so that a name that gains it is asked about as the file it names.
  const QString suffix = defaultSuffix();
  setDefaultSuffix(QString());
  for (;;) {
    if (exec() != QDialog::Accepted) return QString();
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) return QString();
    if (const std::optional<QString> path = ConfirmChoice(chosen.first(), suffix, ask))
      return *path;
  }
}

std::optional<QString> TSaveDialog::ConfirmChoice(const QString &chosen, const QString &suffix,
                                                  const tAsk &ask) {
  QFileInfo info(chosen);
  bool askedToReplace = info.exists();
  if (!suffix.isEmpty() && !info.fileName().contains(QLatin1Char('.'))) {
    info.setFile(info.filePath() + QLatin1Char('.') + suffix);
    askedToReplace = false;
  }
  const QString path = info.absoluteFilePath();
  if (info.exists()) {
    if (askedToReplace || ask(ReplaceQuestion(info.fileName()), mkWarningQuery)) return path;
    return std::nullopt;
  }
  if (!QDir(info.absolutePath()).exists()) {
    ask(PathMissingText(info.absolutePath()), mkError);
    return std::nullopt;
  }
  if (ask(CreateQuestion(info.fileName()), mkQuestion)) return path;
  return std::nullopt;
}

QString TSaveDialog::CreateQuestion(const QString &fileName) {
  return Text(txtCreateFile).arg(fileName);
}

QString TSaveDialog::ReplaceQuestion(const QString &fileName) {
  return Text(txtReplaceFile).arg(fileName);
}

QString TSaveDialog::PathMissingText(const QString &path) {
  return Text(txtPathMissing).arg(path);
}

void TSaveDialog::accept() {
  // A desktop chooser's answer is weighed after it returns (Choose).
  if (!UsesToolkitDialog()) return QFileDialog::accept();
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
