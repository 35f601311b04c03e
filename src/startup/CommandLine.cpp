/*
 * Turns the program's argument list into one action for the caller. Qt's own options are stripped
 * first, and the rest goes through a QCommandLineParser that knows only help, version and one
 * optional URL. An error takes precedence over help, and help over version. The result carries the
 * text to print, so no application object or display is needed.
 */
#include "startup/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>
#include <iterator>

QString ProgramVersion() {
  return QString::fromLatin1(TARVEL_VERSION);
}

// Shared by the help output and by every usage error, which prints it after the error line.
static QString UsageText() {
  return QStringLiteral("Usage: tarvel [options] [URL]\n"
                        "Downloads one file from a web address.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help     Show this help and exit.\n"
                        "  -v, --version  Show the version and exit.\n"
                        "\n"
                        "Arguments:\n"
                        "  URL            An address to put in the URL box at start;\n"
                        "                 press Download to fetch it.\n");
}

// Qt's own options: Qt takes them from the arguments when the application object is
// made, so they are no concern of ours. Either spelling, "-name" or "--name".
static const char *const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "visual", "session",
    "style", "stylesheet"};
static const char *const kQtFlags[] = {"reverse", "sync", "nograb", "dograb", "widgetcount"};
// Those that also take their value after "=".
static const char *const kQtOptionsWithEquals[] = {"qmljsdebugger", "style", "stylesheet"};

// Walks the list once and keeps the program name, every argument not starting with a dash, and
// everything from "--" on. For example, {"tarvel","-style","fusion","-style=x","u"} gives
// {"tarvel","u"}.
QStringList WithoutQtOptions(const QStringList &arguments) {
  QStringList ours;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // mid(i) includes the "--" itself, so the parser still sees the end-of-options marker and
    // takes what follows as positional.
    if (argument == QLatin1String("--")) {
      ours.append(arguments.mid(i));
      break;
    }
    // Index 0 is the program name, which QCommandLineParser expects and skips, so it is kept even
    // if it starts with a dash.
    if (i == 0 || !argument.startsWith(u'-')) {
      ours.append(argument);
      continue;
    }
    // One or two leading dashes are dropped, so "-platform" and "--platform" both give "platform".
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const auto is = [&name](const auto &names) {
      return std::any_of(std::begin(names), std::end(names),
                         [&name](const char *qt) { return name == QLatin1String(qt); });
    };
    // Matches "style=fusion" and the like. A name equal to "style" is already caught by
    // kQtOptionsWithValue.
    const bool isWithEquals = std::any_of(
        std::begin(kQtOptionsWithEquals), std::end(kQtOptionsWithEquals), [&name](const char *qt) {
          return name.startsWith(QLatin1String(qt) + QLatin1Char('='));
        });
    // When the option is the last argument, skipping its value just ends the loop, since the loop
    // condition is checked before any read.
    if (is(kQtOptionsWithValue))
      ++i; // and its value
    else if (!is(kQtFlags) && !isWithEquals)
      ours.append(argument);
  }
  return ours;
}

// With no error, help and no URL, the result stays caRun with an empty address. For example,
// "tarvel -h -v" gives caHelp.
tCommandLine ParseCommandLine(const QStringList &arguments) {
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  // An empty description; the syntax "[URL]" is all the parser's help would show.
  parser.addPositionalArgument(QStringLiteral("URL"), QString(), QStringLiteral("[URL]"));

  tCommandLine result;
  QString error;
  // parse() rather than process(), so the parser neither prints nor exits; all output is left to
  // the caller through result.text.
  if (!parser.parse(WithoutQtOptions(arguments)))
    error = parser.errorText();
  else if (parser.positionalArguments().size() > 1)
    error = QStringLiteral("Only one URL can be given.");
  if (!error.isEmpty()) {
    result.action = caUsageError;
    result.text = QStringLiteral("tarvel: ") + error + QLatin1Char('\n') + UsageText();
  } else if (parser.isSet(help)) {
    result.action = caHelp;
    result.text = UsageText();
  } else if (parser.isSet(version)) {
    result.action = caVersion;
    result.text = QStringLiteral("Tarvel ") + ProgramVersion() + QLatin1Char('\n');
  } else if (!parser.positionalArguments().isEmpty()) {
    result.address = parser.positionalArguments().constFirst();
  }
  return result;
}
