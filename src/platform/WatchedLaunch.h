// Starting another program (an argument list, never a shell) and watching it only
// while it launches: whether it could start, and whether it ended badly within a
// short watch. After that it runs on its own: nothing here ends it or waits for it,
// however long it runs; it is only reaped when it ends while we still run, and it
// outlives us when we end first. It is started with posix_spawn (the program is never
// forked whole) and watched through a pidfd on the event loop; it inherits no descriptor
// above 2 and gets the environment as the user gave it to us.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// Starts program (looked up on PATH when it has no '/') with arguments; its input is
// /dev/null and its output goes where ours goes. onEnd(failed) runs from the event
// loop once the watch is over: failed when the program could not be started, was
// killed by a signal or ended with a non-zero code within watch; not failed when it
// ended with code 0 or was still running when the watch ran out.
void LaunchWatched(const QString &program, const QStringList &arguments,
                   std::chrono::milliseconds watch, std::function<void(bool failed)> onEnd);

// How many launches are still being watched.
int LaunchesWatched();
