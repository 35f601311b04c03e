// The About window: the program's icon, title and version, the copyright and
// contact lines, the system and processor lines, and the SysInfo and Close
// buttons. It arrives with one of ten animations, picked by the clock's second,
// and leaves with a roll-up or a slide down off the screen.
#pragma once

#include "about/FrmAboutDesign.h"
#include "about/SystemInfo.h"
#include "language/Language.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QFontMetrics;

// Cores of the hints of the window's clickable controls.
inline constexpr tTextPair txtOpenHomepage = {"open the homepage", "открыть домашнюю страницу"};
inline constexpr tTextPair txtSendEmail = {"send eMail", "отправить eMail"};
inline constexpr tTextPair txtViewSystemInfo = {"view “System Information”",
                                                "просмотреть “Информацию о системе”"};

// The maker's details shown and opened by the window.
extern const QString kAboutHomePage;
extern const QString kAboutEmail;
extern const QString kAboutContactText;
// "Copyright © " + years + the maker.
QString CopyrightLine(const QString &years);
// " About for «name» ..." from the executable's file name, its extension replaced.
QString AboutCaptionFor(const QString &executableFileName);

// The processor line as it fits into width pixels in the font of metrics: whole when
// it fits, otherwise with the name cut short and ending in "…"; the head and the tail
// (the count and the speed) always stay whole.
QString FitProcessorLine(const tProcessorLine &line, const QFontMetrics &metrics, int width);

// What the window takes from its surroundings: the pause between animation steps,
// the clock's second that picks the animation, the processor's clock in MHz, the
// texts about the processor and the system's name. Tests shorten the pause, pick the
// second, the processor and the system.
struct tAboutEnvironment {
  std::function<void(std::uint32_t)> pause;
  std::function<int()> clockSecond;
  std::function<double()> measureCpuSpeed;
  std::function<tWindowsVersionEx()> queryProcessor;
  std::function<QString()> systemName;
};
// The real pause, local time, measurement, processor and system name.
tAboutEnvironment DefaultAboutEnvironment();
// What ShowAboutWindow gives the window it creates.
extern tAboutEnvironment AboutEnvironment;

class TfrmAbout : public TfrmAboutDesign {
  Q_OBJECT
public:
  // Builds the window and puts it at the start of its animation.
  TfrmAbout(const QString &version, const QString &years,
            const tAboutEnvironment &environment = AboutEnvironment, QWidget *parent = nullptr);
  ~TfrmAbout() override;

  void SetBetaVisible(bool visible);

  int AnimationMode() const { return mode_; }
  QPoint TargetPosition() const { return {targetLeft_, targetTop_}; }
  int Ratio() const { return ratio_; }
  int Step() const { return step_; }
  int ClientHeight() const;
  // True once the opening animation has finished.
  bool AtRest() const { return atRest_; }

  // Everything that the modal loop would run at its first activation: the caption
  // text, the centring of the copyright line and the opening animation. Runs once.
  void FormActivate();

  // A close request: ignored while the window slides in, otherwise the closing
  // animation runs and the window closes with result.
  void done(int result) override;


protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void ConnectHandlers();
  void FormCreate(const QString &version, const QString &years);
  void FormClose();
  void SetClientHeight(int height);
  void SnapAfterMove();
  void lblCopyrightClick();
  void lblTelephoneClick();
  void btnSysInfoClick();
  // Processes pending events and pauses one step; false when the window is gone.
  bool AnimationStep();

  tAboutEnvironment environment_;
  int mode_ = 0;
  int targetLeft_ = 0;
  int targetTop_ = 0;
  int savedClientHeight_ = kClientHeight;
  int savedWidth_ = 0;
  int savedHeight_ = 0;
  int step_ = 50;
  int ratio_ = 0;
  bool activationQueued_ = false;
  bool activated_ = false;
  bool opening_ = false;
  bool closing_ = false;
  bool atRest_ = false;
  bool escapePending_ = false; // Escape came while the window slid in
};

// Opens the About window modally with version, years and (when showBeta) the
// " BETA" mark, and destroys it when it has closed. A call while an About window
// is open does nothing.
void ShowAboutWindow(const QString &version, const QString &years, bool showBeta);
