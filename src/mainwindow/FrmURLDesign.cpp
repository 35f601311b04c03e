#include "mainwindow/FrmURLDesign.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"
#include "kit/CycleBar.h"
#include "kit/DockPanel.h"
#include "kit/Fonts.h"
#include "kit/Gauge.h"
#include "kit/Glyphs.h"
#include "kit/GradientCaption.h"
#include "kit/KitState.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/SpeedButton.h"
#include "kit/VornBitBtn.h"
#include "kit/WindowFrame.h"
#include "kit/WindowSystem.h"
#include "mainwindow/TextLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace {

void SetTextColor(QWidget *widget, const QColor &color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

TDockPanel *NewPanel(QWidget *parent, tBevel inner, tBevel outer) {
  auto *panel = new TDockPanel(parent);
  panel->SetBevelOuter(outer);
  panel->SetBevelInner(inner);
  return panel;
}

// A page of the notebook: a bare container whose one panel fills it.
TDockPanel *NewPage(QStackedWidget *notebook) {
  auto *page = NewPanel(notebook, bvNone, bvNone);
  page->resize(TfrmURLDesign::kClientWidth, TfrmURLDesign::kClientHeight);
  notebook->addWidget(page);
  return page;
}

TRxLabel *NewShadowLabel(QWidget *parent, const QString &caption, const QFont &font,
                         const QColor &color, const QColor &shadow) {
  auto *label = new TRxLabel(caption, parent);
  label->setAutoSize(false);
  label->setTransparent(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(font);
  label->setFontColor(color);
  label->SetShadowColor(shadow);
  return label;
}

// An empty label that only takes room (the design's spacers).
QLabel *NewSpacer(QWidget *parent, int width, int height) {
  auto *label = new QLabel(parent);
  label->resize(width, height);
  return label;
}

} // namespace

TfrmURLDesign::TfrmURLDesign(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  BuildControls();
}

// The controls with their settings as designed; the window's SetupControls adds what is set
// at creation, and its handlers are connected by the window.
void TfrmURLDesign::BuildControls() {
  // A fixed single border around the caption bar and the client area.
  setFixedSize(kClientWidth + 2 * kWindowFrameWidth,
               kCaptionBarHeight + kClientHeight + 2 * kWindowFrameWidth);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, clBtnFace);
  palette.setColor(QPalette::WindowText, clBlack);
  setPalette(palette);
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  setWindowIcon(ApplicationWindowIcon());
  // A screen reader sees a window named by its title.
  SetAccessibleRole(this, QAccessible::Window);

  GradientCaption = new TRxGradientCaption(this);
  GradientCaption->setGeometry(kWindowFrameWidth, kWindowFrameWidth, kClientWidth,
                               kCaptionBarHeight);
  GradientCaption->SetCaptionFont(DesignFont(QStringLiteral("Times New Roman"), 21, fsBold));
  GradientCaption->SetCaptionColor(clWhite);
  GradientCaption->SetStartColor(clActiveCaption);
  GradientCaption->SetMinimizeButton(true);
  GradientCaption->SetCloseButton(true);

  _Notebook = new QStackedWidget(this);
  _Notebook->setGeometry(kWindowFrameWidth, kWindowFrameWidth + kCaptionBarHeight, kClientWidth,
                         kClientHeight);

  // Page 0, "NoInet".
  TDockPanel *page = NewPage(_Notebook);
  pnlNoInet = NewPanel(page, bvLowered, bvRaised);
  pnlNoInet->SetColor(clRed);
  page->Dock(pnlNoInet, dkClient);
  lblNoInet =
      NewShadowLabel(pnlNoInet, QString(),
                     DesignFont(QStringLiteral("Times New Roman"), 37, fsBold), clYellow, clNavy);
  pnlNoInet->Dock(lblNoInet, dkClient);
  btnNoInet = new TSpeedButton(pnlNoInet);
  btnNoInet->setGeometry(16, 48, 48, 22);
  btnNoInet->setText(QStringLiteral("Exit"));
  btnNoInet->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  SetTextColor(btnNoInet, clRed);
  btnNoInet->setIcon(QIcon(Glyph(QStringLiteral("exit"))));
  btnNoInet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // Page 1, "Work".
  page = NewPage(_Notebook);
  pnlGeneralPanel = NewPanel(page, bvLowered, bvRaised);
  page->Dock(pnlGeneralPanel, dkClient);
  pnlWorkingPanel = NewPanel(pnlGeneralPanel, bvNone, bvNone);
  pnlWorkingPanel->SetBorderWidth(5);
  pnlGeneralPanel->Dock(pnlWorkingPanel, dkClient);
  lblUrlTop = NewSpacer(pnlWorkingPanel, 0, 10);
  pnlWorkingPanel->Dock(lblUrlTop, dkTop);
  pnlUrlAdr = NewPanel(pnlWorkingPanel, bvNone, bvNone);
  pnlUrlAdr->resize(0, 28);
  pnlWorkingPanel->Dock(pnlUrlAdr, dkTop);
  lblUrl = new QLabel(QStringLiteral("URL"), pnlUrlAdr);
  lblUrl->resize(44, 28);
  lblUrl->setFont(DesignFont(QStringLiteral("Times New Roman"), 21, fsBold));
  SetTextColor(lblUrl, clMaroon);
  lblUrl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pnlUrlAdr->Dock(lblUrl, dkLeft);
  lblUrlNull = new QLabel(QStringLiteral(": "), pnlUrlAdr);
  lblUrlNull->resize(14, 28);
  lblUrlNull->setFont(DesignFont(QStringLiteral("Tahoma"), 21, fsBold));
  SetTextColor(lblUrlNull, clBlack);
  lblUrlNull->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pnlUrlAdr->Dock(lblUrlNull, dkLeft);
  pnlUrl = NewPanel(pnlUrlAdr, bvNone, bvNone);
  pnlUrlAdr->Dock(pnlUrl, dkClient);
  // The box lies over pnlUrl as a sibling of its label, so that a screen reader finds the
  // label of the box (SetupControls gives it pnlUrl's place).
  cmbUrl = new QComboBox(pnlUrlAdr);
  cmbUrl->setEditable(true);
  // The history is kept by the download flow; Enter never inserts, nothing completes.
  cmbUrl->setInsertPolicy(QComboBox::NoInsert);
  cmbUrl->setCompleter(nullptr);
  cmbUrl->setGeometry(0, 0, 145, 28);
  cmbUrl->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 16));
  {
    QPalette boxPalette = cmbUrl->palette();
    boxPalette.setColor(QPalette::Base, clWhite);
    boxPalette.setColor(QPalette::Text, clBlue);
    cmbUrl->setPalette(boxPalette);
  }
  cmbUrl->setEditText(QStringLiteral("cmbUrl"));
  // A screen reader names the box by the label before it ("URL:", as the two labels read);
  // the field inside is named by nothing, so that its text is all a reader takes for its
  // content.
  lblUrl->setBuddy(cmbUrl);
  lblUrl->setAccessibleName(lblUrl->text() + lblUrlNull->text().trimmed());
  cmbUrl->setAccessibleName(lblUrl->accessibleName());

  pnlModeButtons = NewPanel(pnlWorkingPanel, bvNone, bvNone);
  pnlModeButtons->resize(0, 25);
  pnlWorkingPanel->Dock(pnlModeButtons, dkBottom);
  SecretPanel = new TSecretPanel(pnlModeButtons);
  SecretPanel->setFont(DesignFont(QStringLiteral("Times New Roman"), 21, fsBold | fsItalic));
  SecretPanel->SetTextColor(clOlive);
  SecretPanel->SetBackColor(clBtnFace);
  // The prompt's pace, 33 pixels a second, in 2-pixel steps: every step costs a wake-up and
  // a round trip to the window system whatever it paints, and 1-pixel steps every 30 ms
  // would keep a core 1 % busy all day. Natively on Wayland the compositor's answers to every
  // step (frame done, buffer released) wake the program several times more, so there the
  // same pace goes in 3-pixel steps every 90 ms.
  const bool nativeWayland = !WindowsCanBePlaced();
  SecretPanel->SetInterval(nativeWayland ? 90 : 60);
  SecretPanel->SetStep(nativeWayland ? 3 : 2);
  pnlModeButtons->Dock(SecretPanel, dkClient);
  pnlDownload = NewPanel(pnlModeButtons, bvNone, bvNone);
  pnlDownload->resize(90, 25);
  btnDownload = new TVornBitBtn(QStringLiteral("Download"), pnlDownload);
  btnDownload->setGeometry(0, 0, 85, 25);
  btnDownload->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  btnDownload->setFontColor(clGreen);
  btnDownload->SetFontColorMove(clTeal);
  btnDownload->SetFontStyleMove({});
  btnDownload->setGlyph(Glyph(QStringLiteral("download")));
  // Enter on the focused button clicks it, as on the classic desktop.
  btnDownload->setAutoDefault(true);
  pnlExit = NewPanel(pnlModeButtons, bvNone, bvNone);
  pnlExit->resize(55, 25);
  btnExit = new TVornBitBtn(QStringLiteral("Exit"), pnlExit);
  btnExit->setGeometry(0, 0, 55, 25);
  btnExit->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  btnExit->setFontColor(clRed);
  btnExit->SetFontColorMove(clFuchsia);
  btnExit->SetFontStyleMove({});
  btnExit->setAutoDefault(true);
  // Exit sits at the right edge, Download left of it.
  pnlModeButtons->Dock(pnlExit, dkRight);
  pnlModeButtons->Dock(pnlDownload, dkRight);
  setTabOrder(cmbUrl, btnDownload);
  setTabOrder(btnDownload, btnExit);

  // Page 2, "Check".
  page = NewPage(_Notebook);
  pnlCheck = NewPanel(page, bvLowered, bvRaised);
  pnlCheck->SetColor(clAqua);
  page->Dock(pnlCheck, dkClient);
  lblCheck = NewShadowLabel(pnlCheck, QStringLiteral("Checking..."),
                            DesignFont(QStringLiteral("Tahoma"), 64, fsBold), clPurple, clYellow);
  pnlCheck->Dock(lblCheck, dkClient);

  // Page 3, "Load".
  page = NewPage(_Notebook);
  pnlLoading = NewPanel(page, bvLowered, bvRaised);
  page->Dock(pnlLoading, dkClient);
  lblLoading = NewShadowLabel(pnlLoading, QStringLiteral("Download"),
                              DesignFont(QStringLiteral("Times New Roman"), 48, fsBold | fsItalic),
                              clAqua, clNavy);
  pnlLoading->Dock(lblLoading, dkClient);
  pnlInformation = NewPanel(pnlLoading, bvNone, bvNone);
  pnlInformation->resize(444, 16);
  pnlInformation->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  SetTextColor(pnlInformation, clMaroon);
  lblInfo = new TTextLabel(QString(), pnlInformation);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblLoad = new TTextLabel(QString(), pnlInformation);
  lblLoad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblLoad->setFont(DesignFont(QStringLiteral("Tahoma"), 13, fsBold));
  SetTextColor(lblLoad, clBlack);
  // The count changes with every chunk; a screen reader hears it about once a second.
  lblLoad->SetSpokenInterval(kSpokenIntervalMs);
  lblByte = new TTextLabel(QStringLiteral(" byte "), pnlInformation);
  lblByte->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Right-docked from the right edge: " byte ", then the count, then the info text.
  pnlInformation->Dock(lblByte, dkRight, true);
  pnlInformation->Dock(lblLoad, dkRight, true);
  pnlInformation->Dock(lblInfo, dkRight, true);
  pnlLoadButton = NewPanel(pnlLoading, bvNone, bvNone);
  pnlLoadButton->resize(0, 30);
  pnlLoading->Dock(pnlLoadButton, dkBottom);
  lblLoad_Left = NewSpacer(pnlLoadButton, 5, 0);
  lblLoad_Right = NewSpacer(pnlLoadButton, 5, 0);
  lblLoad_Bottom = NewSpacer(pnlLoadButton, 0, 5);
  pnlLoadButton->Dock(lblLoad_Left, dkLeft);
  pnlLoadButton->Dock(lblLoad_Right, dkRight);
  pnlLoadButton->Dock(lblLoad_Bottom, dkBottom);
  pnlIndication = NewPanel(pnlLoadButton, bvNone, bvNone);
  pnlLoadButton->Dock(pnlIndication, dkClient);
  Gauge = new TGauge(pnlIndication);
  Gauge->resize(222, 25);
  Gauge->SetForeColor(clLime);
  Gauge->SetBackColor(clRed);
  Gauge->setFont(DesignFont(QStringLiteral("Tahoma"), 27, fsBold));
  Gauge->SetFontColor(clBlack);
  pnlIndication->Dock(Gauge, dkRight);
  ProgressBar = new TCycleBar(pnlIndication);
  ProgressBar->resize(222, 25);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  pnlIndication->Dock(ProgressBar, dkLeft);
  pnlStop = NewPanel(pnlLoadButton, bvNone, bvNone);
  pnlStop->resize(25, 25);
  pnlLoadButton->Dock(pnlStop, dkRight);
  btnStop = new TSpeedButton(pnlStop);
  btnStop->setGeometry(0, 0, 25, 25);
  btnStop->setAutoRaise(true);
  btnStop->setIcon(QIcon(Glyph(QStringLiteral("stop"))));
  // A screen reader's press returns at once; the Stop question opens after it.
  SetAccessibleRole(btnStop, QAccessible::Button);
  pnlInformation->raise();

  _Notebook->setCurrentIndex(pgWork);
}
