#include "transfer/UrlChecks.h"

#include "platform/HttpRequest.h"
#include "state/ProgramState.h"

#include <QScopeGuard>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

QString NormaliseUrl(const QString &typed) {
  // A pasted address often carries a blank or a line end around it; neither belongs to it.
  const QString text = typed.trimmed();
  const bool keep = text.toLower().contains(QLatin1String(kSchemePrefix)) ||
                    text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  QString url = keep ? text : QLatin1String(kSchemePrefix) + text;
  url.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return url;
}

void tUrlCheck::Run(const QString &url, std::chrono::milliseconds limit,
                    std::chrono::milliseconds response) {
  request_.SetResponseTimeout(response);
  // The headers tell all; the body is not read.
  request_.SetHandlers({[] { return false; }, {}, [this](tHttpEnd) { wait_.quit(); }});
  cause_ = {tCauseKind::NoAnswer};
  if (!request_.Start(url, limit)) {
    // The request says why it could not start; an address it cannot take says nothing.
    cause_ = request_.Cause() ? request_.Cause() : tFailureCause{tCauseKind::BadAddress};
    return;
  }
  running_ = true;
  cancelled_ = false;
  const auto notRunning = qScopeGuard([this] { running_ = false; });
  wait_.exec();
  if (cancelled_) return;
  cause_ = request_.Cause();
  const long status = request_.StatusCode();
  if (!cause_ && status != 200)
    cause_ = status == 0 ? tFailureCause{tCauseKind::NoAnswer}
                         : tFailureCause{tCauseKind::HttpStatus, status, {}};
}

void tUrlCheck::Cancel() {
  if (!running_) return;
  cancelled_ = true;
  request_.Close();
  wait_.quit();
}

tFailureCause CheckUrl(tUrlCheck &check, const QString &text, const tNetworkLimits &limits) {
  check.Run(NormaliseUrl(text), limits.check, limits.response);
  return check.Cause();
}

bool CheckUrl(const QString &text, const tNetworkLimits &limits) {
  tUrlCheck check;
  return !CheckUrl(check, text, limits);
}

bool IsAcceptedStatus(const QString &status) {
  return status == QLatin1String("200") || status == QLatin1String("302");
}

namespace {

// The bytes that the code point starting at text[at] takes in UTF-8, and how many
// UTF-16 units it spans.
std::pair<qsizetype, qsizetype> CodePointAt(const QString &text, qsizetype at) {
  const qsizetype units =
      text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
  return {QStringView(text).mid(at, units).toUtf8().size(), units};
}

// text without its control characters (C0, DEL and C1).
QString WithoutControls(const QString &text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control) result += c;
  return result;
}

// The longest start of text whose UTF-8 takes at most maxBytes, ending between two
// characters as a reader sees them: never inside a surrogate pair, and not between a
// letter and its accents unless that letter alone takes more than maxBytes.
QString LeadingCharacters(const QString &text, qsizetype maxBytes) {
  qsizetype end = 0, bytes = 0;
  while (end < text.size()) {
    const auto [size, units] = CodePointAt(text, end);
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += units;
  }
  if (end == text.size()) return text;
  // Back to the start of the letter whose accents the cut would part from it, unless
  // that letter alone would not fit either.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  graphemes.setPosition(end);
  if (!graphemes.isAtBoundary()) {
    const qsizetype start = graphemes.toPreviousBoundary();
    graphemes.setPosition(end);
    const qsizetype next = std::max(graphemes.toNextBoundary(), end);
    if (QStringView(text).mid(start, next - start).toUtf8().size() <= maxBytes) end = start;
  }
  return text.left(end);
}

// name cut to maxBytes of UTF-8. Its extension (from the last dot, not a leading one)
// stays when it takes at most half of the room: a longer piece after a dot is more
// likely a query's value than a file type, and the name itself should show.
QString ShortenedName(const QString &name, qsizetype maxBytes) {
  if (name.toUtf8().size() <= maxBytes) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  const qsizetype extensionBytes = extension.toUtf8().size();
  if (extension.isEmpty() || extensionBytes > maxBytes / 2)
    return LeadingCharacters(name, maxBytes);
  return LeadingCharacters(name.left(dot), maxBytes - extensionBytes) + extension;
}

} // namespace

QString TargetNameFromUrl(const QString &text) {
  if (text.trimmed().isEmpty()) return {};
  const QString url = NormaliseUrl(text);
  if (url.endsWith(QLatin1Char('/'))) return {};
  const QStringList pieces = url.split(QLatin1Char('/'), Qt::KeepEmptyParts);
  if (pieces.size() < 4) return {};
  // Blanks at the ends (ones that stood between control characters, or where the name was
  // shortened) are no part of a file name either.
  const QString name =
      ShortenedName(WithoutControls(pieces.last()).trimmed(), kMaxFileNameBytes).trimmed();
  // "." and ".." name folders, never a file to save.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
  return name;
}
