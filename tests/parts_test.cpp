// The part scheduler and the growth rule on their own: which ranges remain and who fetches
// them, and when another connection is opened.
#include "transfer/ConnectionGrowth.h"
#include "transfer/PartAnswer.h"
#include "transfer/PartScheduler.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
constexpr std::uint64_t KiB = 1024;

// Feeds size bytes of owner's stream; returns the bytes new to the file.
std::uint64_t Feed(tPartScheduler &parts, int owner, std::size_t size) {
  std::uint64_t added = 0;
  EXPECT_EQ(parts.Take(owner, size, added), size);
  return added;
}

TEST(PartScheduler, SplitsTheLargestRestAndStealsTheTail) {
  tPartScheduler parts;
  parts.Reset(1000 * KiB, 0);
  EXPECT_EQ(Feed(parts, 0, 200 * KiB), 200 * KiB);

  // A new connection takes the upper half of what is left; the first one's part ends there.
  const auto second = parts.Assign(1, 100 * KiB);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->begin, 600 * KiB);
  EXPECT_EQ(second->end, 1000 * KiB);
  EXPECT_EQ(parts.EndOf(0), 600 * KiB);

  // The first one's stream runs into the second's part: it takes only its own bytes, and
  // may not go on into a part that somebody fetches.
  std::uint64_t added = 0;
  EXPECT_EQ(parts.Take(0, 500 * KiB, added), 400 * KiB);
  EXPECT_FALSE(parts.Extend(0, 1000 * KiB));

  // Done, it takes half of the largest part still left; nothing below twice the minimum.
  const auto third = parts.Assign(0, 100 * KiB);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->begin, 800 * KiB);
  EXPECT_EQ(parts.EndOf(1), 800 * KiB);
  EXPECT_FALSE(parts.Assign(2, 200 * KiB));
  EXPECT_EQ(parts.Done(), 600 * KiB);
  EXPECT_EQ(parts.ContiguousDone(), 600 * KiB);

  Feed(parts, 1, 200 * KiB);
  Feed(parts, 0, 200 * KiB);
  EXPECT_TRUE(parts.Complete());
  EXPECT_EQ(parts.ContiguousDone(), 1000 * KiB);
}

// A part whose connection closed waits for the next free connection, which goes on from
// where it stopped; a stream that reaches a part nobody fetched a byte of goes on into it,
// but never writes again what another connection fetched.
TEST(PartScheduler, APartLeftBehindIsTakenOrRunInto) {
  for (const std::size_t fetched : {std::size_t(0), std::size_t(50 * KiB)}) {
    SCOPED_TRACE(fetched);
    tPartScheduler parts;
    parts.Reset(800 * KiB, 0);
    ASSERT_TRUE(parts.Assign(1, 100 * KiB)); // [400, 800)
    if (fetched) Feed(parts, 1, fetched);
    parts.Release(1);
    EXPECT_TRUE(parts.HasUnowned());
    EXPECT_EQ(parts.ContiguousDone(), 0u);

    tPartScheduler taken = parts;
    const auto part = taken.Assign(2, 100 * KiB);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->next, 400 * KiB + fetched);

    EXPECT_EQ(Feed(parts, 0, 400 * KiB), 400 * KiB);
    EXPECT_FALSE(parts.Extend(0, 600 * KiB)); // a stream that asked for less
    EXPECT_EQ(parts.Extend(0, 800 * KiB), fetched == 0);
    if (fetched == 0) {
      EXPECT_EQ(Feed(parts, 0, 400 * KiB), 400 * KiB);
      EXPECT_TRUE(parts.Complete());
    }
  }
}

// The growth rule against servers of four kinds: one that caps each connection (every step
// pays, up to eight), the same sending a second's worth at once on each new connection (as
// nginx's limit_rate does: the first looks see a short rest, the average soon a long one),
// the burst on loopback (at once) or a moment after a connection first delivers,
// one whose link is full (the second step does not pay), and one that refuses a third
// connection.
TEST(ConnectionGrowth, AddsWhileTheRateGrows) {
  const auto start = tConnectionGrowth::tClock::time_point{};
  struct tServer {
    const char *name;
    double perConnection; // bytes a second
    double burst;         // bytes at once when a connection starts
    int burstTicks;       // ticks after its start that the burst comes (1: with its first byte)
    double link;          // bytes a second at most
    int refusedAbove;
    double length;
    int expected;
  } servers[] = {
      {"capped per connection", 4e6, 0, 1, 1e12, 99, 1e12, 8},
      {"a second's worth at once", 4e6, 4e6, 1, 1e12, 99, 64e6, 8},
      {"a second's worth a moment later", 4e6, 4e6, 2, 1e12, 99, 64e6, 8},
      {"a full link", 4e6, 0, 1, 5e6, 99, 1e12, 4},
      {"two connections allowed", 4e6, 0, 1, 1e12, 2, 1e12, 2},
  };
  for (const tServer &server : servers) {
    SCOPED_TRACE(server.name);
    tConnectionGrowth growth(tConnectionGrowth::tSettings{100ms, 50ms});
    growth.Start(start, 0);
    int connections = 1;
    double done = server.burst;
    double soon = 0, later = 0; // the bursts of new connections, on their way
    auto now = start;
    for (int tick = 0; tick < 200 && done < server.length; ++tick) {
      now += 50ms;
      done += std::min(server.link, connections * server.perConnection) / 20 + soon;
      soon = later;
      later = 0;
      int add = growth.Tick(now, std::uint64_t(done), connections,
                            std::uint64_t(server.length - done));
      if (connections + add > server.refusedAbove) {
        add = server.refusedAbove - connections;
        growth.Refused(server.refusedAbove);
      }
      connections += add;
      (server.burstTicks == 1 ? soon : later) += add * server.burst;
    }
    EXPECT_EQ(connections, server.expected);
    EXPECT_TRUE(growth.Halted());
  }
}

// Nothing is added for a rest that comes soon anyway, nor while nothing comes.
TEST(ConnectionGrowth, NoConnectionForASmallRestOrASilentServer) {
  const auto start = tConnectionGrowth::tClock::time_point{};
  tConnectionGrowth growth(tConnectionGrowth::tSettings{100ms});
  growth.Start(start, 0);
  EXPECT_EQ(growth.Tick(start + 100ms, 0, 1, 1000000), 0); // the window starts
  EXPECT_EQ(growth.Tick(start + 200ms, 0, 1, 1000000), 0); // silence: nothing to judge
  EXPECT_FALSE(growth.Halted());
  // 333 kB/s with 300 kB left: done within the seconds that another connection would cost,
  // look after look.
  for (int look = 0; look < 4; ++look)
    EXPECT_EQ(growth.Tick(start + 300ms + look * 100ms, 100000 + look * 33333, 1,
                          300000 - look * 33333),
              0);
}

} // namespace

namespace {

tAnswerHeaders Answer(std::initializer_list<const char *> lines) {
  tAnswerHeaders answer;
  answer.Take("HTTP/1.1 200 OK");
  for (const char *line : lines) answer.Take(line);
  answer.Take("");
  return answer;
}

// The answer to a request for bytes 100-199 of 1000 of version "v1", by what it carries.
TEST(PartAnswer, OnlyThatPartOfThatVersionIsTaken) {
  const tPartAsked asked{100, 199, 1000, "\"v1\""};
  const struct {
    const char *name;
    long status;
    tAnswerHeaders answer;
    bool alone;
    tPartAnswer expected;
  } cases[] = {
      {"the part", 206, Answer({"Content-Range: bytes 100-199/1000", "ETag: \"v1\""}), false,
       tPartAnswer::Taken},
      {"the part, no tag", 206, Answer({"Content-Range: bytes 100-199/1000"}), false,
       tPartAnswer::Taken},
      {"another range", 206, Answer({"Content-Range: bytes 0-99/1000"}), false,
       tPartAnswer::Uncertain},
      {"another total", 206, Answer({"Content-Range: bytes 100-199/2000"}), false,
       tPartAnswer::Uncertain},
      {"another tag", 206, Answer({"Content-Range: bytes 100-199/1000", "ETag: \"v2\""}), false,
       tPartAnswer::Uncertain},
      {"the whole, same version", 200, Answer({"ETag: \"v1\""}), false, tPartAnswer::Uncertain},
      {"the whole, same version, alone", 200, Answer({"ETag: \"v1\""}), true,
       tPartAnswer::StartOver},
      {"the whole of another version", 200, Answer({"ETag: \"v2\""}), false,
       tPartAnswer::StartOver},
      {"503", 503, Answer({}), false, tPartAnswer::Refused},
      {"429", 429, Answer({}), false, tPartAnswer::Refused},
      {"416", 416, Answer({"Content-Range: bytes */1000"}), false, tPartAnswer::Uncertain},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JudgePartAnswer(c.status, c.answer, asked, c.alone), c.expected);
  }
  EXPECT_TRUE(OffersParts(Answer({"ETag: \"v1\"", "Accept-Ranges: bytes"}), 1000));
  EXPECT_TRUE(OffersParts(Answer({"Last-Modified: Mon, 14 Dec 2026 10:00:00 GMT"}), 1000));
  EXPECT_FALSE(OffersParts(Answer({"ETag: \"v1\"", "Accept-Ranges: none"}), 1000));
  EXPECT_FALSE(OffersParts(Answer({"ETag: \"v1\"", "Content-Encoding: gzip"}), 1000));
  EXPECT_FALSE(OffersParts(Answer({"ETag: W/\"weak\""}), 1000));
  EXPECT_FALSE(OffersParts(Answer({"ETag: \"v1\""}), std::nullopt));
}

} // namespace
