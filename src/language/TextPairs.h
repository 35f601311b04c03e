// The shared text tables: every pair the windows show at run time.
// The exit question, the already-running line and the About hints live beside
// the code that shows them.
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
