// Which byte ranges of a download remain, and which connection fetches which. The file of a
// known length is cut into parts; each part is fetched from its start on by at most one
// connection, which owns it. A connection whose part is done takes a part that nobody owns,
// else half of the largest part still left, so that no connection idles while another
// crawls at the tail. Display-free and network-free: the engine tells it what arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class tPartScheduler {
public:
  // Who owns a part: a connection's number, or nobody.
  static constexpr int kNobody = -1;

  struct tPart {
    std::uint64_t begin = 0;
    std::uint64_t end = 0; // exclusive
    // The offset the owner's stream writes next: the bytes before it are in the file.
    std::uint64_t next = 0;
    int owner = kNobody;
    std::uint64_t Left() const { return end - next; }
    std::uint64_t Done() const { return next; }
  };

  // One part, [0, length), owned by connection owner.
  void Reset(std::uint64_t length, int owner);

  // Where connection owner writes next, and the end of its part; none when it owns nothing.
  std::optional<std::uint64_t> NextOf(int owner) const;
  std::optional<std::uint64_t> EndOf(int owner) const;

  // Connection owner's stream delivered size bytes at NextOf(owner). Returns how many of them
  // belong to its part; the rest lies beyond its end, where the stream may only go on after
  // Extend. newBytes is increased by as many.
  std::size_t Take(int owner, std::size_t size, std::uint64_t &newBytes);
  // The owner's part is done and its stream, which asked up to streamEnd (exclusive), goes
  // on into the following part when nobody owns that part, nobody fetched a byte of it, and
  // the stream reaches its end: the two parts become one. False when the stream must end
  // here.
  bool Extend(int owner, std::uint64_t streamEnd);

  // The part the free connection owner should fetch now: one nobody owns, else the upper
  // half of the part with the most left, when both halves keep at least minPart bytes.
  // Returns the part's [next, end) through the result; none when nothing is worth taking.
  std::optional<tPart> Assign(int owner, std::uint64_t minPart);
  // Whether Assign would give a new connection something (without changing anything).
  bool WorthAnother(std::uint64_t minPart) const;
  // The owner lets go of its part (its connection ended); the bytes in it stay.
  void Release(int owner);

  // Whether a part that nobody owns has bytes left: a free connection takes it first.
  bool HasUnowned() const;
  // Bytes in the file that count: the sum over all parts.
  std::uint64_t Done() const { return done_; }
  bool Complete() const { return Done() == length_; }
  // The bytes from offset 0 on with no gap: what a partial file may keep.
  std::uint64_t ContiguousDone() const;

private:
  tPart *PartOf(int owner);
  const tPart *PartOf(int owner) const;
  tPart *Largest(std::uint64_t minPart);
  const tPart *Largest(std::uint64_t minPart) const;

  std::uint64_t length_ = 0;
  std::uint64_t done_ = 0; // the sum over the parts, kept as bytes are taken
  std::vector<tPart> parts_; // in the order of their offsets
};
