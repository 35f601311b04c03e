// Starting other programs, web pages and new e-mails for the About window.
// Nothing goes through a command shell: programs get an argument list.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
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

// The desktop's opener of a target: "xdg-email" for a "mailto:" address, "xdg-open"
// for a web address or a file.
QString OpenerFor(const QString &target);

// How long an opener is watched once started. An opener may stay for as long as the
// browser it started (xdg-open on a desktop it does not know): what it does after this
// is no longer ours to report.
inline constexpr std::chrono::milliseconds kOpenerWatch{5000};
// Puts another watch in place of kOpenerWatch (tests); returns the one in place.
std::chrono::milliseconds SetOpenerWatch(std::chrono::milliseconds watch);

// Starts program with arguments (never through a shell) and watches it for the opener
// watch, from the event loop, so the caller goes on at once. When the program cannot
// start, crashes or ends with a non-zero code within the watch, onFailure runs from the
// event loop. After the watch the program runs on alone: no later report, and it is
// neither waited for nor ended when Tarvel ends.
void StartWatched(const QString &program, const QStringList &arguments,
                  std::function<void()> onFailure);

// Opens a web address, a "mailto:" address or a file with the desktop's opener (its one
// argument). When the opener cannot start or reports failure, an information box with
// UnableToStartText says so.
void OpenTarget(const QString &target);
// OpenTarget(address) unless the address is empty.
void OpenPage(const QString &address);
// A new e-mail to address with ProgramTitle as its subject, unless the address is empty.
void OpenMailTo(const QString &address);

// The text of OpenTarget's information box (caption " ").
QString UnableToStartText();
// Shows that information box and waits until it is closed; the window that had the
// keyboard focus gets it back.
void ShowUnableToStart();

// How OpenTarget hands a target to the desktop (the watched opener by default). Returns
// the one that was in place; tests put their own in place.
using tTargetOpener = std::function<void(const QString &target)>;
tTargetOpener SetTargetOpener(tTargetOpener opener);
