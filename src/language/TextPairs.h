// The text tables: every pair the windows show at run time, and the fixed English texts
// of the main window and the download. The exit question, the already-running line and the
// About hints live beside the code that shows them.
#pragma once

#include "language/Language.h"

inline constexpr tTextPair txtYes = {"Yes", "Да"};
inline constexpr tTextPair txtNo = {"No", "Нет"};
inline constexpr tTextPair txtClose = {"Close", "Закрыть"};
inline constexpr tTextPair txtCancel = {"Cancel", "Отменить"};
inline constexpr tTextPair txtRunningClose = {"Close", "Закрыть"};
inline constexpr tTextPair txtClickToClose = {" click here to close |",
                                              " нажмите здесь, чтобы закрыть |"};
inline constexpr tTextPair txtNoInternet = {"Computer is not connected to Internet",
                                            "Компьютер не подключен к Интернету"};
// The "not connected" page's line when the probe heard a proxy say why.
inline constexpr tTextPair txtProxyPassword = {"Not connected: proxy asks for a password",
                                               "Нет подключения: прокси-сервер требует пароль"};
inline constexpr tTextPair txtProxyRefused = {"Not connected: proxy refuses access",
                                              "Нет подключения: прокси-сервер отказывает в доступе"};
inline constexpr tTextPair txtUrlHint = {" Uniform Resource Locator |",
                                         " Унифицированный адрес ресурса |"};
inline constexpr tTextPair txtEnterUrl = {
    "Please enter “Uniform Resource Locator” address",
    "Пожалуйста, введите \"Унифицированный адрес ресурса\" адрес"};
inline constexpr tTextPair txtAssignTargetFile = {"Please assign target file",
                                                  "Пожалуйста, назначьте целевой файл"};
// The save dialog's questions about the chosen file; %1 is the file name (no folder), or the
// folder that is missing. They carry the save dialog's title.
inline constexpr tTextPair txtReplaceFile = {"%1 already exists.\nDo you want to replace it?",
                                             "%1 уже существует.\nЗаменить его?"};
inline constexpr tTextPair txtCreateFile = {"%1 does not exist.\nDo you want to create it?",
                                            "%1 не существует.\nСоздать его?"};
inline constexpr tTextPair txtPathMissing = {
    "%1\nThe path does not exist.\nCheck the path and try again.",
    "%1\nПуть не существует.\nПроверьте путь и попробуйте ещё раз."};
inline constexpr tTextPair txtWrongUrl = {"Wrong “Uniform Resource Locator” address",
                                          "Неправильный адрес “Uniform Resource Locator”"};
inline constexpr tTextPair txtBadFileName = {"File name is not specified or is invalid",
                                             "Имя файла не определено или недопустимо"};
inline constexpr tTextPair txtErrorLoading = {"Error loading", "Ошибка при загрузке"};
inline constexpr tTextPair txtAbortProcess = {"Are you sure you want to abort this process?",
                                              "Вы уверены, что хотите прервать этот процесс?"};
// Hints of the caption bar's buttons (the close button uses txtClickToClose).
inline constexpr tTextPair txtMinimizeHint = {" minimize the window |", " свернуть окно |"};
inline constexpr tTextPair txtSystemMenuHint = {" window menu |", " меню окна |"};
// What a screen reader calls the controls that show no text of their own.
inline constexpr tTextPair txtStopName = {"Stop", "Стоп"};
inline constexpr tTextPair txtProgressName = {"Download progress", "Ход загрузки"};
inline constexpr tTextPair txtIconInformation = {"Information", "Информация"};
inline constexpr tTextPair txtIconError = {"Error", "Ошибка"};
inline constexpr tTextPair txtIconWarning = {"Warning", "Предупреждение"};
inline constexpr tTextPair txtIconQuestion = {"Question", "Вопрос"};
// The desktop notification at the end of a download that the user was not watching.
inline constexpr tTextPair txtDownloadComplete = {"Download complete", "Загрузка завершена"};
inline constexpr tTextPair txtDownloadStopped = {"Download stopped", "Загрузка остановлена"};

// Fixed English texts of the main window and the download (not pairs).
inline constexpr const char *kExitHint = " close application and “EXIT” |";
inline constexpr const char *kStopHint = " click here to stop download |";
// The caption bar's text from the first activation on.
inline constexpr const char *kCaptionText = "Download from “Uniform Resource Locator” addresses";
// The refusals of a close request on the busy pages.
inline constexpr const char *kCheckingRefusal = "Performs checking, interruption ignored";
inline constexpr const char *kLoadingRefusal =
    "if you want to stop download, please click button «STOP»";
// Asked after a failed or stopped transfer that left data of its own behind.
inline constexpr const char *kRemoveQuestion = "Error when loading. Remove the saved file?";
// The info texts of the progress line.
inline constexpr const char *kInfoRemains = "It remains to download ";
inline constexpr const char *kInfoDownloaded = "Downloaded ";
// The progress line while a broken connection is being made again, and while the server
// has sent nothing for a while.
inline constexpr tTextPair txtConnectionLost = {"Connection lost; trying again…",
                                                "Соединение потеряно; повторная попытка…"};
inline constexpr tTextPair txtWaitingForServer = {"Waiting for the server…", "Ожидание сервера…"};

// Why a step failed: the line under the message. %1 is a status with its reason ("404 Not
// Found"), a name, a date, a number of seconds or the system's own words.
inline constexpr tTextPair txtCauseStatus = {"The server answered %1.", "Сервер ответил %1."};
inline constexpr tTextPair txtCauseUnauthorized = {
    "The server asks for a user name and password.",
    "Сервер запрашивает имя пользователя и пароль."};
// A proxy's failure: %1 is the proxy as host:port, never with its user or password.
inline constexpr tTextPair txtCauseProxyAuth = {
    "The proxy server %1 asks for a user name and password.",
    "Прокси-сервер %1 запрашивает имя пользователя и пароль."};
inline constexpr tTextPair txtCauseProxyStatus = {"The proxy server %1 answered %2.",
                                                  "Прокси-сервер %1 ответил %2."};
inline constexpr tTextPair txtCauseProxyNotFound = {"The proxy server %1 cannot be found.",
                                                    "Прокси-сервер %1 не найден."};
inline constexpr tTextPair txtCauseProxyMalformed = {
    "The proxy server's address %1 is not valid.",
    "Адрес прокси-сервера %1 недопустим."};
inline constexpr tTextPair txtCauseProxyRefused = {
    "The proxy server %1 refused the connection.",
    "Прокси-сервер %1 отказал в соединении."};
inline constexpr tTextPair txtCauseProxyUnreachable = {
    "The proxy server %1 cannot be reached (%2).", "Прокси-сервер %1 недоступен (%2)."};
inline constexpr tTextPair txtCauseProxyTimedOut = {
    "The proxy server %1 did not answer within %2.",
    "Прокси-сервер %1 не ответил в течение %2."};
inline constexpr tTextPair txtCauseProxyFailed = {
    "The proxy server %1 could not connect to the server.",
    "Прокси-сервер %1 не смог соединиться с сервером."};
inline constexpr tTextPair txtCauseRedirectWithoutTarget = {
    "The server answered %1 without saying where to.",
    "Сервер ответил %1, но не указал, куда перейти."};
inline constexpr tTextPair txtCauseTooManyRedirects = {
    "The server redirected too many times.",
    "Сервер перенаправлял запрос слишком много раз."};
inline constexpr tTextPair txtCauseRedirectNotWeb = {
    "The server redirected to an address that is not http or https.",
    "Сервер перенаправил запрос на адрес, который не является адресом http или https."};
inline constexpr tTextPair txtCauseCertExpired = {
    "The server's certificate has expired (valid until %1).",
    "Срок действия сертификата сервера истёк (действовал до %1)."};
inline constexpr tTextPair txtCauseCertNotYetValid = {
    "The server's certificate is not valid yet (valid from %1).",
    "Сертификат сервера ещё не действует (действует с %1)."};
inline constexpr tTextPair txtCauseCertSelfSigned = {
    "The server's certificate is self-signed: nobody vouches for it.",
    "Сертификат сервера самоподписанный: никто за него не ручается."};
inline constexpr tTextPair txtCauseCertUnknownAuthority = {
    "The server's certificate comes from an authority this computer does not trust.",
    "Сертификат сервера выдан центром, которому этот компьютер не доверяет."};
inline constexpr tTextPair txtCauseCertWrongHost = {
    "The server's certificate is for another name (%1).",
    "Сертификат сервера выдан для другого имени (%1)."};
inline constexpr tTextPair txtCauseTlsNotSpoken = {
    "The server does not speak a secure connection on this port (try http://).",
    "Сервер не поддерживает защищённое соединение на этом порту (попробуйте http://)."};
inline constexpr tTextPair txtCauseTlsTooOld = {
    "The server's security settings are too old to connect safely.",
    "Настройки безопасности сервера слишком устарели, чтобы соединиться безопасно."};
inline constexpr tTextPair txtCauseTlsFailed = {"The secure connection failed.",
                                                "Не удалось установить защищённое соединение."};
inline constexpr tTextPair txtCauseNameNotResolved = {"No server is known by the name %1.",
                                                      "Сервер с именем %1 не найден."};
inline constexpr tTextPair txtCauseConnectionRefused = {"The server refused the connection.",
                                                        "Сервер отказал в соединении."};
inline constexpr tTextPair txtCauseUnreachable = {"The server cannot be reached (%1).",
                                                  "Сервер недоступен (%1)."};
inline constexpr tTextPair txtCauseNoAnswer = {
    "The server closed the connection without an answer.",
    "Сервер закрыл соединение, не ответив."};
// %1 is the number of seconds with its word (txtSecond, txtSeconds).
inline constexpr tTextPair txtCauseTimedOut = {"The server did not answer within %1.",
                                               "Сервер не ответил в течение %1."};
inline constexpr tTextPair txtCauseStalled = {"The server sent nothing for %1.",
                                              "Сервер ничего не присылал в течение %1."};
inline constexpr tTextPair txtSecond = {"%1 second", "%1 секунды"};
inline constexpr tTextPair txtSeconds = {"%1 seconds", "%1 секунд"};
inline constexpr tTextPair txtCauseCutShort = {
    "The connection broke off before the end of the file.",
    "Соединение прервалось до конца файла."};
// %1 is a duration with its word (txtMinute, txtMinutes, txtSecond, txtSeconds).
inline constexpr tTextPair txtCauseGaveUp = {
    "The connection broke off and did not come back within %1.",
    "Соединение прервалось и не восстановилось в течение %1."};
inline constexpr tTextPair txtMinute = {"%1 minute", "%1 минуты"};
inline constexpr tTextPair txtMinutes = {"%1 minutes", "%1 минут"};
inline constexpr tTextPair txtCauseRangeMismatch = {
    "The server sent another part of the file than the one asked for.",
    "Сервер прислал не ту часть файла, которую у него запросили."};
inline constexpr tTextPair txtCauseDiskFull = {"The disk is full (%1).", "Диск заполнен (%1)."};
inline constexpr tTextPair txtCauseNotWritable = {"The file may not be written here (%1).",
                                                  "Здесь нельзя записать файл (%1)."};
inline constexpr tTextPair txtCauseWriteFailed = {"The file could not be written (%1).",
                                                  "Не удалось записать файл (%1)."};
inline constexpr tTextPair txtCauseBadAddress = {
    "The address is not a valid http or https address.",
    "Адрес не является допустимым адресом http или https."};
inline constexpr tTextPair txtCauseStartFailed = {"The request could not be started (%1).",
                                                  "Не удалось начать запрос (%1)."};
// %1 is libcurl's result code: a number to quote, never its text.
inline constexpr tTextPair txtCauseOther = {"The transfer failed (error %1).",
                                            "Передача не удалась (ошибка %1)."};
inline constexpr tTextPair txtCauseUnknown = {"The transfer failed.", "Передача не удалась."};
