// Small operations the download flow rests on: normalising a typed address, checking that it
// answers, proposing a file name from it and finding it in the address history.
#pragma once

#include "platform/HttpRequest.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

// The scheme that the operations put in front of an address and recognise in it.
inline constexpr const char *kSchemePrefix = "http://";
// The root page that the start-up probe asks for, unless TARVEL_PROBE_URL names another.
inline constexpr const char *kProbeUrl = "http://www.google.com/";
// The environment variable that replaces the probe address.
inline constexpr const char *kProbeUrlVariable = "TARVEL_PROBE_URL";

// Puts "http://" in front unless the text already holds it (any case) or starts with
// "https://" (any case); turns every backslash into a slash.
QString NormaliseUrl(const QString &text);

// True exactly when the normalised address answers with the status "200" or "302"
// (after the redirections the client follows) within limits.check. Reads no body. It waits in a
// local event loop: every event is processed meanwhile, and the request moves on under any
// modal window that opens meanwhile; the answer comes once that window has closed.
bool CheckUrl(const QString &text, const tNetworkLimits &limits = {});

// The statuses that pass the check: "200" and "302".
bool IsAcceptedStatus(const QString &status);

// The probe address: TARVEL_PROBE_URL when set and not empty, else kProbeUrl.
QString ProbeUrl();

// InternetAvailable := CheckUrl(ProbeUrl()), within limits.probe; waits as CheckUrl does.
void ProbeInternet(const tNetworkLimits &limits = {});

// The longest file name, in bytes of UTF-8, that the file systems take.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// The last path piece of the normalised address as a file name: query and escapes
// stay, control characters are left out, and a piece longer than kMaxFileNameBytes is
// shortened between two characters, keeping its extension. Empty when the text is
// empty, ends in "/" or has no "/" after the host, and when what is left of the piece
// is nothing, "." or "..".
QString TargetNameFromUrl(const QString &text);
