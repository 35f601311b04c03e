// Name and description changes that reach a screen reader as text. Qt's AT-SPI bridge before
// 6.8.0 sends such a change with a reference to the object where the new text belongs; Orca
// takes the event's data as the text and says nothing (it logs "bad content sent to speak").
// On those releases every name and description change, whoever makes it (a kit widget, a
// window's title, setAccessibleDescription), is sent here instead: the same AT-SPI signal on
// Qt's own accessibility connection, with the text as its data (a description taken back
// carries nothing). Qt's own event for it is not sent. Where the connection or Qt's path for
// the object is not found, Qt's event goes as before.
#pragma once

#include <QAccessible>
#include <QString>

class tTextChangeEvents {
public:
  // Takes the name and description changes over from Qt where Qt's bridge sends them without
  // their text. Once per run, before the first window shows.
  static void Install();
  // Whether the running Qt's bridge sends the new text itself.
  static bool QtSendsText();

private:
  static void Handle(QAccessibleEvent *event);
  // Sends a name or description change of iface with its text now, on Qt's accessibility
  // connection; false when that connection or the object's path is not there.
  static bool Send(QAccessibleInterface *iface, QAccessible::Event type);
};
