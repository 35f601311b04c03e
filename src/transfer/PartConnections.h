// The connections of one download, by their numbers: a connection that closes leaves an
// empty place, and stays alive until Sweep, since it closes from inside its own handlers.
#pragma once

#include "transfer/PartConnection.h"

#include <memory>
#include <optional>
#include <vector>

class tPartConnections {
public:
  // A new connection with the next number.
  tPartConnection &Add(const tNetworkLimits &limits);
  // Closes the connection; it is freed by the next Sweep or Clear.
  void Close(tPartConnection &c);
  void CloseAll();
  void Sweep() { closed_.clear(); }
  void Clear();

  // Connections not closed, and those among them that bring bytes.
  int Live() const;
  int Delivering() const;
  // The state that leads: receiving while any receives, else connecting while any
  // connects, else waiting; none without a connection.
  std::optional<tPartConnection::tState> Leading() const;
  // The connections not closed.
  std::vector<tPartConnection *> All() const;

private:
  std::vector<std::unique_ptr<tPartConnection>> open_;
  std::vector<std::unique_ptr<tPartConnection>> closed_;
};
