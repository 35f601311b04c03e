// The program's own modal message dialog and its three show operations.
#pragma once

#include "kit/MessageKind.h"
#include "kit/Placement.h"

#include <QString>
#include <cstdint>

// Centred on the work area. True only when the first button was clicked.
bool ShowMessageCentred(const QString &text, std::uint8_t kind, bool stayOnTop = false);
// Centred over the owner frame when the dialog fits inside it, else on the work area. title
// is the dialog's window title; empty gives the program's (ProgramTitle). A question about
// another window's business (the save dialog's) carries that window's title.
bool ShowMessageOver(const tOwnerFrame &ownerFrame, const QString &text, std::uint8_t kind,
                     bool stayOnTop = false, const QString &title = QString());
// The exit question, centred on the work area; true for "Yes".
bool ConfirmExit();
// Closes the innermost open message dialog that shows text, as if no button had been
// clicked: its show operation returns false. Nothing happens when none shows it.
void CloseMessage(const QString &text);
