// Shots of the window kit: the message dialog of every kind, the caption bar,
// the gauge, the scrolling panel, the icon and the glyphs.
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/Gauge.h"
#include "kit/Glyphs.h"
#include "kit/GradientCaption.h"
#include "kit/MessageDialog.h"
#include "kit/SecretPanel.h"
#include "kit/VornMsg.h"
#include "language/TextPairs.h"
#include "screens/ShotRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::unique_ptr<QWidget> Dialog(const QString &text, std::uint8_t kind) {
  lastOwnerFrame.height = 0;
  return BuildMessageDialog(text, kind);
}

struct tKindShot {
  const char *name;
  std::uint8_t kind;
  const char *text;
};

const tKindShot kKindShots[] = {
    {"message_kind0_information", mkInformation, "Performs checking, interruption ignored"},
    {"message_kind1_error", mkError, "Wrong “Uniform Resource Locator” address"},
    {"message_kind2_warning_query", mkWarningQuery, "Error when loading. Remove the saved file?"},
    {"message_kind3_question", mkQuestion, "Are you sure you want to abort this process?"},
    {"message_kind4_confirm_exit", mkConfirmExit, "Leave now?"},
    {"message_kind5_alert", mkAlert, "Alert"},
    {"message_kind6_accent_question", mkAccentQuestion, "Accent question?"},
    {"message_kind7_accent_warning", mkAccentWarning, "Accent warning"},
    {"message_kind8_unknown", 8, "Kind 8: no icon, no sound"},
};

const bool kindShots = [] {
  for (const tKindShot &shot : kKindShots) {
    const QString text = QString::fromUtf8(shot.text);
    const std::uint8_t kind = shot.kind;
    RegisterShot(QString::fromLatin1(shot.name), [text, kind] { return Dialog(text, kind); });
  }
  return true;
}();

tShotRegistrar threeLines("message_three_lines", [] {
  return Dialog(QStringLiteral("First line of the message\r\nSecond line\n\tindented third with "
                               "an &access key && one ampersand"),
                mkInformation);
});

tShotRegistrar exitQuestion("message_confirm_exit",
                            [] { return Dialog(Text(txtConfirmExit), mkConfirmExit); });

// A frameless window of 480 x 70 with a caption bar on top.
std::unique_ptr<QWidget> CaptionWindow(bool gradient) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  window->setWindowTitle(QStringLiteral("Tarvel"));
  window->resize(480, 70);
  QPalette face = window->palette();
  face.setColor(QPalette::Window, clBtnFace);
  window->setPalette(face);
  window->setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto *caption = new TRxGradientCaption(window.get());
  layout->addWidget(caption);
  layout->addStretch();
  caption->SetGradientActive(gradient);
  if (gradient) {
    caption->SetStartColor(clLime);
    caption->SetCaptionFont(DesignFont(QStringLiteral("Trebuchet MS"), 19, fsBold));
    caption->SetCaption(QStringLiteral(" About for «Tarvel» ..."));
  } else {
    caption->SetCaptionFont(DesignFont(QStringLiteral("Times New Roman"), 21, fsBold));
    caption->SetCaption(QStringLiteral("Download from “Uniform Resource Locator” addresses"));
    caption->SetMinimizeButton(true);
  }
  return window;
}

tShotRegistrar captionGradient("caption_gradient", [] { return CaptionWindow(true); });
tShotRegistrar captionPlain("caption_plain", [] { return CaptionWindow(false); });

tShotRegistrar gauge("gauge_37", [] {
  auto widget = std::make_unique<TGauge>();
  widget->resize(222, 40);
  widget->SetForeColor(clLime);
  widget->SetBackColor(clRed);
  widget->setFont(DesignFont(QStringLiteral("Tahoma"), 27, fsBold));
  widget->SetMaxValue(1000);
  widget->SetProgress(370);
  return std::unique_ptr<QWidget>(std::move(widget));
});

// Faster than the program's pace so that the text has come in when grabbed.
tShotRegistrar secretPanel(
    "secret_panel",
    [] {
      auto panel = std::make_unique<TSecretPanel>();
      panel->resize(560, 36);
      panel->setFont(DesignFont(QStringLiteral("Times New Roman"), 21, fsBold | fsItalic));
      panel->SetTextColor(clOlive);
      panel->SetBackColor(clBtnFace);
      panel->AddLine(Text(txtEnterUrl));
      panel->SetStep(4);
      panel->SetInterval(10);
      panel->show();
      panel->SetActive(true);
      return std::unique_ptr<QWidget>(std::move(panel));
    },
    1300);

tShotRegistrar glyphs("icon_and_glyphs", [] {
  auto sheet = std::make_unique<QWidget>();
  auto *grid = new QGridLayout(sheet.get());
  auto *icon = new QLabel(sheet.get());
  icon->setPixmap(ApplicationIcon().scaled(128, 128));
  grid->addWidget(icon, 0, 0, 1, 3);
  const QStringList names{"cross", "check", "info", "download", "stop", "exit"};
  for (int i = 0; i < names.size(); ++i) {
    auto *glyph = new QLabel(sheet.get());
    glyph->setPixmap(Glyph(names[i]).scaled(64, 64));
    grid->addWidget(glyph, 1 + i / 3, i % 3);
  }
  return sheet;
});

} // namespace
