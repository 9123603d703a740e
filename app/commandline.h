#pragma once

#include <QString>
#include <QStringList>

namespace pevo {

// What the command line asks for. The toolkit's own options (-platform NAME,
// -style NAME, -reverse...) are skipped here and left to the toolkit; any
// other argument is an error, found before a display is needed.
struct CommandLine {
    enum class Action { Run, Help, Version, ExportHistory, Error };
    Action action = Action::Run;
    // Where settings and list files go; empty: the current directory.
    QString dataDir;
    // Started from the desktop entry: a data folder of its own and, with
    // the stand-in's endpoints, the stand-in.
    bool desktop = false;
    // For Action::ExportHistory: the file the visit history is written to,
    // "-" for standard output.
    QString exportTarget;
    // False with --no-history: visits are not kept.
    bool history = true;
    // For Action::Error: what was wrong, for the user.
    QString error;
};

// arguments without the program name.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText(const QString &dataDirForDesktop);
QString versionText();

} // namespace pevo
