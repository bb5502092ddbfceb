// SPDX-License-Identifier: MIT
// Saves the settings file over and over, each time one consistent state: every number N and
// the text "state N" with padding. The crash-safety test kills it at random moments.
#include "core/IniFile.h"
#include "core/NoteSettings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = app.arguments().value(1);
    const QString padding(64 * 1024, u'p');
    // Tells the test that saving starts now, however long the start-up took.
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    for (int n = 1;; ++n) {
        NoteSettings s;
        s.top = s.left = s.width = s.colorF = s.colorM = s.height = n;
        s.text = QStringLiteral("state %1 ").arg(n) + padding;
        IniDocument document = IniFile::load(path).value_or(IniDocument());
        NoteSettingsFile::write(document, s);
        if (!IniFile::save(path, document))
            return 1;
    }
}
