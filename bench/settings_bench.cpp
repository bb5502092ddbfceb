// SPDX-License-Identifier: MIT
// The cost of a hostile settings file: 64 MiB of short lines after the note's own keys. Prints
// how long reading it takes (what a start spends on it), how long a save of one changed value
// takes, and the peak memory of the process over what it held before, against the file's size:
// of the read alone, and of the save.
//   settings_bench [LINE [FORM]]    LINE: the short line repeated (default "x", two bytes with its
//                                   break); FORM: utf8 (default), utf8-bom or utf16 (with its mark)
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace
{

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray line = (argc > 1 ? QByteArray(argv[1]) : QByteArray("x")) + '\n';
    const QByteArray form = argc > 2 ? QByteArray(argv[2]) : QByteArray("utf8");
    const auto encoded = [&form](const QByteArray &utf8) {
        return form == "utf16"
                   ? QByteArray(QStringEncoder(QStringConverter::Utf16LE)(QString::fromUtf8(utf8)))
                   : utf8;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pinlet.ini"));
    {
        // Written a megabyte at a time, so that making it costs no memory worth counting.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray mark = form == "utf16"      ? QByteArray("\xFF\xFE")
                                : form == "utf8-bom" ? QByteArray("\xEF\xBB\xBF")
                                                     : QByteArray();
        file.write(mark + encoded("[form]\nleft=100\ntop=100\n[edit]\ntext=memo\n"));
        QByteArray lines;
        while (lines.size() + line.size() <= 512 * 1024)
            lines += line;
        const QByteArray chunk = encoded(lines);
        const qint64 size = 64 * 1024 * 1024 - 4096;
        while (file.size() + chunk.size() <= size)
            file.write(chunk);
    }
    const qint64 fileSize = QFile(path).size();
    const long baseKib = peakKib();

    QElapsedTimer timer;
    timer.start();
    std::optional<IniDocument> document = IniFile::load(path);
    if (!document)
        return 2;
    NoteSettings settings = NoteSettingsFile::read(*document);
    const qint64 readMs = timer.elapsed();
    const long readPeakKib = peakKib();
    document.reset();

    // A save as the note makes it (storeSettings): the file read again, one value changed and
    // merged, the new file written beside it and renamed over it, what the rename replaced
    // looked at.
    SettingsBase base;
    base.file = settings;
    base.note = settings;
    base.own.restart(settings, NoteSettingsFile::allKeys);
    NoteSettings mine = settings;
    mine.left += 1;
    timer.restart();
    const SettingsStored stored = storeSettings(path, base, mine);
    if (!stored || !stored.written)
        return 4;
    const qint64 saveMs = timer.elapsed();

    std::printf("file %.1f MiB of \"%s\\n\" lines in %s\n", double(fileSize) / 1048576.0,
                line.chopped(1).constData(), form.constData());
    std::printf("read  %lld ms\n", static_cast<long long>(readMs));
    std::printf("save  %lld ms\n", static_cast<long long>(saveMs));
    const double readTimes = double(readPeakKib - baseKib) * 1024.0 / double(fileSize);
    std::printf("read peak  %.0f MiB (%.1f x the file; goal 2.0 x: %s)\n",
                double(readPeakKib - baseKib) / 1024.0, readTimes,
                readTimes <= 2.0 ? "ok" : "MISSED");
    // The save holds more than the read: the peak since is the save's.
    std::printf("save peak  %.0f MiB (%.1f x the file) over the %.0f MiB the process held "
                "before\n",
                double(peakKib() - baseKib) / 1024.0,
                double(peakKib() - baseKib) * 1024.0 / double(fileSize), double(baseKib) / 1024.0);
    return 0;
}
