// Shots of the message dialog with a message and the cause under it, as a failed check or
// transfer shows them, in the interface language (LANG=ru_RU.UTF-8 for the Russian
// halves); and every kind with a two-line text.
#include "kit/MessageDialog.h"
#include "kit/VornMsg.h"
#include "language/TextPairs.h"
#include "screens/ShotRegistry.h"

namespace {

// The remove question is a fixed English text, not a pair.
constexpr tTextPair kRemoveQuestion = {"Error when loading. Remove the saved file?",
                                       "Error when loading. Remove the saved file?"};

struct tCauseShot {
  const char *name;
  tTextPair message;
  tTextPair cause;
  std::uint8_t kind;
};

const tCauseShot kCauseShots[] = {
    {"message_cause_wrong_url_404", txtWrongUrl,
     {"The server answered 404 Not Found.", "Сервер ответил 404 Not Found."}, mkError},
    {"message_cause_wrong_url_expired", txtWrongUrl,
     {"The server's certificate has expired (valid until 2025-06-01).",
      "Срок действия сертификата сервера истёк (действителен до 2025-06-01)."},
     mkError},
    {"message_cause_wrong_url_long_name", txtWrongUrl,
     {"No server is known by the name "
      "downloads-of-the-quarterly-reports.regional-office.example-company-name.example.",
      "Сервер с именем "
      "downloads-of-the-quarterly-reports.regional-office.example-company-name.example "
      "неизвестен."},
     mkError},
    {"message_cause_remove_disk_full", kRemoveQuestion,
     {"The disk is full.", "Диск заполнен."}, mkWarningQuery},
    {"message_cause_error_loading_password", txtErrorLoading,
     {"The server asks for a user name and password.",
      "Сервер запрашивает имя пользователя и пароль."},
     mkError},
    {"message_cause_error_loading_silent", txtErrorLoading,
     {"The server did not answer within 15 seconds.", "Сервер не ответил за 15 секунд."},
     mkError},
};

std::unique_ptr<QWidget> Dialog(const QString &text, std::uint8_t kind) {
  lastOwnerFrame.height = 0;
  return BuildMessageDialog(text, kind);
}

const bool causeShots = [] {
  for (const tCauseShot &shot : kCauseShots) {
    const tCauseShot copy = shot;
    RegisterShot(QString::fromLatin1(shot.name), [copy] {
      return Dialog(Text(copy.message) + QLatin1Char('\n') + Text(copy.cause), copy.kind);
    });
  }
  for (std::uint8_t kind = 0; kind <= 8; ++kind)
    RegisterShot(QStringLiteral("message_kind%1_two_lines").arg(kind), [kind] {
      const tTextPair text = {"First line of the message\nThe second line says why.",
                              "Первая строка сообщения\nВторая строка говорит почему."};
      return Dialog(Text(text), kind);
    });
  return true;
}();

} // namespace
