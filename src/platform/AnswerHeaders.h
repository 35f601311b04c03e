// The headers of one HTTP answer, read line by line as libcurl hands them over: what the
// request needs to know of the answer (its reason phrase, whether it redirects, its body's
// length and framing) and what a later request needs to continue its body (the validators
// ETag and Last-Modified, and the Content-Range of a partial answer).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// The Content-Range of a 206 answer: bytes first to last (inclusive) of total, when known.
struct tContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
  bool operator==(const tContentRange &) const = default;
};

class tAnswerHeaders {
public:
  enum class tLine {
    Status, // the status line of a new answer: what was read before is forgotten
    Field,  // a header field, or a line that is none
    End,    // the blank line that ends the headers
  };
  // Reads one line (with or without its line end).
  tLine Take(std::string_view line);
  void Clear() { *this = tAnswerHeaders{}; }

  // The reason phrase of the status line: "Not Found" of "HTTP/1.1 404 Not Found".
  const QString &Reason() const { return reason_; }
  bool HasLocation() const { return location_; }
  bool Chunked() const { return chunked_; }
  // Content-Length, when it is a valid number.
  std::optional<std::uint64_t> Length() const { return length_; }
  std::optional<tContentRange> ContentRange() const { return range_; }
  // What an If-Range header may carry to ask for the rest of this very version: a strong
  // ETag, else the Last-Modified date; empty when the answer has neither (a weak ETag
  // cannot vouch for the bytes).
  QByteArray Validator() const;
  // What Accept-Ranges says: "bytes" (true), "none" or another unit (false), or nothing.
  std::optional<bool> AcceptsRanges() const { return acceptRanges_; }
  // The body is encoded (Content-Encoding other than "identity"): its bytes are not the
  // resource's, so no part of it can be asked for by offset.
  bool Encoded() const { return encoded_; }

private:
  QString reason_;
  bool location_ = false;
  bool chunked_ = false;
  std::optional<std::uint64_t> length_;
  std::optional<tContentRange> range_;
  QByteArray etag_;
  QByteArray lastModified_;
  std::optional<bool> acceptRanges_;
  bool encoded_ = false;
};

// A Content-Length value: decimal digits only, no overflow.
std::optional<std::uint64_t> ParseLength(std::string_view text);
// A Content-Range value of a partial answer: "bytes 100-199/1000" or "bytes 100-199/*".
std::optional<tContentRange> ParseContentRange(std::string_view text);
