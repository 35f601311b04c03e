// Shots of the shadow label in its four shadow positions and of the hover
// button and hover label, each in its normal and its hovered look.
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/RxLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornRxLabel.h"
#include "screens/ShotRegistry.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>

namespace {

std::unique_ptr<QWidget> Sheet(const QColor &colour) {
  auto sheet = std::make_unique<QWidget>();
  QPalette palette = sheet->palette();
  palette.setColor(QPalette::Window, colour);
  sheet->setPalette(palette);
  sheet->setAutoFillBackground(true);
  return sheet;
}

void Hover(QWidget *control) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(control, &enter);
}

tShotRegistrar shadowLabels("shadow_label_positions", [] {
  auto sheet = Sheet(clWhite);
  auto *grid = new QGridLayout(sheet.get());
  const struct {
    tShadowPos pos;
    const char *name;
  } positions[] = {{spLeftTop, "left-top"},
                   {spRightTop, "right-top"},
                   {spLeftBottom, "left-bottom"},
                   {spRightBottom, "right-bottom"}};
  for (int i = 0; i < 4; ++i) {
    auto *label = new TRxLabel(QStringLiteral("Loading"), sheet.get());
    label->setFont(DesignFont(QStringLiteral("Times New Roman"), 48, fsBold));
    label->setFontColor(clRed);
    label->SetShadowColor(clNavy);
    label->SetShadowSize(3);
    label->SetShadowPos(positions[i].pos);
    label->setTransparent(true);
    grid->addWidget(label, (i / 2) * 2, i % 2);
    grid->addWidget(new QLabel(QString::fromLatin1(positions[i].name), sheet.get()),
                    (i / 2) * 2 + 1, i % 2);
  }
  // Fixed size, centred both ways, filled with its own colour.
  auto *check = new TRxLabel(QStringLiteral("Checking..."), sheet.get());
  check->setAutoSize(false);
  check->setFixedSize(460, 90);
  check->setAlignment(Qt::AlignCenter);
  check->setFont(DesignFont(QStringLiteral("Tahoma"), 64, fsBold));
  check->setFontColor(clPurple);
  check->SetShadowColor(clYellow);
  check->setColor(clAqua);
  grid->addWidget(check, 4, 0, 1, 2);
  return sheet;
});

TVornBitBtn *Button(QWidget *parent, const QString &caption, int pixelSize, tFontStyles style,
                    const QColor &colour, const QColor &colourMove, tFontStyles styleMove,
                    const QString &glyph, QSize size) {
  auto *button = new TVornBitBtn(caption, parent);
  button->setFont(DesignFont(QStringLiteral("MS Sans Serif"), pixelSize, style));
  button->setFontColor(colour);
  button->SetFontColorMove(colourMove);
  button->SetFontStyleMove(styleMove);
  if (!glyph.isEmpty()) button->setGlyph(Glyph(glyph));
  button->setFixedSize(size);
  return button;
}

TVornRxLabel *Line(QWidget *parent, const QString &caption, const QColor &colour) {
  auto *label = new TVornRxLabel(caption, parent);
  label->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 13, fsBold));
  label->setFontColor(colour);
  label->SetShadowColor(clWhite);
  label->SetShadowPos(spRightTop);
  label->SetFontColorMove(colour);
  label->SetShadowColorMove(clWhite);
  label->SetFontStyleMove(fsBold | fsUnderline);
  label->setTransparent(true);
  return label;
}

tShotRegistrar hoverControls("hover_controls", [] {
  auto sheet = Sheet(clBtnFace);
  auto *grid = new QGridLayout(sheet.get());
  grid->addWidget(new QLabel(QStringLiteral("normal"), sheet.get()), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("hovered"), sheet.get()), 0, 1);
  for (int hovered = 0; hovered < 2; ++hovered) {
    QWidget *parent = sheet.get();
    QWidget *controls[] = {
        Button(parent, QStringLiteral("Download"), 11, {}, clGreen, clTeal, {},
               QStringLiteral("download"), {85, 25}),
        Button(parent, QStringLiteral("Exit"), 11, {}, clRed, clFuchsia, {}, QStringLiteral("exit"),
               {55, 25}),
        Button(parent, QStringLiteral("Yes"), 13, fsBold, clGreen, clTeal, fsBold,
               QStringLiteral("check"), {90, 26}),
        Button(parent, QStringLiteral("Close"), 19, fsBold, clRed, clFuchsia, fsBold,
               QStringLiteral("cross"), {120, 28}),
        Button(parent, QStringLiteral("SysInfo..."), 11, fsBold, clBlue, clTeal, fsBold,
               QStringLiteral("info"), {85, 25}),
        Line(parent, QStringLiteral("Copyright © the maker"), clBlue),
        Line(parent, QStringLiteral("contact the maker"), clNavy),
    };
    int row = 1;
    for (QWidget *control : controls) {
      grid->addWidget(control, row++, hovered);
      if (hovered) Hover(control);
    }
    // A disabled button hovers too.
    TVornBitBtn *disabled = Button(parent, QStringLiteral("Close"), 11, fsBold, clRed, clFuchsia,
                                   fsBold, QStringLiteral("cross"), {75, 25});
    disabled->setEnabled(false);
    grid->addWidget(disabled, row, hovered);
    if (hovered) Hover(disabled);
  }
  return sheet;
});

} // namespace
