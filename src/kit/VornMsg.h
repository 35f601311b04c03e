// The program's message dialog: an icon, the message text and one or two
// hover buttons, sized to the text and placed over its owner or on the work
// area. MessageDialog.h has the operations that show it modally; tests and the
// screenshot tool build it with BuildMessageDialog and show it without exec.
#pragma once

#include "kit/Placement.h"
#include "language/Language.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QLabel;
class TMessageLabel;
class TRxGradientCaption;
class TVornBitBtn;

inline constexpr tTextPair txtConfirmExit = {
    "Are you sure do you want to close this application\r\n\t     and Exit from program?",
    "Вы действительно хотите закрыть это приложение\r\n\t        и выйти из программы?"};

// Shared by every show. lastOwnerFrame: the owner of the latest show (height 0:
// none). layoutDone: the shown dialog has sized and placed itself.
extern tOwnerFrame lastOwnerFrame;
extern bool layoutDone;

class TfrmVornMsg : public QDialog {
  Q_OBJECT
public:
  // Builds the controls and runs FormCreate.
  explicit TfrmVornMsg(QWidget *parent = nullptr);
  ~TfrmVornMsg() override;

  // Sets the dialog up for one show: stay-on-top, then the kind's sound,
  // buttons and text font, then the text and the kind's icon. The window title is title,
  // or the program's (ProgramTitle) when it is empty.
  void Prepare(const QString &text, std::uint8_t kind, bool stayOnTop,
               const QString &title = QString());
  // This dialog's answer: true once its first button was clicked. Each dialog keeps its
  // own, so a dialog shown over another one never answers for it.
  bool Answer() const { return answer_; }

  TRxGradientCaption *GradientCaption = nullptr;
  QWidget *pnlGeneralPanel = nullptr;
  QLabel *imgIcon = nullptr;
  TMessageLabel *lblTitle = nullptr;
  QWidget *pnlButton = nullptr;
  TVornBitBtn *btnOk = nullptr;
  TVornBitBtn *btnClose = nullptr;

  // Sizes the dialog to its text and places it, once per show (layoutDone).
  void FormActivate();

protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void FormCreate();
  // Sizes the dialog to its text and places it (FormActivate's work after the messages).
  void Layout();
  void SetUpKind(std::uint8_t kind);
  void SetIcon(std::uint8_t kind);
  void btnOkClick();
  void MoveFinished();

  bool answer_ = false;
  QString title_;
};

// Steps 1 to 6 of a show: builds the dialog for text and kind (its answer false), and
// clears layoutDone. The caller shows it (exec, or show for a look).
std::unique_ptr<TfrmVornMsg> BuildMessageDialog(const QString &text, std::uint8_t kind,
                                                bool stayOnTop = false,
                                                const QString &title = QString());
