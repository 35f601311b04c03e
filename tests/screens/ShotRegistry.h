// The screenshot tool's list of shots. Each source file of the tool registers
// its shots at start-up:
//
//   static tShotRegistrar gaugeShot("gauge", [] {
//     auto gauge = std::make_unique<TGauge>();
//     ...
//     return std::unique_ptr<QWidget>(std::move(gauge));
//   });
//
// The tool builds every shot in turn, shows the widget (if the builder has not
// shown it), lets the events run for settleMs, grabs the widget into
// "<name>.png" and destroys it. Modal windows are built and shown without exec.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

using tShotBuilder = std::function<std::unique_ptr<QWidget>()>;

struct tShot {
  QString name;
  tShotBuilder build;
  int settleMs = 300;
};

// Every registered shot, in registration order.
std::vector<tShot> &Shots();
void RegisterShot(const QString &name, tShotBuilder build, int settleMs = 300);

struct tShotRegistrar {
  tShotRegistrar(const QString &name, tShotBuilder build, int settleMs = 300) {
    RegisterShot(name, std::move(build), settleMs);
  }
};
