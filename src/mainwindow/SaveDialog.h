// The save dialog of the download flow: the desktop's own file chooser where Qt's platform
// theme offers one (GNOME's through the GTK theme, the portal's in a sandbox), else the
// toolkit's file dialog (offscreen, a bare X server, the tests). Either asks before it
// replaces an existing file and before it creates a new one, and refuses a folder that does
// not exist, each question once: the toolkit's dialog asks them itself, and a "No" keeps it
// open; a desktop chooser asks the replace question itself, and the others are asked in the
// program's own message dialog after it returns, a "No" opening it again. Either way the
// questions carry the dialog's title and speak the interface language.
#pragma once

#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TSaveDialog : public QFileDialog {
  Q_OBJECT
public:
  explicit TSaveDialog(QWidget *parent = nullptr);

  // Sets the dialog up for a proposed target: the title, the folder (the last one saved to,
  // when known), the default extension, the one-entry filter and the proposed name.
  void Prepare(const QString &title, const QString &folder, const QString &proposedName);
  // Shows a question in the program's own message dialog; true for "Yes".
  using tAsk = std::function<bool(const QString &text, std::uint8_t kind)>;
  // Shows the dialog; the chosen file's absolute path, empty when the user cancelled. ask
  // puts the questions that a desktop chooser leaves to the program.
  QString Choose(const tAsk &ask);
  // Whether the toolkit's own dialog is shown (no desktop chooser is offered).
  bool UsesToolkitDialog() const;

  // What a desktop chooser's answer becomes: the chosen path with the default suffix added
  // to a name without a dot, once the questions the chooser left are answered "Yes"; no
  // value when the chooser is to open again. The chooser has asked before it returned an
  // existing file.
  static std::optional<QString> ConfirmChoice(const QString &chosen, const QString &suffix,
                                              const tAsk &ask);

  // The question asked before a new file is created, for a file name (no folder).
  static QString CreateQuestion(const QString &fileName);
  // The question asked before an existing file is replaced, for a file name (no folder).
  static QString ReplaceQuestion(const QString &fileName);
  // The refusal of a path whose folder does not exist.
  static QString PathMissingText(const QString &path);

public slots:
  void accept() override;
};
