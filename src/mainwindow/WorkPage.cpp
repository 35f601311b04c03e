#include "mainwindow/WorkPage.h"

#include "kit/DockPanel.h"
#include "kit/SecretPanel.h"
#include "mainwindow/ControlHint.h"
#include "mainwindow/FrmURLDesign.h"
#include "state/GuiState.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QSize>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

namespace {

// The room the box keeps beside its text before the text counts as too wide.
constexpr int kBoxTextRoom = 7;
// The height of an entry in the history list.
constexpr int kHistoryItemHeight = 20;

} // namespace

TWorkPage::TWorkPage(TfrmURLDesign &design) : design_(design) {}

void TWorkPage::Changed() {
  QComboBox *box = design_.cmbUrl;
  const QString text = box->currentText();
  changedText_ = text;
  if (TextWidthOf(text, box->font()) + kBoxTextRoom > box->width())
    SetHint(box, QStringLiteral(" ") + text + QStringLiteral(" |"));
  else if (text.isEmpty())
    SetHint(box, kUrlBoxHint);
  else
    SetHint(box, QString());
  UpdateDescription();
  // The prompt scrolls while the box is empty; the Download button shows once it holds text.
  design_.SecretPanel->setVisible(text.isEmpty());
  design_.pnlDownload->setVisible(design_.SecretPanel->isHidden());
  design_.pnlModeButtons->Realign();
  box->setFocus();
}

void TWorkPage::SetEndStatus(const QString &status) {
  endStatus_ = status;
  UpdateDescription();
}

void TWorkPage::UpdateDescription() {
  QComboBox *box = design_.cmbUrl;
  const bool empty = box->currentText().isEmpty();
  // What is typed ends the report of the last download.
  if (!empty) endStatus_.clear();
  const QString prompt =
      empty ? design_.SecretPanel->Lines().join(QLatin1Char(' ')) : QString();
  // A reader that takes the focus into the box hears the report, the prompt while the box
  // is empty (readers read the box, not the page around it), then the hint.
  QStringList description;
  for (const QString &part : {endStatus_, prompt})
    if (!part.isEmpty()) description.append(part + QLatin1Char('.'));
  description.append(kUrlBoxHint.section(QLatin1Char('|'), 0, 0).trimmed());
  // Each setting is an event for a reader, also when nothing changed: set only changes, so
  // that typing sends none.
  const QString boxDescription = description.join(QLatin1Char(' '));
  if (box->accessibleDescription() != boxDescription) box->setAccessibleDescription(boxDescription);
  // The page says what the scrolling prompt says while the box is empty.
  QWidget *page = design_._Notebook->widget(pgWork);
  if (page->accessibleDescription() != prompt) page->setAccessibleDescription(prompt);
}

void TWorkPage::Remember(const QString &address) {
  QComboBox *box = design_.cmbUrl;
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  const qsizetype index = items.indexOf(address); // case counts
  if (index != 0) {
    if (index > 0) box->removeItem(index);
    box->insertItem(0, address);
    box->setItemData(0, QSize(0, kHistoryItemHeight), Qt::SizeHintRole);
  }
  box->setCurrentIndex(-1);
  box->setEditText(QString());
}

std::int32_t TWorkPage::TextWidthOf(const QString &text, const QFont &font) {
  if (MeasureCanvas) return MeasureCanvas->TextWidth(text, font);
  return QFontMetrics(font).horizontalAdvance(text);
}
