// The save dialog of the download flow: the toolkit's own (non-native) file dialog in
// save mode, with the classic dialog's questions. It asks before it replaces an existing
// file and before it creates a new one, and refuses a folder that does not exist; a "No"
// keeps the dialog open.
#pragma once

#include <QFileDialog>

class TSaveDialog : public QFileDialog {
  Q_OBJECT
public:
  explicit TSaveDialog(QWidget *parent = nullptr);

  // Sets the dialog up for a proposed target: the title, the folder (the last one saved to,
  // when known), the default extension, the one-entry filter and the proposed name.
  void Prepare(const QString &title, const QString &folder, const QString &proposedName);
  // Shows the dialog; the chosen file's absolute path, empty when the user cancelled.
  QString Choose();

  // The question asked before a new file is created, for a file name (no folder).
  static QString CreateQuestion(const QString &fileName);
  // The question asked before an existing file is replaced, for a file name (no folder).
  static QString ReplaceQuestion(const QString &fileName);
  // The refusal of a path whose folder does not exist.
  static QString PathMissingText(const QString &path);

public slots:
  void accept() override;
};
