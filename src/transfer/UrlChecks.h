// Small operations the download flow rests on: normalising a typed address, checking that it
// answers, proposing a file name from it and finding it in the address history.
#pragma once

#include "platform/FailureCause.h"
#include "platform/HttpRequest.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

// The scheme that the operations put in front of an address and recognise in it.
inline constexpr const char *kSchemePrefix = "http://";
// The environment variable that replaces the probe's addresses (see InternetProbe.h).
inline constexpr const char *kProbeUrlVariable = "TARVEL_PROBE_URL";

// Drops white space (blanks, tabs, line ends) at both ends; then puts "http://" in front
// unless the text already holds it (any case) or starts with "https://" (any case), and turns
// every backslash into a slash.
QString NormaliseUrl(const QString &text);

// One check of an address: a request that asks for the headers only, and the local event
// loop that waits for them. Every event is processed meanwhile, and the request moves on under
// any modal window that opens meanwhile; the answer comes once that window has closed. Its
// owner can end it early (Cancel).
class tUrlCheck {
public:
  // Asks url, within limit (a connected server's answer within response).
  void Run(const QString &url, std::chrono::milliseconds limit, std::chrono::milliseconds response);
  // Ends a running check at once; it fails. From inside the wait (an event handler).
  void Cancel();
  bool Running() const { return running_; }
  // The final status as text ("200"), empty when none came.
  QString StatusText() const { return request_.StatusText(); }
  // Why the address fails the check, none when it answered "200": the request's failure, the
  // bound that ran out, or the status (a final "302" is a redirection without a target).
  const tFailureCause &Cause() const { return cause_; }

private:
  tHttpRequest request_;
  QEventLoop wait_;
  tFailureCause cause_;
  bool running_ = false;
  bool cancelled_ = false;
};

// Checks the normalised address on check within limits.check; reads no body. None when the
// server answers "200" (after the redirections the client follows), else why not. A final
// "302" is one the client could not follow (no target), and fails.
tFailureCause CheckUrl(tUrlCheck &check, const QString &text, const tNetworkLimits &limits);
// True exactly when CheckUrl finds no cause.
bool CheckUrl(const QString &text, const tNetworkLimits &limits = {});

// The statuses that pass the start-up probe: "200" and "302" (a server answered).
bool IsAcceptedStatus(const QString &status);

// The longest file name, in bytes of UTF-8, that the file systems take.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// The last path piece of the normalised address as a file name: query and escapes
// stay, control characters and the blanks at its ends are left out, and a piece longer than kMaxFileNameBytes is
// shortened between two characters, keeping its extension. Empty when the text is
// empty, ends in "/" or has no "/" after the host, and when what is left of the piece
// is nothing, "." or "..".
QString TargetNameFromUrl(const QString &text);
