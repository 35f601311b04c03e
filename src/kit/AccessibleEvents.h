// How the kit's painted widgets speak to a screen reader without knowing who listens: they
// give themselves a role and announce what changed through the calls below, which hand the
// event to Qt (and to an observer that tests set). The kit's accessibility factory
// (KitAccessible.h) reads the role back; it knows the widgets, the widgets do not know it.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// The dynamic property that carries a role given with SetAccessibleRole.
inline constexpr const char *kKitRoleProperty = "kitAccessibleRole";

// The role the window or control gives itself (for example the alert role of a
// window that only tells the user something). Call before it is shown. A button
// given a role is pressed by a screen reader without waiting for its click to end.
void SetAccessibleRole(QWidget *widget, QAccessible::Role role);

// Tells a screen reader that what a painted widget shows has changed: its name
// (the text it paints) or its value (the gauge's percentage).
void NotifyNameChanged(QWidget *widget);
void NotifyValueChanged(QWidget *widget, int value);
// Tells a screen reader that a window which speaks to the user (an alert) has opened.
void NotifyAlert(QWidget *window);
// Gives a widget the description a screen reader reads after its name (an empty one
// brings the widget's own back) and tells the reader of the change. A reader speaks the
// new description of the widget that has the keyboard focus. This is the one way a status
// line (the count of a download, a wait) is told: the change reaches the reader with its
// text, also where Qt's bridge would send an object in its place (TextChangeEvents.h).
void SetSpokenDescription(QWidget *widget, const QString &description);

// Sees every event that the calls above send, whether or not a screen reader listens
// (tests watch them with it). Returns the observer it replaces.
QAccessible::UpdateHandler SetKitEventObserver(QAccessible::UpdateHandler observer);

// A text as the eye reads it: access-key marks ("&") removed, "&&" kept as one
// "&", line breaks and tabs made single blanks. A line that starts a new sentence
// (a capital) after a line without a closing mark is set off with a full stop.
QString SpokenText(const QString &text);
