// Shot of the cursor set: the first frame of each of the six numbered cursors,
// twice the size, with its hot spot marked in red.
#include "ShotRegistry.h"
#include "startup/CursorSet.h"

#include <QPainter>

namespace {

class tCursorSheet : public QWidget {
public:
  tCursorSheet() {
    setWindowTitle(QStringLiteral("Cursors"));
    setFixedSize(Columns * Cell + 2 * Margin, Cell + LabelHeight + 2 * Margin);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    static const char *const names[] = {"1 arrow",   "2 hand",    "3 wait",
                                        "4 size NS", "5 size WE", "6 move"};
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xE0));
    for (int n = 1; n <= Columns; ++n) {
      const QRect cell(Margin + (n - 1) * Cell, Margin, Cell, Cell);
      const QRect picture(cell.center() - QPoint(32, 32), QSize(64, 64));
      painter.setPen(QColor(0xC0, 0xC0, 0xB0));
      painter.drawRect(picture.adjusted(-1, -1, 0, 0));
      const QCursor cursor = CursorOfNumber(n);
      painter.drawPixmap(picture, cursor.pixmap());
      const QPoint hot = picture.topLeft() + cursor.hotSpot() * 2;
      painter.fillRect(QRect(hot, QSize(2, 2)), Qt::red);
      painter.setPen(Qt::black);
      painter.drawText(QRect(cell.left(), cell.bottom(), Cell, LabelHeight), Qt::AlignCenter,
                       QString::fromLatin1(names[n - 1]));
    }
  }

private:
  static constexpr int Columns = 6;
  static constexpr int Cell = 80;
  static constexpr int LabelHeight = 20;
  static constexpr int Margin = 8;
};

tShotRegistrar cursorShot("cursors", [] {
  InstallCursorSet(); // the frames shown are the first ones of a fresh set
  return std::unique_ptr<QWidget>(new tCursorSheet);
});

} // namespace
