// A notice on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
#pragma once

#include <QString>

// Sends the notice without waiting for the service. body is plain text: it goes as markup
// (with "<", ">" and "&" written as entities) only to a service that announces
// "body-markup" among its capabilities, which are asked once, at the first notice. False
// when there is no session bus; a bus without a notification service takes the notice and
// drops it, which is not an error either.
bool SendDesktopNotification(const QString &summary, const QString &body);

// A file name as the notice's body shows it: control characters (a line feed in a name
// among them) left out.
QString NotificationBodyText(const QString &text);

// The text with "<", ">" and "&" written as entities, for a body read as markup.
QString NotificationMarkup(const QString &text);

// True while notices wait for the service's answer to the question of its capabilities (or
// for the bus's word that there is no service); they are sent, or dropped, once it is in.
bool NotificationsAwaitAnswer();

// Forgets the service's capabilities, so that the next notice asks again (for tests, which
// start services of their own).
void ForgetNotificationCapabilities();
