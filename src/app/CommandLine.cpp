/*
 * Turns the argument list into one tCommandLine. A parse error or a second URL gives a usage error
 * with the usage text; otherwise help comes first, then version, else the first positional
 * argument becomes the start-up address.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

QString ProgramVersion() {
  return QString::fromLatin1(TARVEL_VERSION);
}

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

tCommandLine ParseCommandLine(const QStringList &arguments) {
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("URL"), QString(), QStringLiteral("[URL]"));

  tCommandLine result;
  QString error;
  // parse() treats arguments[0] as the program name. The URL count is checked only after a clean
  // parse, so "tarvel a b" gets the one-URL message, not a parser error.
  if (!parser.parse(arguments))
    error = parser.errorText();
  else if (parser.positionalArguments().size() > 1)
    error = QStringLiteral("Only one URL can be given.");
  // Errors win over the options: "tarvel -h a b" yields caUsageError, not help.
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
    // When no branch is taken, the result stays as default-constructed.
    result.address = parser.positionalArguments().constFirst();
  }
  return result;
}
