#include "download/UrlChecks.h"

#include "app/ProgramState.h"
#include "platform/HttpRequest.h"

#include <QEventLoop>

std::chrono::milliseconds ProbeTimeLimit = kProbeTimeLimit;
std::chrono::milliseconds CheckTimeLimit = kCheckTimeLimit;

QString NormaliseUrl(const QString &text) {
  const bool keep = text.toLower().contains(QLatin1String(kSchemePrefix)) ||
                    text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  QString url = keep ? text : QLatin1String(kSchemePrefix) + text;
  url.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return url;
}

bool CheckUrl(const QString &text, std::chrono::milliseconds limit) {
  tHttpRequest request;
  QEventLoop wait;
  // The headers tell all; the body is not read.
  request.SetHandlers({[] { return false; }, {}, [&wait](tHttpEnd) { wait.quit(); }});
  if (!request.Start(NormaliseUrl(text), limit)) return false;
  // Every event is processed meanwhile: the windows stay alive, and a modal window that
  // opens meanwhile (About) keeps the request moving; its end is taken once it closes.
  wait.exec();
  return IsAcceptedStatus(request.StatusText());
}

bool IsAcceptedStatus(const QString &status) {
  return status == QLatin1String("200") || status == QLatin1String("302");
}

QString ProbeUrl() {
  const QString fromEnvironment = qEnvironmentVariable(kProbeUrlVariable);
  return fromEnvironment.isEmpty() ? QString::fromLatin1(kProbeUrl) : fromEnvironment;
}

void ProbeInternet() {
  InternetAvailable = CheckUrl(ProbeUrl(), ProbeTimeLimit);
}

QString TargetNameFromUrl(const QString &text) {
  if (text.isEmpty()) return {};
  const QString url = NormaliseUrl(text);
  if (url.endsWith(QLatin1Char('/'))) return {};
  const QStringList pieces = url.split(QLatin1Char('/'), Qt::KeepEmptyParts);
  return pieces.size() >= 4 ? pieces.last() : QString();
}

std::int32_t IndexOfText(const QStringList &list, const QString &text) {
  return static_cast<std::int32_t>(list.indexOf(text));
}
