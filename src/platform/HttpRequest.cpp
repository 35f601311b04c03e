#include "platform/HttpRequest.h"

#include "platform/CurlHandles.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <string_view>

std::chrono::milliseconds HttpResponseTimeout = kResponseTimeout;

namespace {

// libcurl's receive buffer: large reads keep loopback transfers as fast as the curl tool.
constexpr long kReceiveBufferSize = 256 * 1024;
// What the write callback keeps beyond the caller's buffer: room for two full receive
// buffers, so that libcurl seldom has to pause (and buffer on its own) between reads.
constexpr std::size_t kSpillSize = 2 * kReceiveBufferSize;
using tClock = std::chrono::steady_clock;

// Longest wait on the network between two calls of the wait callback: one screen frame,
// so that a window waiting for data answers its user and the accessibility bus at once.
constexpr int kPollMilliseconds = 16;

// The address as libcurl accepts it: bytes that may not stand raw in a URL (blanks,
// controls, non-ASCII) are percent-encoded; everything else stays as typed.
QByteArray UrlBytes(const QString &url) {
  QByteArray bytes;
  for (const char c : url.toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      bytes += '%';
      bytes += QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    } else {
      bytes += c;
    }
  }
  return bytes;
}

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

// A Content-Length value: decimal digits only, no overflow.
std::optional<std::uint64_t> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Every connection's socket closes on exec: a program started while a transfer runs (the
// About window's browser or mail program) must not hold the connection open after we close it.
int CloseOnExec(void *, curl_socket_t socket, curlsocktype) {
  const int flags = ::fcntl(socket, F_GETFD);
  if (flags >= 0) ::fcntl(socket, F_SETFD, flags | FD_CLOEXEC);
  return CURL_SOCKOPT_OK;
}

bool Continue(const tWaitCallback &wait) {
  return !wait || wait();
}

QString &CaFile() {
  static QString path;
  return path;
}

// The handles of one transfer. Members go in reverse order: the easy handle leaves the
// multi handle first, then both are cleaned up, and the header list outlives them.
struct tTransfer {
  tCurlHeaderList headers;
  tCurlMulti multi;
  tCurlEasy easy;
  bool added = false;

  ~tTransfer() {
    if (added) curl_multi_remove_handle(multi.get(), easy.get());
  }
};

} // namespace

struct tHttpRequest::tImpl {
  std::unique_ptr<tTransfer> transfer;

  // Where the write callback puts body bytes: first the caller's buffer, then the spill.
  char *target = nullptr;
  std::size_t targetFree = 0;
  std::size_t targetFilled = 0;
  std::unique_ptr<char[]> spill; // kSpillSize bytes, allocated at the first Open
  std::size_t spillStart = 0;
  std::size_t spillEnd = 0;
  bool paused = false; // the write callback refused data; libcurl holds it until resumed

  // The answer whose headers are being received.
  bool sawLocation = false;
  bool chunked = false;
  std::optional<std::uint64_t> length;

  // The final answer: its status code (0 until its headers are complete) and length.
  long statusCode = 0;
  std::optional<std::uint64_t> declaredLength;
  std::uint64_t received = 0; // body bytes handed to the write callback

  bool done = false; // the transfer has ended, with doneCode
  CURLcode doneCode = CURLE_OK;

  // Time limits of the wait for the final answer's headers.
  tClock::time_point started{};
  std::optional<tClock::time_point> limit;          // the whole wait, when the caller set one
  std::optional<tClock::time_point> answerDeadline; // set once the connection stands

  static size_t OnHeader(char *data, size_t, size_t size, void *self) {
    static_cast<tImpl *>(self)->Header(std::string_view(data, size));
    return size;
  }

  static size_t OnWrite(char *data, size_t, size_t size, void *self) {
    return static_cast<tImpl *>(self)->Write(data, size);
  }

  void Header(std::string_view line) {
    if (statusCode != 0) return; // trailers of a chunked body
    line = Trimmed(line);
    if (line.substr(0, 5) == "HTTP/") { // status line of a new answer
      sawLocation = false;
      chunked = false;
      length.reset();
      return;
    }
    if (line.empty()) { // end of this answer's headers
      long code = 0;
      curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
      if (code < 200) return; // an interim answer; the real one follows
      // A redirection with a Location is followed by libcurl, so it is not final.
      if (code >= 300 && code < 400 && code != 304 && sawLocation) return;
      statusCode = code;
      // 204 and 304 have no body by definition, whatever Content-Length they carry.
      if (code == 204 || code == 304)
        declaredLength = 0;
      else
        declaredLength = chunked ? std::nullopt : length;
      return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (EqualsNoCase(name, "location")) {
      sawLocation = !value.empty();
    } else if (EqualsNoCase(name, "content-length")) {
      length = ParseLength(value);
    } else if (EqualsNoCase(name, "transfer-encoding")) {
      const QByteArray lower = QByteArray(value.data(), value.size()).toLower();
      chunked = lower.contains("chunked");
    }
  }

  size_t Write(const char *data, size_t size) {
    if (size > targetFree + (kSpillSize - spillEnd)) {
      paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    const std::size_t direct = std::min(size, targetFree);
    if (direct > 0) {
      std::memcpy(target + targetFilled, data, direct);
      targetFilled += direct;
      targetFree -= direct;
    }
    if (size > direct) {
      std::memcpy(spill.get() + spillEnd, data + direct, size - direct);
      spillEnd += size - direct;
    }
    received += size;
    return size;
  }

  // Runs libcurl as far as it can go without waiting. Failed when the multi handle fails.
  tHttpStatus Perform() {
    int running = 0;
    if (CurlResult(curl_multi_perform(transfer->multi.get(), &running)) != tHttpStatus::Ok)
      return tHttpStatus::Failed;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(transfer->multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) {
        done = true;
        doneCode = message->data.result;
      }
    }
    return tHttpStatus::Ok;
  }

  void Poll() { curl_multi_poll(transfer->multi.get(), nullptr, 0, kPollMilliseconds, nullptr); }

  // The result of a transfer that has ended: End when libcurl is content and the body has
  // the declared length, Failed otherwise.
  tHttpStatus EndResult() const {
    if (CurlResult(doneCode) != tHttpStatus::Ok) return tHttpStatus::Failed;
    if (declaredLength && received != *declaredLength) return tHttpStatus::Failed;
    return tHttpStatus::End;
  }

  std::size_t TakeSpill(char *buffer, std::size_t size) {
    const std::size_t count = std::min(size, spillEnd - spillStart);
    std::memcpy(buffer, spill.get() + spillStart, count);
    spillStart += count;
    if (spillStart == spillEnd) spillStart = spillEnd = 0;
    return count;
  }

  void Reset() {
    transfer.reset();
    target = nullptr;
    targetFree = targetFilled = 0;
    spillStart = spillEnd = 0;
    paused = sawLocation = chunked = done = false;
    length.reset();
    declaredLength.reset();
    statusCode = 0;
    received = 0;
    doneCode = CURLE_OK;
    limit.reset();
    answerDeadline.reset();
  }

  bool Configure(const QString &url, std::optional<std::chrono::milliseconds> waitLimit) {
    CURL *easy = transfer->easy.get();
    const QByteArray address = UrlBytes(url);
    const QByteArray caFile = CaFile().toLocal8Bit();
    bool ok = transfer->headers.Append("Cache-Control: no-cache") &&
              transfer->headers.Append("Pragma: no-cache");
    const auto set = [&](CURLoption option, auto value) {
      ok = ok && CurlResult(curl_easy_setopt(easy, option, value)) == tHttpStatus::Ok;
    };
    set(CURLOPT_URL, address.constData());
    set(CURLOPT_USERAGENT, kUserAgent);
    set(CURLOPT_HTTPHEADER, transfer->headers.get());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) set(CURLOPT_CAINFO, caFile.constData());
    const std::chrono::milliseconds connectLimit =
        std::min<std::chrono::milliseconds>(kConnectTimeout, waitLimit.value_or(kConnectTimeout));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    // Giving up on a request whose name lookup still runs must not wait for the lookup: the
    // lookup thread is left to end on its own.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); // a proxy's CONNECT answer is not ours
    // The cookie engine, in memory for this request alone: a cookie that one hop of a
    // redirect chain sets goes with the next hop. No file is read or written.
    set(CURLOPT_COOKIEFILE, "");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SOCKOPTFUNCTION, &CloseOnExec);
    set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    set(CURLOPT_HEADERFUNCTION, &tImpl::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void *>(this));
    set(CURLOPT_WRITEFUNCTION, &tImpl::OnWrite);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    return ok;
  }
};

tHttpRequest::tHttpRequest() : impl_(std::make_unique<tImpl>()) {}

tHttpRequest::~tHttpRequest() = default;

tHttpStatus tHttpRequest::Open(const QString &url, const tWaitCallback &wait,
                               std::optional<std::chrono::milliseconds> limit) {
  tHttpStatus result = Start(url, limit);
  if (result != tHttpStatus::Ok) return result;
  while ((result = Step()) == tHttpStatus::Waiting) {
    if (!Continue(wait)) {
      impl_->Reset();
      return tHttpStatus::Stopped;
    }
    impl_->Poll();
  }
  return result;
}

tHttpStatus tHttpRequest::Start(const QString &url,
                                std::optional<std::chrono::milliseconds> limit) {
  tImpl &d = *impl_;
  d.Reset();
  // libcurl would guess "http" for an address without a scheme; such an address is no
  // complete address here, and its check must fail.
  if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return tHttpStatus::Failed;
  if (!d.spill) d.spill = std::make_unique<char[]>(kSpillSize);
  d.transfer = std::make_unique<tTransfer>();
  d.started = tClock::now();
  if (limit) d.limit = d.started + *limit;
  if (!d.transfer->easy || !d.transfer->multi || !d.Configure(url, limit) ||
      CurlResult(curl_multi_add_handle(d.transfer->multi.get(), d.transfer->easy.get())) !=
          tHttpStatus::Ok) {
    d.Reset();
    return tHttpStatus::Failed;
  }
  d.transfer->added = true;
  return tHttpStatus::Ok;
}

tHttpStatus tHttpRequest::Step() {
  tImpl &d = *impl_;
  if (!d.transfer) return tHttpStatus::Failed;
  if (d.statusCode != 0) return tHttpStatus::Ok;
  tHttpStatus result = tHttpStatus::Waiting;
  const tClock::time_point now = tClock::now();
  if (d.Perform() != tHttpStatus::Ok) {
    result = tHttpStatus::Failed;
  } else if (d.statusCode != 0) {
    return tHttpStatus::Ok;
  } else if (d.done || (d.limit && now >= *d.limit)) {
    result = tHttpStatus::Failed; // ended (or failed) without a final answer, or too late
  } else if (!d.answerDeadline) {
    // The headers may take HttpResponseTimeout from the moment the connection stands.
    curl_off_t connected = 0;
    curl_easy_getinfo(d.transfer->easy.get(), CURLINFO_CONNECT_TIME_T, &connected);
    // A connection too quick to measure still counts once the connect time is over.
    if (connected > 0 || now - d.started >= kConnectTimeout)
      d.answerDeadline = now + HttpResponseTimeout;
  } else if (now > *d.answerDeadline) {
    result = tHttpStatus::Failed;
  }
  if (result == tHttpStatus::Failed) d.Reset();
  return result;
}

QString tHttpRequest::StatusText() const {
  return impl_->statusCode ? QString::number(impl_->statusCode) : QString();
}

long tHttpRequest::StatusCode() const {
  return impl_->statusCode;
}

std::optional<std::uint64_t> tHttpRequest::DeclaredLength() const {
  return impl_->declaredLength;
}

tReadResult tHttpRequest::Read(char *buffer, std::size_t size, const tWaitCallback &wait) {
  tImpl &d = *impl_;
  if (!d.transfer) return {tHttpStatus::Failed, 0};
  if (size == 0) return {tHttpStatus::Ok, 0};
  if (d.spillEnd > d.spillStart) return {tHttpStatus::Ok, d.TakeSpill(buffer, size)};
  if (d.done) return {d.EndResult(), 0};

  d.target = buffer;
  d.targetFree = size;
  d.targetFilled = 0;
  tReadResult result{tHttpStatus::Ok, 0};
  while (true) {
    if (d.paused) {
      // libcurl hands the data it held back to the write callback right here.
      d.paused = false;
      if (CurlResult(curl_easy_pause(d.transfer->easy.get(), CURLPAUSE_CONT)) != tHttpStatus::Ok) {
        result = {tHttpStatus::Failed, 0};
        break;
      }
    }
    if (d.targetFilled == 0 && d.Perform() != tHttpStatus::Ok) {
      result = {tHttpStatus::Failed, 0};
      break;
    }
    if (d.targetFilled > 0) {
      result = {tHttpStatus::Ok, d.targetFilled};
      break;
    }
    if (d.done) {
      result = {d.EndResult(), 0};
      break;
    }
    if (!Continue(wait)) {
      result = {tHttpStatus::Stopped, 0};
      break;
    }
    d.Poll();
  }
  d.target = nullptr;
  d.targetFree = d.targetFilled = 0;
  return result;
}

void tHttpRequest::Close() {
  impl_->Reset();
}

void tHttpRequest::SetCaFile(const QString &path) {
  CaFile() = path;
}
