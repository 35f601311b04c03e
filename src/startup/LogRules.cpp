/*
 * Installs one rule that turns off debug output in every category.
 */
#include "startup/LogRules.h"

#include <QLoggingCategory>
#include <QString>

void SetDefaultLogRules() {
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}
