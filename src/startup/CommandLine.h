// The program's command line: an optional address for the URL box, help and version.
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for.
enum tCommandAction { caRun, caHelp, caVersion, caUsageError };

struct tCommandLine {
  tCommandAction action = caRun;
  // The address to put in the URL box (caRun); empty when none was given.
  QString address;
  // The text to print: the usage (caHelp, and after the error for caUsageError), the
  // version line (caVersion). Ends with a line feed.
  QString text;
};

// The version the program reports, as the build gives it.
QString ProgramVersion();

// Reads the arguments (the program name first, as in argv). Needs no application object
// and no display, so that help and version work anywhere. Qt's own options (-platform,
// -display, --qwindowgeometry ...) are left to Qt; any other unknown option is an error.
tCommandLine ParseCommandLine(const QStringList &arguments);

// arguments without Qt's own options and their values; everything after "--" stays.
QStringList WithoutQtOptions(const QStringList &arguments);
