#include "transfer/ProgressView.h"

QLocale CountLocale() {
  QLocale locale;
  // The C locale leaves the separator out by default; the count always shows it.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
}

void tProgressView::SetCount(std::uint64_t count) {
  SetCountText(CountLocale().toString(static_cast<qulonglong>(count)));
}

void StepProgressBar(tProgressView &view) {
  const int position = view.BarPosition();
  view.SetBarPosition(position < view.BarMaximum() ? position + 1 : 0);
}
