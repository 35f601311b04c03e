// The "Work" page's behaviour: the URL box's hint and its description for a screen reader,
// the scrolling prompt or the Download button that follows what the box holds, and the
// address history.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

class TfrmURLDesign;

// The hint of the empty URL box.
inline const QString kUrlBoxHint =
    QStringLiteral(" address “Uniform Resource Locator” sensitive to the register |");

class TWorkPage {
public:
  // design's controls are the page; it must outlive this object.
  explicit TWorkPage(TfrmURLDesign &design);

  // The box's text has changed: the hint, the description, the prompt or the Download
  // button, and the focus in the box.
  void Changed();
  // The text the box held at the last Changed.
  const QString &ChangedText() const { return changedText_; }

  // How the last download ended, as a screen reader hears it when the page comes back from
  // it; empty when the page came back any other way.
  void SetEndStatus(const QString &status);

  // The address goes to the top of the history, once, and the box is emptied.
  void Remember(const QString &address);

  static std::int32_t TextWidthOf(const QString &text, const QFont &font);

private:
  // The box's description: the end of the last download, the prompt's line while the box
  // is empty, then the hint.
  void UpdateDescription();

  TfrmURLDesign &design_;
  QString changedText_;
  QString endStatus_;
};
