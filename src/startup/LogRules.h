// Which messages of the program and of Qt reach stderr by default.
#pragma once

// Debug output is for whoever asks for it: every logging category's debug messages are off
// (libcurl's account of each failed attempt, in "tarvel.network", among them), warnings and
// worse stay on. QT_LOGGING_RULES (or QT_LOGGING_CONF) turns a category on again, since Qt
// weighs those after these rules: QT_LOGGING_RULES="tarvel.network.debug=true".
void SetDefaultLogRules();
