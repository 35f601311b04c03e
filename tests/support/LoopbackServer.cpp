#include "support/LoopbackServer.h"

#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// ---- ready-made answers --------------------------------------------------------------------

tServerAnswer tServerAnswer::Ok(const QByteArray &body) {
  // The other builders start from Ok or Status and change only one or two fields.
  return Status(200, body);
}

tServerAnswer tServerAnswer::Status(int status, const QByteArray &body) {
  tServerAnswer a;
  a.status = status;
  a.body = body;
  return a;
}

tServerAnswer tServerAnswer::WithoutLength(const QByteArray &body) {
  tServerAnswer a = Ok(body);
  a.framing = tFraming::Close;
  return a;
}

tServerAnswer tServerAnswer::Chunked(const QByteArray &body, std::size_t chunkSize) {
  tServerAnswer a = Ok(body);
  a.framing = tFraming::Chunked;
  // A chunk size of 0 is raised to 1; otherwise the send loop would cut pieces of zero bytes and
  // never advance.
  a.chunkSize = std::max<std::size_t>(chunkSize, 1);
  return a;
}

tServerAnswer tServerAnswer::ChunkedCutOff(const QByteArray &body) {
  tServerAnswer a = Chunked(body);
  // cutChunked leaves out the closing zero-length chunk, so the body ends without its end marker.
  a.cutChunked = true;
  return a;
}

tServerAnswer tServerAnswer::Redirect(int status, const QByteArray &location) {
  tServerAnswer a = Status(status, "moved");
  a.headers.append({"Location", location});
  return a;
}

tServerAnswer tServerAnswer::CutShort(const QByteArray &body, std::uint64_t declared) {
  tServerAnswer a = Ok(body);
  // Content-Length claims declared, but SendAnswer sends at most body.size() bytes before closing:
  // with a body of 10 bytes and declared 100, the header says 100 and 10 arrive.
  a.declaredLength = declared;
  return a;
}

tServerAnswer tServerAnswer::Stall(std::uint64_t declared) {
  // With holdAt 0 the head goes out, then the sender waits at the gate before the first body byte
  // until OpenGate or the server stops.
  tServerAnswer a = Ok(LoopbackServer::Pattern(declared));
  a.holdAt = 0;
  return a;
}

tServerAnswer tServerAnswer::Drip(const QByteArray &body, std::size_t bytes,
                                  std::chrono::milliseconds pause) {
  tServerAnswer a = Ok(body);
  // Each piece of at most dripBytes is preceded by a pause of dripPause.
  a.dripBytes = std::max<std::size_t>(bytes, 1);
  a.dripPause = pause;
  return a;
}

tServerAnswer tServerAnswer::Endless() {
  // With no length and endless set, SendAnswer has no total and sends pattern bytes until the
  // client leaves or the server stops.
  tServerAnswer a = WithoutLength({});
  a.endless = true;
  return a;
}

tServerAnswer tServerAnswer::Huge(std::uint64_t declared, bool endless) {
  // The body is 64 KiB of pattern; when endless, SendAnswer sends all declared bytes, taking those
  // past the body from the same pattern stream, so the content stays continuous. Otherwise only
  // the 64 KiB go out under the larger Content-Length.
  tServerAnswer a = Ok(LoopbackServer::Pattern(64 * 1024));
  a.declaredLength = declared;
  a.endless = endless;
  return a;
}

tServerAnswer tServerAnswer::Resumable(const QByteArray &body, const QByteArray &etag,
                                       std::optional<std::uint64_t> resetAt) {
  tServerAnswer a = Ok(body);
  // ranges makes ServeRequest pass every request through RangeAnswer; resetAt applies only while
  // the stored answer's resets count lasts.
  a.headers.append({"ETag", etag});
  a.ranges = true;
  a.resetAt = resetAt;
  return a;
}

tServerAnswer tServerAnswer::Gated(const QByteArray &body, std::uint64_t holdAt) {
  tServerAnswer a = Ok(body);
  a.holdAt = holdAt;
  return a;
}

// ---- helpers --------------------------------------------------------------------------------

namespace {

// Statuses not listed get the generic phrase "Status".
const char *ReasonPhrase(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 206:
    return "Partial Content";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 303:
    return "See Other";
  case 307:
    return "Temporary Redirect";
  case 308:
    return "Permanent Redirect";
  case 400:
    return "Bad Request";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 416:
    return "Range Not Satisfiable";
  case 500:
    return "Internal Server Error";
  case 503:
    return "Service Unavailable";
  default:
    return "Status";
  }
}

// Setup failures throw, so a broken server ends the test that made it instead of hanging it.
void Check(bool ok, const char *what) {
  if (!ok) throw std::runtime_error(std::string("LoopbackServer: ") + what);
}

// A self-signed certificate, written with its key as PEM files.
void MakeCertificate(const QString &certPath, const QString &keyPath,
                     const tTestCertificate &wanted) {
  // An EC key on curve P-256.
  EVP_PKEY *key = EVP_EC_gen("P-256");
  Check(key != nullptr, "key generation");
  X509 *cert = X509_new();
  X509_set_version(cert, 2);
  // The serial is the current time in seconds.
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
  // A non-zero validFrom is taken as seconds since the epoch; zero means one hour before now.
  if (wanted.validFrom != 0)
    ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(wanted.validFrom));
  else
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  // Zero means one week after now.
  if (wanted.validUntil != 0)
    ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(wanted.validUntil));
  else
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME *name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject: the certificate signs itself.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Issuer and subject are both this certificate, so the subject key identifier "hash" comes from
  // its own key.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // CA:TRUE with keyCertSign lets the certificate file returned by CaFile serve as its own trust
  // anchor; the alternative names come from wanted.names in OpenSSL's configuration syntax.
  const std::pair<int, const char *> extensions[] = {
      {NID_basic_constraints, "critical,CA:TRUE"},
      {NID_key_usage, "critical,digitalSignature,keyCertSign"},
      {NID_subject_key_identifier, "hash"},
      {NID_subject_alt_name, wanted.names.constData()},
  };
  for (const auto &[nid, value] : extensions) {
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  Check(X509_sign(cert, key, EVP_sha256()) > 0, "certificate signature");

  // The certificate file is the one CaFile returns; the key file is only read back by the TLS
  // context.
  FILE *f = std::fopen(certPath.toLocal8Bit().constData(), "w");
  Check(f != nullptr, "certificate file");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(keyPath.toLocal8Bit().constData(), "w");
  Check(f != nullptr, "key file");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

// The request target up to its query.
QByteArray WithoutQuery(const QByteArray &target) {
  // "/file?x=1" becomes "/file"; a target without '?' is returned whole.
  const qsizetype question = target.indexOf('?');
  return question < 0 ? target : target.left(question);
}

// Byte i of the pattern stream.
char PatternByte(std::uint64_t i) {
  // Byte 300 is (2100 + 1) & 0xFF = 53. Bytes i and i + 256 always differ by 1 or 2, so the stream
  // never repeats with period 256.
  return static_cast<char>((i * 7 + i / 251) & 0xFF);
}

} // namespace

// ---- the server -----------------------------------------------------------------------------

struct LoopbackServer::tImpl {
  bool tls = false;
  SSL_CTX *sslContext = nullptr;
  QTemporaryDir folder;
  QString caFile;
  int listenFd = -1;
  std::uint16_t port = 0;

  // The mutex guards every field below it; changed is notified when stopping, gateOpen or held
  // change.
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  bool gateOpen = false;
  // The number of senders waiting at the gate, which WaitUntilHeld watches.
  int held = 0;
  QMap<QByteArray, tServerAnswer> answers;
  // Counts answers in flight per path; ServeRequest uses it as the number of concurrent
  // connections.
  QMap<QByteArray, int> serving; // answers being sent, by path
  QList<tRecordedRequest> requests;
  // Open connection sockets, kept so that the destructor can shut them down and wake their
  // threads.
  std::set<int> openFds;
  // One thread per accepted connection; they are joined only in the destructor.
  std::vector<std::thread> connections;
  std::thread acceptor;

  // One client connection, plain or TLS.
  struct tConnection {
    int fd = -1;
    SSL *ssl = nullptr;
    bool reset = false; // end with a reset, not an orderly close

    // Loops until every byte is out; TLS writes are capped at 1 MiB because SSL_write takes an
    // int. Any error or zero-byte write returns false and ends the answer.
    bool Send(const char *data, std::size_t size) {
      while (size > 0) {
        long n;
        if (ssl) {
          n = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
        } else {
          n = ::send(fd, data, size, MSG_NOSIGNAL);
        }
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
      }
      return true;
    }
    bool Send(const QByteArray &data) { return Send(data.constData(), data.size()); }
    // Returns 0 or less on close or error, which ServeRequest treats as the end of the request.
    long Receive(char *buffer, std::size_t size) {
      if (ssl) return SSL_read(ssl, buffer, static_cast<int>(size));
      return ::recv(fd, buffer, size, 0);
    }
  };

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Sleeps unless the server stops first; false when it stops.
  bool Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex);
    // wait_for with a predicate returns true when stopping became true, so the negation is true
    // only when the whole pause passed.
    return !changed.wait_for(lock, pause, [this] { return stopping; });
  }

  // Waits while the gate is closed; false when the server stops.
  bool PassGate() {
    std::unique_lock lock(mutex);
    // Counting and notifying before the wait lets WaitUntilHeld see that a sender has reached the
    // gate.
    ++held;
    changed.notify_all();
    // Returns when the gate opens or the server stops; a later CloseGate does not hold back
    // senders that already passed.
    changed.wait(lock, [this] { return stopping || gateOpen; });
    --held;
    return !stopping;
  }

  void AcceptLoop() {
    while (true) {
      pollfd p{listenFd, POLLIN, 0};
      // The 50 ms poll makes the loop check Stopping regularly even when no connection arrives.
      int ready = ::poll(&p, 1, 50);
      if (Stopping()) return;
      if (ready <= 0) continue;
      int fd = ::accept(listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      // Registering under the lock means either the destructor sees the fd in openFds or this loop
      // sees stopping, so no connection thread starts after the destructor has begun joining.
      std::lock_guard lock(mutex);
      if (stopping) {
        ::close(fd);
        return;
      }
      openFds.insert(fd);
      connections.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    tConnection c{fd, nullptr};
    if (tls) {
      c.ssl = SSL_new(sslContext);
      SSL_set_fd(c.ssl, fd);
      // A failed handshake serves nothing; the socket is just closed below.
      if (SSL_accept(c.ssl) == 1) ServeRequest(c);
    } else {
      ServeRequest(c);
    }
    if (c.reset) {
      // Linger on with a zero time-out makes close() abort the connection.
      const linger abort{1, 0}; // close() sends RST
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (c.ssl) {
      SSL_shutdown(c.ssl);
    } else {
      // Let the client read everything before the close: drain until it hangs up.
      ::shutdown(fd, SHUT_WR);
      char sink[4096];
      pollfd p{fd, POLLIN, 0};
      // Draining stops when the client hangs up, when nothing arrives for a second, or on an
      // error.
      while (::poll(&p, 1, 1000) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {
      }
    }
    // Erasing and closing under the lock keeps the destructor's shutdown loop from reaching an fd
    // number that was closed and reused.
    std::lock_guard lock(mutex);
    if (c.ssl) SSL_free(c.ssl);
    openFds.erase(fd);
    ::close(fd);
  }

  void ServeRequest(tConnection &c) {
    QByteArray head;
    char buffer[4096];
    // Only the head is read; any request body is ignored.
    while (!head.contains("\r\n\r\n")) {
      long n = c.Receive(buffer, sizeof buffer);
      // Gives up without answering when the client closes, errors, or sends more than 64 KiB
      // without ending its head.
      if (n <= 0 || head.size() > 65536) return;
      head.append(buffer, n);
      // A TLS handshake on a plain port (0x16 starts its first record) gets what a web
      // server answers to it: a plain 400.
      if (!c.ssl && head.startsWith('\x16')) {
        SendAnswer(c, tServerAnswer::Status(400, "plain HTTP here"));
        return;
      }
    }
    // Bytes after the blank line are dropped.
    head.truncate(head.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    // "GET /x HTTP/1.1" gives method "GET" and path "/x"; missing parts become empty.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    tRecordedRequest request;
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      // Header names are stored lower-cased, and lines without a colon, or with one at the start,
      // are skipped.
      if (colon > 0)
        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                               lines[i].mid(colon + 1).trimmed());
    }
    // Answers are looked up without the query, so "/f?x=1" gets the answer for "/f".
    const QByteArray path = WithoutQuery(request.path);
    tServerAnswer answer;
    {
      std::lock_guard lock(mutex);
      requests.append(request);
      // Paths with no registered answer get 404 "not found".
      answer = answers.value(path, tServerAnswer::Status(404, "not found"));
      // Only the first answers that reach the reset point break off.
      if (answer.resetAt) {
        // resets counts how many more answers keep their reset point; with resets 1, the first
        // request keeps resetAt and sets the stored count to 0, and the second drops it.
        if (answer.resets > 0)
          --answers[path].resets;
        else
          answer.resetAt.reset();
      }
    }
    // RangeAnswer works on this request's copy, outside the lock.
    if (answer.ranges) answer = RangeAnswer(answer, request);
    int busy = 0;
    {
      std::lock_guard lock(mutex);
      // busy includes this answer, so the first connection sees 1.
      busy = ++serving[path];
    }
    // A closed range asked for while another answer to the path is being sent: a further
    // connection of one client.
    if (answer.closedRangeResetAfter && answer.status == 206 && busy > 1 &&
        !request.Header("Range").endsWith('-'))
      answer.resetAt = answer.closedRangeResetAfter;
    // With a limit of 2, the third concurrent connection to the path gets connectionsStatus
    // instead.
    if (answer.connectionLimit > 0 && busy > answer.connectionLimit)
      answer = tServerAnswer::Status(answer.connectionsStatus, "too many connections");
    if (!answer.requiredCookie.isEmpty()) {
      bool sent = false;
      // Each part of the Cookie header is trimmed and compared whole: "a=1; b=2" satisfies a
      // required "b=2".
      for (const QByteArray &cookie : request.Header("Cookie").split(';'))
        sent = sent || cookie.trimmed() == answer.requiredCookie;
      if (!sent) answer = tServerAnswer::Status(403, "forbidden");
    }
    SendAnswer(c, answer);
    std::lock_guard lock(mutex);
    // Decremented only after the whole answer is sent, so busy reflects overlapping sends.
    --serving[path];
  }

  // The part of a that a range request asks for, or a itself.
  static tServerAnswer RangeAnswer(tServerAnswer a, const tRecordedRequest &request) {
    // Accept-Ranges goes out even when the request has no Range header.
    a.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    const QByteArray range = request.Header("Range");
    const qsizetype dash = range.indexOf('-');
    // No range, a malformed one or several ranges get the full answer with its original status.
    if (!range.startsWith("bytes=") || dash < 0 || range.contains(',')) return a;
    // "bytes=10-19" is closed; "bytes=10-" is open.
    const bool closed = dash + 1 < range.size();
    // Replaces the value of any ETag header, matched in any letter case, when an alternative tag
    // is set.
    const auto otherEtag = [&a] {
      if (!a.closedRangeEtag.isEmpty())
        for (auto &[name, value] : a.headers)
          if (name.toLower() == "etag") value = a.closedRangeEtag;
    };
    // Closed ranges can be ignored: the full answer goes out, possibly with another tag and
    // another body.
    if (closed && a.closedRangesIgnored) {
      otherEtag();
      if (!a.closedRangeBody.isEmpty()) a.body = a.closedRangeBody;
      return a;
    }
    const QByteArray ifRange = request.Header("If-Range");
    // If-Range must equal an ETag or Last-Modified value exactly; otherwise the full answer is
    // sent.
    if (!ifRange.isEmpty()) {
      bool same = false;
      for (const auto &[name, value] : a.headers)
        same = same || ((name.toLower() == "etag" || name.toLower() == "last-modified") &&
                        value == ifRange);
      if (!same) return a;
    }
    const std::uint64_t size = a.body.size();
    const std::uint64_t from = range.mid(6, dash - 6).toULongLong();
    // The end is clamped to the last byte: "bytes=90-500" on 100 bytes gives 90 to 99.
    const std::uint64_t last =
        closed ? std::min<std::uint64_t>(range.mid(dash + 1).toULongLong(), size - 1) : size - 1;
    if (from >= size || last < from) {
      tServerAnswer refused = tServerAnswer::Status(416, "range not satisfiable");
      refused.headers.append({"Content-Range", "bytes */" + QByteArray::number(qulonglong(size))});
      return refused;
    }
    a.status = 206;
    // For 90 to 99 of 100 bytes: "bytes 90-99/100".
    a.headers.append({"Content-Range", "bytes " + QByteArray::number(qulonglong(from)) + '-' +
                                           QByteArray::number(qulonglong(last)) + '/' +
                                           QByteArray::number(qulonglong(size))});
    a.body = a.body.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(last - from + 1));
    // Without the declared length, Content-Length is the size of the slice.
    a.declaredLength.reset();
    // Hold and reset points are offsets in the full body and are shifted into the slice: holdAt 50
    // with from 20 becomes 30, and points at or before from are dropped.
    if (a.holdAt && *a.holdAt <= from)
      a.holdAt.reset();
    else if (a.holdAt)
      *a.holdAt -= from;
    if (a.resetAt && *a.resetAt <= from)
      a.resetAt.reset();
    else if (a.resetAt)
      *a.resetAt -= from;
    if (closed) {
      otherEtag();
      // The override replaces only a header named exactly "Content-Range".
      if (!a.closedContentRange.isEmpty())
        for (auto &[name, value] : a.headers)
          if (name == "Content-Range") value = a.closedContentRange;
      // Closed ranges use closedRangeDelay as their header delay, even when it is zero.
      a.headerDelay = a.closedRangeDelay;
    }
    return a;
  }

  void SendAnswer(tConnection &c, const tServerAnswer &a) {
    using tFraming = tServerAnswer::tFraming;
    // Every answer says "Connection: close": each connection carries one request.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + ReasonPhrase(a.status) +
                      "\r\nConnection: close\r\n" + "Content-Type: application/octet-stream\r\n";
    std::optional<std::uint64_t> total; // body bytes to send; none = until the client leaves
    if (a.framing == tFraming::Length) {
      const std::uint64_t declared = a.declaredLength.value_or(a.body.size());
      head += "Content-Length: " + QByteArray::number(static_cast<qulonglong>(declared)) + "\r\n";
      // With Length framing, an endless answer sends all declared bytes; otherwise no more than
      // the body.
      total = a.endless ? declared : std::min<std::uint64_t>(declared, a.body.size());
    } else {
      if (a.framing == tFraming::Chunked) head += "Transfer-Encoding: chunked\r\n";
      // Close and chunked framing send the body unless endless, which sends until the client
      // leaves.
      if (!a.endless) total = a.body.size();
    }
    // Extra headers follow the built-in ones in their stored order.
    for (const auto &[name, value] : a.headers)
      head += name + ": " + value + "\r\n";
    head += "\r\n";
    // The milliseconds split into seconds and microseconds: 2500 ms becomes {2, 500000}; a send
    // blocked longer than that fails and ends the answer.
    if (a.sendTimeout.count() > 0) {
      const timeval limit{static_cast<time_t>(a.sendTimeout.count() / 1000),
                          static_cast<suseconds_t>(a.sendTimeout.count() % 1000 * 1000)};
      ::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    // The header delay is cut short if the server stops.
    if (a.headerDelay.count() > 0 && !Pause(a.headerDelay)) return;
    if (!c.Send(head)) return;

    // Pieces are at most 64 KiB, smaller when the chunk size or drip size is smaller.
    std::size_t pieceLimit = 64 * 1024;
    if (a.framing == tFraming::Chunked) pieceLimit = std::min(pieceLimit, a.chunkSize);
    if (a.dripBytes) pieceLimit = std::min(pieceLimit, a.dripBytes);
    QByteArray piece;
    piece.reserve(static_cast<qsizetype>(pieceLimit));
    std::uint64_t offset = 0;
    bool gatePassed = false;
    while (!total || offset < *total) {
      std::uint64_t size = pieceLimit;
      if (total) size = std::min<std::uint64_t>(size, *total - offset);
      // Pieces are trimmed so that one ends exactly at holdAt, and the gate is passed once: with
      // holdAt 100, the first piece is 100 bytes, then the sender waits.
      if (a.holdAt && !gatePassed) {
        if (offset == *a.holdAt) {
          if (!PassGate()) return;
          gatePassed = true;
        } else if (offset < *a.holdAt) {
          size = std::min<std::uint64_t>(size, *a.holdAt - offset);
        }
      }
      // Pieces are trimmed to end at resetAt; on reaching it the connection is marked and Serve
      // aborts it. A resetAt of 0 sends the head but no body byte.
      if (a.resetAt && offset >= *a.resetAt) {
        c.reset = true;
        return;
      }
      if (a.resetAt) size = std::min<std::uint64_t>(size, *a.resetAt - offset);
      // A dripping answer pauses before every piece, the first one included.
      if (a.dripBytes && a.dripPause.count() > 0 && !Pause(a.dripPause)) return;
      if (Stopping()) return;
      piece.resize(static_cast<qsizetype>(size));
      for (std::uint64_t i = 0; i < size; ++i) {
        const std::uint64_t at = offset + i;
        // Past the body, bytes come from the pattern stream, so endless and huge answers continue
        // it.
        piece[static_cast<qsizetype>(i)] =
            at < static_cast<std::uint64_t>(a.body.size()) ? a.body[at] : PatternByte(at);
      }
      // Chunk sizes are hexadecimal: a piece of 4096 bytes is announced as "1000".
      if (a.framing == tFraming::Chunked &&
          !c.Send(QByteArray::number(static_cast<qulonglong>(size), 16) + "\r\n"))
        return;
      if (!c.Send(piece)) return;
      if (a.framing == tFraming::Chunked && !c.Send("\r\n", 2)) return;
      offset += size;
    }
    // The zero-length chunk ends the body unless the answer is meant to be cut off.
    if (a.framing == tFraming::Chunked && !a.cutChunked) c.Send("0\r\n\r\n", 5);
  }
};

// true gets a certificate with default settings; false serves plain HTTP.
LoopbackServer::LoopbackServer(bool tls)
    : LoopbackServer(tls ? std::optional<tTestCertificate>(tTestCertificate{}) : std::nullopt) {}

LoopbackServer::LoopbackServer(const tTestCertificate &certificate)
    : LoopbackServer(std::optional<tTestCertificate>(certificate)) {}

LoopbackServer::LoopbackServer(const std::optional<tTestCertificate> &certificate)
    : impl_(std::make_unique<tImpl>()) {
  // SIGPIPE is ignored process-wide, so writing to a connection the client has closed fails with
  // an error instead of ending the test program.
  std::signal(SIGPIPE, SIG_IGN);
  const bool tls = certificate.has_value();
  impl_->tls = tls;
  if (tls) {
    impl_->caFile = impl_->folder.filePath("server.pem");
    const QString keyFile = impl_->folder.filePath("server.key");
    MakeCertificate(impl_->caFile, keyFile, *certificate);
    impl_->sslContext = SSL_CTX_new(TLS_server_method());
    Check(impl_->sslContext != nullptr, "TLS context");
    Check(SSL_CTX_use_certificate_file(impl_->sslContext, impl_->caFile.toLocal8Bit().constData(),
                                       SSL_FILETYPE_PEM) == 1,
          "TLS certificate");
    Check(SSL_CTX_use_PrivateKey_file(impl_->sslContext, keyFile.toLocal8Bit().constData(),
                                      SSL_FILETYPE_PEM) == 1,
          "TLS key");
    // A non-zero newestVersion limits the server to TLS 1.0 up to that version, at security level
    // 0.
    if (certificate->newestVersion != 0) {
      // Old protocols are refused at OpenSSL's default security level; this server is as
      // old as it was told to be.
      SSL_CTX_set_security_level(impl_->sslContext, 0);
      SSL_CTX_set_min_proto_version(impl_->sslContext, TLS1_VERSION);
      SSL_CTX_set_max_proto_version(impl_->sslContext, certificate->newestVersion);
    }
  }
  impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Check(impl_->listenFd >= 0, "socket");
  int yes = 1;
  ::setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname reads it back below.
  address.sin_port = 0;
  Check(::bind(impl_->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0,
        "bind");
  Check(::listen(impl_->listenFd, 64) == 0, "listen");
  socklen_t length = sizeof address;
  ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr *>(&address), &length);
  impl_->port = ntohs(address.sin_port);
  // The acceptor starts last, once the socket listens and the port is known.
  impl_->acceptor = std::thread([this] { impl_->AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    // Wakes every thread blocked in a read, a write or the TLS handshake.
    for (int fd : impl_->openFds)
      ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(impl_->listenFd, SHUT_RDWR); // wakes the acceptor's poll at once (Linux)
  // Wakes every Pause and PassGate, whose predicates now see stopping.
  impl_->changed.notify_all();
  impl_->acceptor.join();
  // No new connection threads can appear now.
  for (std::thread &t : impl_->connections)
    t.join();
  ::close(impl_->listenFd);
  if (impl_->sslContext) SSL_CTX_free(impl_->sslContext);
}

void LoopbackServer::Answer(const QByteArray &path, const tServerAnswer &answer) {
  std::lock_guard lock(impl_->mutex);
  // A later answer for the same path replaces the earlier one; requests being served already hold
  // their own copy.
  impl_->answers.insert(path, answer);
}

std::uint16_t LoopbackServer::Port() const {
  return impl_->port;
}

QString LoopbackServer::Url(const QByteArray &path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(impl_->tls ? "https" : "http")
      .arg(impl_->port)
      .arg(QString::fromUtf8(path));
}

QString LoopbackServer::CaFile() const {
  return impl_->caFile;
}

QList<tRecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy, taken under the lock, of every request recorded so far.
  return impl_->requests;
}

std::optional<tRecordedRequest> LoopbackServer::LastRequest(const QByteArray &path) const {
  std::lock_guard lock(impl_->mutex);
  // Searches newest first and compares without the query, so path should be given without one.
  for (auto it = impl_->requests.crbegin(); it != impl_->requests.crend(); ++it)
    if (WithoutQuery(it->path) == path) return *it;
  return std::nullopt;
}

void LoopbackServer::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

void LoopbackServer::OpenGate() {
  {
    std::lock_guard lock(impl_->mutex);
    // The gate stays open until CloseGate; senders that reach it while open pass at once.
    impl_->gateOpen = true;
  }
  impl_->changed.notify_all();
}

void LoopbackServer::CloseGate() {
  std::lock_guard lock(impl_->mutex);
  // No notify: waiters only wait for the gate to open.
  impl_->gateOpen = false;
}

bool LoopbackServer::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  // True as soon as any sender waits at the gate; false when the time-out passes first.
  return impl_->changed.wait_for(lock, timeout, [this] { return impl_->held > 0; });
}

QString LoopbackServer::RefusedUrl(const QByteArray &path) {
  // Borrow a free port from the kernel and give it back: nothing listens there afterwards.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  ::close(fd);
  return QStringLiteral("http://127.0.0.1:%1%2")
      .arg(ntohs(address.sin_port))
      .arg(QString::fromUtf8(path));
}

// Gives bytes start to start + size - 1 of the stream SendAnswer uses past a body, so Pattern(n,
// k) matches what a client receives from offset k.
QByteArray LoopbackServer::Pattern(std::size_t size, std::uint64_t start) {
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[static_cast<qsizetype>(i)] = PatternByte(start + i);
  return bytes;
}
