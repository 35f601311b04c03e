// The options every request of the program sets on its libcurl easy handle: the address,
// the agent, no caches, redirects, TLS verified, the bounds, the callbacks; and, for a
// request that continues a body, the range it asks for.
#pragma once

#include "platform/CurlHandles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

// The user agent of every request the program makes.
inline constexpr const char *kUserAgent = "DizeROR:/1.0";
// Redirects followed at most (http and https only), by the request itself.
inline constexpr long kMaxRedirects = 20;

// The bytes of a body from byte from on (up to byte last, inclusive, when set), as long as
// the resource is still the version that validator (a strong ETag or a Last-Modified date)
// names.
struct tRangeRequest {
  std::uint64_t from = 0;
  QByteArray validator;
  std::optional<std::uint64_t> last;
};

struct tEasySetup {
  QString url;
  std::chrono::milliseconds connectLimit{};
  QString caFile; // empty: the system's trusted authorities
  std::optional<tRangeRequest> range;
  // Cookies to send, as libcurl's cookie lines (those an earlier request of the same
  // download was given).
  QList<QByteArray> cookies;
  // The callbacks, all called with self.
  curl_write_callback header = nullptr;
  curl_write_callback write = nullptr;
  curl_prereq_callback prereq = nullptr;
  void *self = nullptr;
  char *errorBuffer = nullptr; // CURL_ERROR_SIZE bytes
};

// Sets setup on easy; headers holds the request's extra header lines and must live as long
// as the transfer. False when libcurl refuses an option.
bool SetUpEasy(CURL *easy, tCurlHeaderList &headers, const tEasySetup &setup);

// The address as libcurl accepts it: bytes that may not stand raw in a URL (blanks,
// controls, non-ASCII) are percent-encoded; everything else stays as typed.
QByteArray UrlBytes(const QString &url);
