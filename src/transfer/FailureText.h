// The words for why a step failed, in the interface language: the second line of the
// download's messages.
#pragma once

#include "platform/FailureCause.h"

#include <QString>

// One sentence for the cause; empty for none.
QString FailureText(const tFailureCause &cause);
// The message with its cause as a second line; the message alone when there is no cause.
QString WithCause(const QString &message, const tFailureCause &cause);
