// Small operations the download flow rests on: normalising a typed address, checking that it
// answers, proposing a file name from it and finding it in the address history.
#pragma once

#include <QString>
#include <QStringList>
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
// (after the redirections the client follows). Reads no body; blocks until answered.
bool CheckUrl(const QString &text);

// The probe address: TARVEL_PROBE_URL when set and not empty, else kProbeUrl.
QString ProbeUrl();

// InternetAvailable := CheckUrl(ProbeUrl()).
void ProbeInternet();

// The last path piece of the normalised address, unchanged (query and escapes stay);
// empty when the text is empty, ends in "/" or has no "/" after the host.
QString TargetNameFromUrl(const QString &text);

// Index of the first item equal to text (case-sensitive), or -1.
std::int32_t IndexOfText(const QStringList &list, const QString &text);
