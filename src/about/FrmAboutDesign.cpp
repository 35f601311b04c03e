/*
 * Builds the About dialog's widgets in code: a frameless dialog sized to the designed client area
 * plus caption bar and frame, a gradient caption bar, and nested dock panels holding the labels, a
 * separator line and two bitmap buttons. Three small helpers make plain-text labels, bevel-less
 * panels and form-face fonts, so each control takes only a few lines. Within a panel, the order of
 * the Dock calls decides where each control goes; on the version row, " BETA", the version and
 * "v.m" are docked to the right one after another. Only layout, colours, fonts, tab order and the
 * first focus are set here; the derived window fills in the texts and connects the handlers.
 */
#include "about/FrmAboutDesign.h"

#include "kit/Colors.h"
#include "kit/DockPanel.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/GradientCaption.h"
#include "kit/KitState.h"
#include "kit/RxLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornRxLabel.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>

namespace {

// A label of plain text: the system's name and the processor's come from outside
// (os-release, a hypervisor, a device tree) and are shown as they are, never as markup.
QLabel *MakeLabel(QWidget *parent, const QString &text, const QColor &color,
                  const QFont &font = QFont()) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  // Only a font that differs from a default QFont is applied, so a caller that passes none keeps
  // the font inherited from its parent, the form font set in BuildControls.
  if (font != QFont()) label->setFont(font);
  return label;
}

TDockPanel *MakePanel(QWidget *parent) {
  auto *panel = new TDockPanel(parent);
  // Layout panels get no outer bevel, so nesting draws no extra edges; only pnlGeneralPanel, made
  // directly, carries the lowered inner bevel.
  panel->SetBevelOuter(bvNone);
  return panel;
}

// Every form-face font goes through DesignFont with one family, so callers give only a size in
// pixels and an optional style.
QFont FormFont(int pixels, tFontStyles style = {}) {
  return DesignFont(QStringLiteral("MS Sans Serif"), pixels, style);
}

} // namespace

// Frameless, because the caption bar is drawn inside the dialog by RxGradientCaption and not by
// the window manager.
TfrmAboutDesign::TfrmAboutDesign(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  BuildControls();
}

// The controls with their settings as designed; the window fills in the texts (FormCreate)
// and connects its handlers.
void TfrmAboutDesign::BuildControls() {
  // Runs before the first font of this window is made below.
  InstallFontSubstitutes();
  setWindowTitle(QStringLiteral(" About"));
  setWindowIcon(ApplicationWindowIcon());
  QPalette face = palette();
  face.setColor(QPalette::Window, clBtnFace);
  face.setColor(QPalette::WindowText, clBlack);
  face.setColor(QPalette::Button, clBtnFace);
  face.setColor(QPalette::Light, clWhite);
  face.setColor(QPalette::Dark, clGray);
  setPalette(face);
  setFont(FormFont(11));
  // Width is 476 + 2·3 = 482 pixels; height is 179 + kCaptionBarHeight + 6.
  resize(kClientWidth + 2 * kFrameWidth, kClientHeight + kCaptionBarHeight + 2 * kFrameWidth);

  RxGradientCaption = new TRxGradientCaption(this);
  RxGradientCaption->SetGradientActive(true);
  RxGradientCaption->SetStartColor(clLime);
  RxGradientCaption->SetCaptionColor(clWhite);
  RxGradientCaption->SetCaptionFont(DesignFont(QStringLiteral("Trebuchet MS"), 19, fsBold));
  RxGradientCaption->SetCaption(QStringLiteral(" About"));
  // A dialog's menu: move and close. The About command would open this window in itself.
  for (QAction *action : RxGradientCaption->SystemMenu()->actions())
    if (action->isSeparator() || action->data().toInt() == kAboutCommand) action->setVisible(false);

  // The client area shows the designed contents at their designed size and cuts
  // off what does not fit while the window rolls or grows.
  clientArea_ = new QWidget(this);
  pnlGeneralPanel = new TDockPanel(clientArea_);
  pnlGeneralPanel->SetBevelInner(bvLowered);
  // Given a fixed geometry instead of being docked into clientArea_, so a shrinking client area
  // clips this panel rather than laying its children out again.
  pnlGeneralPanel->setGeometry(0, 0, kClientWidth, kClientHeight);

  pnlGeneralWork = MakePanel(pnlGeneralPanel);
  // Keeps the contents 5 pixels inside the lowered bevel; dkClient then gives this panel all of
  // the outer panel's inside.
  pnlGeneralWork->SetBorderWidth(5);
  pnlGeneralPanel->Dock(pnlGeneralWork, dkClient);

  // Icon and title.
  pnlIconTitle = MakePanel(pnlGeneralWork);
  // 64 pixels high to match the 64×64 icon docked at its left.
  pnlIconTitle->resize(pnlIconTitle->width(), 64);
  pnlGeneralWork->Dock(pnlIconTitle, dkTop);
  imgIcon = new QLabel(pnlIconTitle);
  imgIcon->resize(64, 64);
  pnlIconTitle->Dock(imgIcon, dkLeft);
  pnlTitleVM = MakePanel(pnlIconTitle);
  pnlIconTitle->Dock(pnlTitleVM, dkClient);
  pnlVersion = MakePanel(pnlTitleVM);
  // A 16-pixel version row at the bottom leaves the title, docked to the client area, the other 48
  // of the 64 pixels.
  pnlVersion->resize(pnlVersion->width(), 16);
  pnlTitleVM->Dock(pnlVersion, dkBottom);
  lblTitle = new TRxLabel(pnlTitleVM);
  // Without auto-size, the 37-pixel title keeps its docked size, and the centred alignment places
  // the text inside it.
  lblTitle->setAutoSize(false);
  lblTitle->setFont(DesignFont(QStringLiteral("Times New Roman"), 37, fsBold));
  lblTitle->setFontColor(clPurple);
  lblTitle->setAlignment(Qt::AlignCenter);
  lblTitle->SetShadowColor(clWhite);
  lblTitle->SetShadowSize(2);
  lblTitle->SetShadowPos(spRightTop);
  pnlTitleVM->Dock(lblTitle, dkClient);

  // Right to left: " BETA" at the right end, the version, then "v.m".
  lblBeta = MakeLabel(pnlVersion, QStringLiteral(" BETA"), clOlive,
                      DesignFont(QStringLiteral("Tahoma"), 13, fsBold));
  // A fixed 36×16 slot at the right end, so hiding it through SetBetaVisible only empties that
  // corner.
  lblBeta->resize(36, 16);
  pnlVersion->Dock(lblBeta, dkRight);
  lblVersion = new TRxLabel(pnlVersion);
  lblVersion->setFont(FormFont(13, fsBold));
  lblVersion->setFontColor(clNavy);
  pnlVersion->Dock(lblVersion, dkRight, true);
  lblVM = new TRxLabel(QStringLiteral("v.m"), pnlVersion);
  lblVM->setFont(FormFont(11));
  lblVM->setFontColor(clMaroon);
  lblVM->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  lblVM->SetShadowColor(clWhite);
  lblVM->SetShadowPos(spRightTop);
  pnlVersion->Dock(lblVM, dkRight, true);

  lblNull = new QLabel(pnlGeneralWork);
  lblNull->resize(lblNull->width(), 13);
  pnlGeneralWork->Dock(lblNull, dkTop);

  // The copyright line, centred by the spacer before it.
  pnlCopyright = MakePanel(pnlGeneralWork);
  pnlCopyright->resize(pnlCopyright->width(), 16);
  pnlCopyright->setFont(FormFont(13, fsBold));
  pnlGeneralWork->Dock(pnlCopyright, dkTop);
  lblDisp = new QLabel(pnlCopyright);
  lblDisp->resize(0, 16);
  pnlCopyright->Dock(lblDisp, dkLeft);
  lblCopyright = new TVornRxLabel(pnlCopyright);
  lblCopyright->setFontColor(clBlue);
  lblCopyright->SetShadowColor(clWhite);
  lblCopyright->SetShadowPos(spRightTop);
  lblCopyright->SetFontColorMove(clBlue);
  lblCopyright->SetShadowColorMove(clWhite);
  // The Move settings repeat the normal blue and white and add only the underline, so the
  // underline is the one visible change in that state.
  lblCopyright->SetFontStyleMove(fsBold | fsUnderline);
  pnlCopyright->Dock(lblCopyright, dkLeft, true);
  lblEnd = new QLabel(pnlCopyright);
  lblEnd->resize(5, 16);
  pnlCopyright->Dock(lblEnd, dkLeft);

  lblTelephone = new TVornRxLabel(pnlGeneralWork);
  lblTelephone->setFont(FormFont(13, fsBold));
  lblTelephone->setFontColor(clNavy);
  lblTelephone->SetShadowColor(clWhite);
  lblTelephone->SetShadowPos(spRightTop);
  lblTelephone->SetFontColorMove(clNavy);
  lblTelephone->SetShadowColorMove(clWhite);
  lblTelephone->SetFontStyleMove(fsBold | fsUnderline);
  // Placed at a fixed position in pnlGeneralWork, not docked: 119×16 pixels at (166, 104).
  lblTelephone->setGeometry(166, 104, 119, 16);

  // The system and processor lines beside the buttons.
  pnlInormation = MakePanel(pnlGeneralWork);
  // 41 pixels = the 2-pixel bevel + the 13-pixel system row + 26 pixels, which is the button
  // panel's height.
  pnlInormation->resize(pnlInormation->width(), 41);
  pnlGeneralWork->Dock(pnlInormation, dkBottom);
  BevelForm = new QFrame(pnlInormation);
  BevelForm->setFrameShape(QFrame::HLine);
  BevelForm->setFrameShadow(QFrame::Raised);
  BevelForm->resize(BevelForm->width(), 2);
  pnlInormation->Dock(BevelForm, dkTop);
  pnlWindows = MakePanel(pnlInormation);
  pnlWindows->resize(pnlWindows->width(), 13);
  pnlInormation->Dock(pnlWindows, dkTop);
  lblWindows = MakeLabel(pnlWindows, QStringLiteral("lblWindows"), clBlue);
  lblWindows->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pnlWindows->Dock(lblWindows, dkLeft, true);
  pnlCSDV = MakePanel(pnlWindows);
  pnlWindows->Dock(pnlCSDV, dkClient);
  // The value in lblCSDV is framed by ",   (" before it and ")" after it; its text is set later.
  lblCSDV_B = MakeLabel(pnlCSDV, QStringLiteral(",   ("), clBlack);
  pnlCSDV->Dock(lblCSDV_B, dkLeft, true);
  lblCSDV = MakeLabel(pnlCSDV, QString(), clOlive);
  pnlCSDV->Dock(lblCSDV, dkLeft, true);
  lblCSDV_E = MakeLabel(pnlCSDV, QStringLiteral(")"), clBlack);
  pnlCSDV->Dock(lblCSDV_E, dkLeft, true);

  pnlButton = MakePanel(pnlInormation);
  pnlButton->resize(165, 26);
  pnlInormation->Dock(pnlButton, dkRight);
  btnSysInfo = new TVornBitBtn(QStringLiteral("SysInfo..."), pnlButton);
  // SysInfo spans x 0–85 and Close spans 90–165, with a 5-pixel gap, filling the 165-pixel button
  // panel exactly.
  btnSysInfo->setGeometry(0, 0, 85, 25);
  btnSysInfo->setFont(FormFont(11, fsBold));
  btnSysInfo->setFontColor(clBlue);
  btnSysInfo->SetFontColorMove(clTeal);
  btnSysInfo->SetFontStyleMove(fsBold);
  btnSysInfo->setGlyph(Glyph(QStringLiteral("info")));
  btnSysInfo->setSpacing(2);
  // Neither button becomes the dialog's default when it takes the focus.
  btnSysInfo->setAutoDefault(false);
  btnClose = new TVornBitBtn(QStringLiteral("Close"), pnlButton);
  btnClose->setGeometry(90, 0, 75, 25);
  btnClose->setFont(FormFont(11, fsBold));
  btnClose->setFontColor(clRed);
  btnClose->SetFontColorMove(clFuchsia);
  btnClose->SetFontStyleMove(fsBold);
  btnClose->setGlyph(Glyph(QStringLiteral("cross")));
  btnClose->setAutoDefault(false);
  // The keyboard reaches the two links and the two buttons with Tab, Close first.
  lblCopyright->setFocusPolicy(Qt::StrongFocus);
  lblTelephone->setFocusPolicy(Qt::StrongFocus);
  setTabOrder(lblCopyright, lblTelephone);
  setTabOrder(lblTelephone, btnSysInfo);
  setTabOrder(btnSysInfo, btnClose);
  btnClose->setFocus(Qt::OtherFocusReason);

  // Docked last, it takes what the bevel, the system row and the button panel leave: the area left
  // of the buttons, with the 13-pixel processor row at its top.
  pnlInfo = MakePanel(pnlInormation);
  pnlInormation->Dock(pnlInfo, dkClient);
  lblInfo = MakeLabel(pnlInfo, QString(), clNavy);
  lblInfo->resize(lblInfo->width(), 13);
  pnlInfo->Dock(lblInfo, dkTop);
}
