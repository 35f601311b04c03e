// What a screen reader learns about the widgets that the kit paints itself: the
// shadow labels, the message text, the scrolling prompt, the caption bar, the
// gauge and the cycling bar. Qt's own widgets describe themselves; these would otherwise be unnamed
// fillers. One factory serves them all (InstallKitAccessibility); it knows the widget
// classes, which announce their changes through AccessibleEvents.h. A window outside the
// kit takes a role of its own with SetAccessibleRole before anything asks for its
// description.
#pragma once

#include "kit/AccessibleEvents.h"

#include <QAccessible>
#include <QAccessibleWidget>

class TKitAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  TKitAccessible(QWidget *widget, QAccessible::Role role);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;
  void *interface_cast(QAccessible::InterfaceType type) override;

  // The value of a progress bar (the gauge): the whole percentage, 0 to 100.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant &) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

  // The press action of a link or a button clicks it after the call has returned,
  // so that a question or window it opens does not keep the screen reader waiting.
  QStringList actionNames() const override;
  void doAction(const QString &actionName) override;

private:
  bool IsLink() const;
  bool IsPressable() const;
};

// Installs the factory once. The program's application object does it as it starts, before
// any window is made.
void InstallKitAccessibility();
