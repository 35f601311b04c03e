#include "transfer/PartConnections.h"

#include <algorithm>

using tState = tPartConnection::tState;

tPartConnection &tPartConnections::Add(const tNetworkLimits &limits) {
  open_.push_back(std::make_unique<tPartConnection>(static_cast<int>(open_.size()), limits));
  return *open_.back();
}

void tPartConnections::Close(tPartConnection &c) {
  c.Close();
  closed_.push_back(std::move(open_[static_cast<std::size_t>(c.Number())]));
}

void tPartConnections::CloseAll() {
  for (tPartConnection *c : All())
    c->Close();
}

void tPartConnections::Clear() {
  open_.clear();
  closed_.clear();
}

int tPartConnections::Live() const {
  return static_cast<int>(
      std::count_if(open_.begin(), open_.end(), [](const auto &c) { return c != nullptr; }));
}

int tPartConnections::Delivering() const {
  return static_cast<int>(std::count_if(open_.begin(), open_.end(),
                                        [](const auto &c) { return c && c->Delivering(); }));
}

std::optional<tState> tPartConnections::Leading() const {
  std::optional<tState> leading;
  for (const tPartConnection *c : All()) {
    if (c->State() == tState::Receiving) return tState::Receiving;
    if (c->State() == tState::Connecting || !leading) leading = c->State();
  }
  return leading;
}

std::vector<tPartConnection *> tPartConnections::All() const {
  std::vector<tPartConnection *> all;
  for (const auto &c : open_)
    if (c) all.push_back(c.get());
  return all;
}
