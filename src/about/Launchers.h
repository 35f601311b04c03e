// Starting other programs, web pages and new e-mails for the About window.
// Nothing goes through a command shell: programs get an argument list.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// The codes of ExecuteFile, in the manner of the desktop shell: above 32 is success.
inline constexpr unsigned kExecuteStarted = 42;
inline constexpr unsigned kExecuteFileNotFound = 2;
inline constexpr unsigned kExecuteNoAssociation = 31;
inline constexpr int kShowNormal = 1;

// An empty text, or one that starts with a double quote, unchanged; any other
// text between two double quotes.
QString QuoteIfNeeded(const QString &text);

// The system-information tools looked for on PATH in place of "msinfo32.exe",
// in this order.
QStringList SystemInfoTools();
// The program that a file name stands for: the first tool of SystemInfoTools on
// PATH for "msinfo32.exe" (empty when none), else the name itself. Surrounding
// double quotes are taken off.
QString ResolveProgram(const QString &file);

// Starts a program detached: the parameters, when not empty, are its one argument
// and folder its working folder. The verb must be "open" or empty; the owner
// window and the show command have no meaning here and are ignored. Returns
// kExecuteStarted, or a code of 32 or below when nothing started; shows nothing.
unsigned ExecuteFile(const QString &file, const QString &parameters, const QString &verb,
                     QWidget *ownerWindow, const QString &folder, int showCommand);

// Opens a web address, a "mailto:" address or a file with the desktop's handler.
// When nothing opens it, an information box says so and waits to be closed.
void OpenTarget(const QString &target);
// OpenTarget(address) unless the address is empty.
void OpenPage(const QString &address);
// A new e-mail to address with ProgramTitle as its subject, unless the address is empty.
void OpenMailTo(const QString &address);

// The text of OpenTarget's information box (caption " ").
QString UnableToStartText();

// How OpenTarget hands a target to the desktop (QDesktopServices::openUrl by
// default). Returns the opener that was in place; tests put their own in place.
using tTargetOpener = std::function<bool(const QUrl &)>;
tTargetOpener SetTargetOpener(tTargetOpener opener);
