#include "language/Language.h"

tLanguage interfaceLanguage = lnEnglish;

QString Text(const tTextPair &pair) {
  return QString::fromUtf8(pair[interfaceLanguage]);
}
