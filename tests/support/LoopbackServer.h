// An HTTP/1.1 server on 127.0.0.1 inside the test process, on a free port, with its own
// threads. Each path gets an answer, and answers can misbehave on purpose: bodies cut short,
// chunked bodies cut off, stalls, slow drips, endless bodies, huge declared lengths, and a
// gate that holds a body mid-way until the test opens it. Every connection is closed after
// one answer ("Connection: close"). The destructor stops the server even while clients hang.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

struct tServerAnswer {
  enum class tFraming {
    Length,  // Content-Length: declaredLength, or the body's size when that is unset
    Close,   // no Content-Length: the body ends when the server closes the connection
    Chunked, // Transfer-Encoding: chunked, in pieces of chunkSize bytes
  };

  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers; // extra headers (Location, ...)
  QByteArray body;
  tFraming framing = tFraming::Length;
  std::optional<std::uint64_t> declaredLength; // Content-Length other than the body's size
  std::size_t chunkSize = 4096;
  bool cutChunked = false;   // chunked: close after the body without the last (zero) chunk
  bool endless = false;      // after body, send Pattern bytes until the client goes away
  std::size_t dripBytes = 0; // when not 0: send the body in pieces of this many bytes ...
  std::chrono::milliseconds dripPause{0}; // ... with this pause before each piece
  std::optional<std::uint64_t> holdAt;    // wait at this body offset while the gate is closed
  QByteArray requiredCookie; // when set: 403 unless the request's Cookie header holds it
  std::chrono::milliseconds headerDelay{0}; // a pause before the answer's first byte
  // When set: a send that makes no progress this long drops the connection (as a web
  // server's send time-out does).
  std::chrono::milliseconds sendTimeout{0};
  // Honours "Range: bytes=N-" and "bytes=N-M" with a 206, its Content-Range and
  // "Accept-Ranges: bytes" (416 past the end), unless
  // If-Range names another version than the ETag or Last-Modified among headers: then the
  // whole body, 200. A hold point at or before N does not hold the rest.
  bool ranges = false;
  // When set: the first resets answers of this path reset the connection (RST) at this
  // offset of the whole body; later ones send it whole.
  std::optional<std::uint64_t> resetAt;
  int resets = 1;
  // With ranges, a server's ways with requests for a closed range ("bytes=N-M", as a
  // download's further connections ask): answered with the whole body (200); with another
  // ETag in the 206 (or the 200), or another Content-Range; with the 206 reset after this
  // many body bytes while another answer to the path is being sent; after a pause. A 200 to such a request sends closedRangeBody when set
  // (a file replaced since the first request).
  bool closedRangesIgnored = false;
  QByteArray closedRangeBody;
  QByteArray closedRangeEtag;
  QByteArray closedContentRange;
  std::optional<std::uint64_t> closedRangeResetAfter;
  std::chrono::milliseconds closedRangeDelay{0};
  // When set: more answers than this to the path at once get connectionsStatus instead.
  int connectionLimit = 0;
  int connectionsStatus = 503;

  // Ready-made answers.
  static tServerAnswer Ok(const QByteArray &body);                 // 200 with Content-Length
  static tServerAnswer Status(int status, const QByteArray &body); // any status, with length
  static tServerAnswer WithoutLength(const QByteArray &body);      // 200, ends by closing
  static tServerAnswer Chunked(const QByteArray &body, std::size_t chunkSize = 4096);
  static tServerAnswer ChunkedCutOff(const QByteArray &body); // last chunk never comes
  static tServerAnswer Redirect(int status, const QByteArray &location);
  static tServerAnswer CutShort(const QByteArray &body, std::uint64_t declared); // declared > size
  static tServerAnswer Stall(std::uint64_t declared = 1000); // headers, then silence at 0
  static tServerAnswer Drip(const QByteArray &body, std::size_t bytes,
                            std::chrono::milliseconds pause);
  static tServerAnswer Endless();                                  // 200, no length, never ends
  static tServerAnswer Huge(std::uint64_t declared, bool endless); // huge Content-Length
  static tServerAnswer Gated(const QByteArray &body, std::uint64_t holdAt); // held mid-way
  // 200 with an ETag, honouring ranges, reset once at resetAt.
  static tServerAnswer Resumable(const QByteArray &body, const QByteArray &etag,
                                 std::optional<std::uint64_t> resetAt = std::nullopt);
};

// One request as the server received it.
struct tRecordedRequest {
  QByteArray method;
  QByteArray path;                      // the request target, e.g. "/a?b"
  QMap<QByteArray, QByteArray> headers; // names in lower case
  QByteArray Header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// The certificate of an HTTPS server: self-signed, for the names given, valid between two
// moments (0: an hour ago, a week ahead); and the newest TLS version the server speaks
// (TLS1_1_VERSION for a server too old to use; 0: any).
struct tTestCertificate {
  QByteArray names = "IP:127.0.0.1,DNS:localhost"; // its subject alternative names
  std::int64_t validFrom = 0;  // seconds since the epoch
  std::int64_t validUntil = 0;
  int newestVersion = 0;
};

class LoopbackServer {
public:
  // Plain HTTP, or HTTPS with a fresh self-signed certificate for 127.0.0.1 and localhost.
  explicit LoopbackServer(bool tls = false);
  // HTTPS with a fresh certificate as described.
  explicit LoopbackServer(const tTestCertificate &certificate);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer &) = delete;
  LoopbackServer &operator=(const LoopbackServer &) = delete;

  // Registers (or replaces) the answer for a path ("/file.zip"; the query is ignored when
  // matching). Unknown paths get 404 "not found".
  void Answer(const QByteArray &path, const tServerAnswer &answer);

  std::uint16_t Port() const;
  // "http://127.0.0.1:<port><path>" ("https://" with TLS).
  QString Url(const QByteArray &path) const;
  // PEM file of the server's certificate (its own CA) for tHttpRequest::SetCaFile; empty
  // without TLS.
  QString CaFile() const;

  // Requests received so far, in order of arrival (a redirect chain gives several).
  QList<tRecordedRequest> Requests() const;
  std::optional<tRecordedRequest> LastRequest(const QByteArray &path) const;
  void ClearRequests();

  // The gate starts closed. Answers with holdAt wait there while it is closed.
  void OpenGate();
  void CloseGate();
  // Waits until an answer is held at the gate; false after the time-out.
  bool WaitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // A URL on 127.0.0.1 whose port refuses connections.
  static QString RefusedUrl(const QByteArray &path = "/");
  // Deterministic body bytes: byte i is (i * 7 + i / 251) mod 256, offset from start.
  static QByteArray Pattern(std::size_t size, std::uint64_t start = 0);

private:
  explicit LoopbackServer(const std::optional<tTestCertificate> &certificate);

  struct tImpl;
  std::unique_ptr<tImpl> impl_;
};
