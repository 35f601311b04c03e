// What an answer says to a download that fetches parts: whether the first answer allows
// parts at all, and whether the answer to a request for a part gives exactly that part of
// the version begun.
#pragma once

#include "platform/AnswerHeaders.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// Parts may be asked for only where the server can give them and something vouches that
// they are of this version: a length, ranges not refused ("Accept-Ranges: none"), a
// validator, no encoding.
bool OffersParts(const tAnswerHeaders &answer, std::optional<std::uint64_t> length);

// A request for bytes first to last (inclusive) of a file of total bytes of the version
// that validator names.
struct tPartAsked {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  QByteArray validator;
};

enum class tPartAnswer {
  Taken,     // a 206 of exactly that part of that version
  StartOver, // the whole body of another version, or the only connection left got it whole
  Refused,   // the server takes no more connections (503, 429)
  Uncertain, // anything else: the connection closes, and no more are opened
};

// alone: no other connection of the download is left.
tPartAnswer JudgePartAnswer(long status, const tAnswerHeaders &answer, const tPartAsked &asked,
                            bool alone);
