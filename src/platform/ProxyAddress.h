// A proxy's address as a message may name it, and the lists of hosts that go around a proxy.
// A proxy's address may carry its user and password ("http://user:pass@proxy:3128"); what
// is said or logged about a proxy comes through here, without either.
#pragma once

#include <QString>
#include <QStringList>

// The proxy's host and port ("proxy.example:3128", "[::1]:8080"), without its scheme, user
// or password. Without a port, the one libcurl takes: 443 for an https proxy, else 1080.
// An address that cannot be read gives what of it stands where a host and port would.
QString ProxyHostPort(const QString &proxy);
// Whether libcurl can use the address: a proxy scheme it knows (or none: http), a host, and
// a port from 1 to 65535 when one is given.
bool IsReadableProxy(const QString &proxy);
// text with the user and password of each address taken out wherever they stand, and any
// "scheme://user:password@" written in it cut to "scheme://"; for the debug output.
QString WithoutCredentials(QString text, const QStringList &addresses);
// Whether host (a name, or an IPv4 or IPv6 address) is in list, a list of exceptions in
// no_proxy's form as libcurl reads it: entries separated by commas or blanks, "*" alone for
// every host, a name for itself and the names under it (a leading dot or "*." ignored), an
// address or a network in CIDR form for the addresses in it.
bool HostInList(const QString &host, const QString &list);
