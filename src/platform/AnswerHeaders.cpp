#include "platform/AnswerHeaders.h"

#include <algorithm>
#include <cctype>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The reason phrase of a status line.
QString ReasonOf(std::string_view statusLine) {
  const std::size_t code = statusLine.find(' ');
  if (code == std::string_view::npos) return {};
  const std::size_t reason = statusLine.find(' ', code + 1);
  if (reason == std::string_view::npos) return {};
  const std::string_view text = Trimmed(statusLine.substr(reason + 1));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::optional<std::uint64_t> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<tContentRange> ParseContentRange(std::string_view text) {
  text = Trimmed(text);
  if (text.size() < 6 || !EqualsNoCase(text.substr(0, 6), "bytes ")) return std::nullopt;
  text = Trimmed(text.substr(6));
  const std::size_t dash = text.find('-');
  const std::size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return std::nullopt;
  const auto first = ParseLength(Trimmed(text.substr(0, dash)));
  const auto last = ParseLength(Trimmed(text.substr(dash + 1, slash - dash - 1)));
  const std::string_view totalText = Trimmed(text.substr(slash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  tContentRange range{*first, *last, std::nullopt};
  if (totalText != "*") {
    range.total = ParseLength(totalText);
    if (!range.total || *range.total <= *last) return std::nullopt;
  }
  return range;
}

tAnswerHeaders::tLine tAnswerHeaders::Take(std::string_view line) {
  line = Trimmed(line);
  if (line.substr(0, 5) == "HTTP/") {
    Clear();
    reason_ = ReasonOf(line);
    return tLine::Status;
  }
  if (line.empty()) return tLine::End;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return tLine::Field;
  const std::string_view name = Trimmed(line.substr(0, colon));
  const std::string_view value = Trimmed(line.substr(colon + 1));
  if (EqualsNoCase(name, "location")) {
    location_ = !value.empty();
  } else if (EqualsNoCase(name, "content-length")) {
    length_ = ParseLength(value);
  } else if (EqualsNoCase(name, "transfer-encoding")) {
    chunked_ = Bytes(value).toLower().contains("chunked");
  } else if (EqualsNoCase(name, "content-range")) {
    range_ = ParseContentRange(value);
  } else if (EqualsNoCase(name, "etag")) {
    etag_ = Bytes(value);
  } else if (EqualsNoCase(name, "last-modified")) {
    lastModified_ = Bytes(value);
  } else if (EqualsNoCase(name, "accept-ranges")) {
    acceptRanges_ = EqualsNoCase(value, "bytes");
  } else if (EqualsNoCase(name, "content-encoding")) {
    encoded_ = !value.empty() && !EqualsNoCase(value, "identity");
  }
  return tLine::Field;
}

QByteArray tAnswerHeaders::Validator() const {
  // A strong entity tag is quoted; "W/" marks a weak one.
  if (etag_.size() >= 2 && etag_.startsWith('"') && etag_.endsWith('"')) return etag_;
  return lastModified_;
}
