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

  // The question asked before a new file is created, for a file name (no folder).
  static QString CreateQuestion(const QString &fileName);
  // The question asked before an existing file is replaced, for a file name (no folder).
  static QString ReplaceQuestion(const QString &fileName);
  // The refusal of a path whose folder does not exist.
  static QString PathMissingText(const QString &path);

public slots:
  void accept() override;
};
