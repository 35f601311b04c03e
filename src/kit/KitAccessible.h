// What a screen reader learns about the widgets that the kit paints itself: the
// shadow labels, the message text, the scrolling prompt, the caption bar and the
// gauge. Qt's own widgets describe themselves; these would otherwise be unnamed
// fillers. One factory serves them all; it is installed by the first of them
// created (InstallKitAccessibility). A window outside the kit takes a role of its
// own with SetAccessibleRole before anything asks for its description.
#pragma once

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

// Installs the factory once; every painted widget of the kit calls it when it is made.
void InstallKitAccessibility();

// The role the window or control gives itself (for example the alert role of a
// window that only tells the user something). Call before it is shown. A button
// given a role is pressed by a screen reader without waiting for its click to end.
void SetAccessibleRole(QWidget *widget, QAccessible::Role role);

// Tells a screen reader that what a painted widget shows has changed: its name
// (the text it paints) or its value (the gauge's percentage).
void NotifyNameChanged(QWidget *widget);
void NotifyValueChanged(QWidget *widget, int value);
// Tells a screen reader that a window which speaks to the user (an alert) has opened.
void NotifyAlert(QWidget *window);

// Sees every event that the calls above send, whether or not a screen reader listens
// (tests watch them with it). Returns the observer it replaces.
QAccessible::UpdateHandler SetKitEventObserver(QAccessible::UpdateHandler observer);

// A text as the eye reads it: access-key marks ("&") removed, "&&" kept as one
// "&", line breaks and tabs made single blanks.
QString SpokenText(const QString &text);
