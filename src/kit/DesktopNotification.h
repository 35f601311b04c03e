// A notice on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
#pragma once

#include <QString>

// Sends the notice without waiting for an answer. False when there is no session bus;
// a bus without a notification service takes the notice and drops it, which is not
// an error either.
bool SendDesktopNotification(const QString &summary, const QString &body);

// The text as the notice's body shows it: "<", ">" and "&" written as entities, since
// the service reads the body as markup.
QString NotificationBodyText(const QString &text);
