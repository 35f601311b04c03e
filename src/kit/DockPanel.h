// A panel in the classic look: a face colour, an outer and an inner bevel of one
// pixel each with a border of the face colour between them, and children docked
// to its sides. Docked children are laid out as the window designs dock them:
// first those at the top (in the order they were docked), then the bottom, the
// left, the right, and last the client ones, which take the space that is left.
// Hidden children take no space.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <cstdint>

enum tBevel : std::uint8_t { bvNone, bvLowered, bvRaised };
enum tDock : std::uint8_t { dkNone, dkTop, dkBottom, dkLeft, dkRight, dkClient };

class TDockPanel : public QWidget {
  Q_OBJECT
public:
  explicit TDockPanel(QWidget *parent = nullptr);

  // Outer raised and inner none by default, as a new panel of the framework.
  void SetBevelOuter(tBevel bevel);
  void SetBevelInner(tBevel bevel);
  void SetBorderWidth(int pixels);
  // The face colour; invalid: the parent's background shows through.
  void SetColor(const QColor &color);

  // The rectangle left for docked children: inside the bevels and the border.
  QRect DockRect() const;

  // Docks child to a side. For the left and right docks, an auto-sized child
  // takes the width of its size hint (a label whose text changes); others keep
  // their width (left, right) or height (top, bottom). Re-docking a child moves
  // it behind the others of its side; dkNone leaves it where it is.
  void Dock(QWidget *child, tDock dock, bool autoSized = false);

  // Lays the docked children out again (also done on resize and on layout requests).
  void Realign();

protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  struct tDocked {
    QWidget *child;
    tDock dock;
    bool autoSized;
  };
  int BevelPixels() const;

  QList<tDocked> docked_;
  tBevel bevelOuter_ = bvRaised;
  tBevel bevelInner_ = bvNone;
  int borderWidth_ = 0;
  QColor color_;
};
