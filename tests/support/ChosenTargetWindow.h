// A main window whose save dialog always picks one target, without showing: for tests that
// run whole downloads through the window. Hooks see the "Load" page show.
#pragma once

#include "mainwindow/FrmURL.h"

#include <QString>
#include <functional>
#include <utility>

class tChosenTargetWindow : public TfrmURL {
public:
  explicit tChosenTargetWindow(QString target) : target_(std::move(target)) {}
  void ShowLoadPage() override {
    TfrmURL::ShowLoadPage();
    if (onLoadPage) onLoadPage();
  }
  std::function<void()> onLoadPage;

protected:
  QString RunSaveDialog(const QString &) override { return target_; }

private:
  QString target_;
};
