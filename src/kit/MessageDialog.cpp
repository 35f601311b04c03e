#include "kit/MessageDialog.h"

#include "kit/FocusReturn.h"
#include "kit/VornMsg.h"
#include "kit/WindowSystem.h"

#include <QApplication>
#include <QScopeGuard>
#include <vector>

namespace {

// The dialogs that are open, innermost last, with their texts.
std::vector<std::pair<TfrmVornMsg *, QString>> &OpenDialogs() {
  static std::vector<std::pair<TfrmVornMsg *, QString>> dialogs;
  return dialogs;
}

// One modal show. The dialog is destroyed when its loop ends, also when an
// exception leaves the loop; layoutDone is cleared first. The window that had the focus
// gets it back.
bool ShowDialog(const QString &text, std::uint8_t kind, bool stayOnTop,
                const QString &title = QString()) {
  const tFocusReturn focusReturn;
  std::unique_ptr<TfrmVornMsg> dialog = BuildMessageDialog(text, kind, stayOnTop, title);
  // Where the compositor places windows, it puts the dialog over the window it comes from.
  QWidget *owner = QApplication::activeModalWidget();
  SetTransientOwner(dialog.get(), owner ? owner : QApplication::activeWindow());
  const auto layoutReset = qScopeGuard([] { layoutDone = false; });
  OpenDialogs().emplace_back(dialog.get(), text);
  const auto closed = qScopeGuard([] { OpenDialogs().pop_back(); });
  dialog->exec();
  return dialog->Answer();
}

} // namespace

bool ShowMessageCentred(const QString &text, std::uint8_t kind, bool stayOnTop) {
  lastOwnerFrame.height = 0;
  return ShowDialog(text, kind, stayOnTop);
}

bool ShowMessageOver(const tOwnerFrame &ownerFrame, const QString &text, std::uint8_t kind,
                     bool stayOnTop, const QString &title) {
  lastOwnerFrame = ownerFrame;
  return ShowDialog(text, kind, stayOnTop, title);
}

bool ConfirmExit() {
  return ShowMessageCentred(Text(txtConfirmExit), mkConfirmExit, false);
}

void CloseMessage(const QString &text) {
  for (auto open = OpenDialogs().rbegin(); open != OpenDialogs().rend(); ++open) {
    if (open->second != text) continue;
    open->first->reject();
    return;
  }
}
