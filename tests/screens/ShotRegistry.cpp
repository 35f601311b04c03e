#include "screens/ShotRegistry.h"

std::vector<tShot> &Shots() {
  static std::vector<tShot> shots;
  return shots;
}

void RegisterShot(const QString &name, tShotBuilder build, int settleMs) {
  Shots().push_back({name, std::move(build), settleMs});
}
