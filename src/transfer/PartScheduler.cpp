#include "transfer/PartScheduler.h"

#include <algorithm>

void tPartScheduler::Reset(std::uint64_t length, int owner) {
  length_ = length;
  done_ = 0;
  parts_.assign(1, tPart{0, length, 0, owner});
}

tPartScheduler::tPart *tPartScheduler::PartOf(int owner) {
  if (owner == kNobody) return nullptr;
  for (tPart &part : parts_)
    if (part.owner == owner) return &part;
  return nullptr;
}

const tPartScheduler::tPart *tPartScheduler::PartOf(int owner) const {
  return const_cast<tPartScheduler *>(this)->PartOf(owner);
}

std::optional<std::uint64_t> tPartScheduler::NextOf(int owner) const {
  const tPart *part = PartOf(owner);
  return part ? std::optional(part->next) : std::nullopt;
}

std::optional<std::uint64_t> tPartScheduler::EndOf(int owner) const {
  const tPart *part = PartOf(owner);
  return part ? std::optional(part->end) : std::nullopt;
}

std::size_t tPartScheduler::Take(int owner, std::size_t size, std::uint64_t &newBytes) {
  tPart *part = PartOf(owner);
  if (!part) return 0;
  const std::uint64_t room = part->end - part->next;
  const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
  part->next += taken;
  done_ += taken;
  newBytes += taken;
  return taken;
}

bool tPartScheduler::Extend(int owner, std::uint64_t streamEnd) {
  const auto at = std::find_if(parts_.begin(), parts_.end(),
                               [owner](const tPart &part) { return part.owner == owner; });
  if (at == parts_.end() || at->next != at->end) return false;
  const auto following = at + 1;
  // Only a part that nobody fetched a byte of: the stream would write again what another
  // connection fetched, where a new request asks for the rest alone.
  if (following == parts_.end() || following->owner != kNobody || following->begin != at->end ||
      following->end > streamEnd || following->Done() != following->begin)
    return false;
  at->end = following->end;
  parts_.erase(following);
  return true;
}

tPartScheduler::tPart *tPartScheduler::Largest(std::uint64_t minPart) {
  tPart *largest = nullptr;
  for (tPart &part : parts_)
    if (part.owner != kNobody && part.Left() >= 2 * std::max<std::uint64_t>(minPart, 1) &&
        (!largest || part.Left() > largest->Left()))
      largest = &part;
  return largest;
}

const tPartScheduler::tPart *tPartScheduler::Largest(std::uint64_t minPart) const {
  return const_cast<tPartScheduler *>(this)->Largest(minPart);
}

std::optional<tPartScheduler::tPart> tPartScheduler::Assign(int owner, std::uint64_t minPart) {
  Release(owner);
  for (tPart &part : parts_)
    if (part.owner == kNobody && part.Left() > 0) {
      part.owner = owner; // from where it stopped: its bytes are not fetched again
      return part;
    }
  tPart *largest = Largest(minPart);
  if (!largest) return std::nullopt;
  const std::uint64_t middle = largest->Done() + largest->Left() / 2;
  const tPart upper{middle, largest->end, middle, owner};
  largest->end = middle;
  const auto position = parts_.begin() + (largest - parts_.data()) + 1;
  return *parts_.insert(position, upper);
}

bool tPartScheduler::WorthAnother(std::uint64_t minPart) const {
  return HasUnowned() || Largest(minPart) != nullptr;
}

void tPartScheduler::Release(int owner) {
  if (tPart *part = PartOf(owner)) part->owner = kNobody;
}

bool tPartScheduler::HasUnowned() const {
  return std::any_of(parts_.begin(), parts_.end(),
                     [](const tPart &part) { return part.owner == kNobody && part.Left() > 0; });
}

std::uint64_t tPartScheduler::ContiguousDone() const {
  std::uint64_t done = 0;
  for (const tPart &part : parts_) {
    if (part.begin != done) break;
    done = part.Done();
    if (done != part.end) break;
  }
  return done;
}
