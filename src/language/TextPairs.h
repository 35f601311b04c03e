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
