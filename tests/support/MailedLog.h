#pragma once

// Generated logs and the damage mail does to them: trailing blanks stripped,
// reply quote prefixes, blank lines put in.

#include "AnalysisFakes.h"
#include "LogGenerator.h"

#include "lornet/analysis/AnalysisRun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

inline lornet::LogGeneratorOptions mailedLogOptions(lornet::LogLineBreak lineBreak = lornet::LogLineBreak::Lf)
{
    lornet::LogGeneratorOptions options;
    options.records = 12;
    options.lineBreak = lineBreak;
    return options;
}

// A pristine log of 12 records: 3 header lines, records of 3 lines, "End of Logs".
inline QString pristineLog(lornet::LogLineBreak lineBreak = lornet::LogLineBreak::Lf)
{
    return QString::fromLatin1(lornet::generateLog(mailedLogOptions(lineBreak)));
}

// Applies `change` to every line of a text whose lines end with LF or CR LF,
// keeping each line's break.
template<typename Change>
QString eachLine(const QString &text, Change &&change)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break; // after the final break
        QString &line = lines[i];
        const bool cr = line.endsWith(u'\r');
        if (cr)
            line.chop(1);
        line = change(line);
        if (cr)
            line += u'\r';
    }
    return lines.join(u'\n');
}

inline QString withoutTrailingBlanks(QString line)
{
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

inline QString stripped(const QString &text)
{
    return eachLine(text, withoutTrailingBlanks);
}

// Every line quoted; an empty line gets the prefix without its trailing blank,
// as mail writes a quoted empty line.
inline QString quoted(const QString &text, const QString &prefix)
{
    return eachLine(text, [&prefix](const QString &line) {
        return line.isEmpty() ? withoutTrailingBlanks(prefix) : prefix + line;
    });
}

// Lines longer than `width` broken after the last blank that fits, as a mail
// program (or fold -s) wraps text; the blank stays at the end of the piece.
inline QString wrapped(const QString &text, qsizetype width)
{
    return eachLine(text, [width](QString line) {
        QStringList pieces;
        while (line.size() > width) {
            const qsizetype blank = line.lastIndexOf(u' ', width - 1);
            const qsizetype cut = blank > 0 ? blank + 1 : width;
            pieces << line.first(cut);
            line = line.sliced(cut);
        }
        pieces << line;
        return pieces.join(u'\n');
    });
}

// Runs of blanks that end at a tab stop (every 8 characters) replaced by a
// tab, as a program does that turns blanks into tabs.
inline QString tabbed(const QString &text)
{
    return eachLine(text, [](const QString &line) {
        QString out;
        qsizetype blanks = 0;
        for (qsizetype column = 0; column < line.size(); ++column) {
            if (line[column] != u' ') {
                out += QString(blanks, u' ') + line[column];
                blanks = 0;
                continue;
            }
            ++blanks;
            if ((column + 1) % 8 == 0) {
                out += blanks > 1 ? u"\t"_s : u" "_s;
                blanks = 0;
            }
        }
        return out + QString(blanks, u' ');
    });
}

// Puts `blank` in as a line of its own before each of the given lines (0-based
// in `text`; a line named twice gets two).
inline QString withLinesBefore(const QString &text, QList<int> lines, const QString &blank = QString())
{
    const QString lineBreak = text.contains(u'\r') ? u"\r\n"_s : u"\n"_s;
    QStringList pieces = text.split(lineBreak);
    std::sort(lines.begin(), lines.end(), std::greater<>());
    for (const int line : lines)
        pieces.insert(line, blank);
    return pieces.join(lineBreak);
}

// The first line of record k (0-based) of a pristine log.
inline int recordStart(int k)
{
    return 3 + 3 * k;
}

// The rows the default layout cuts from a text with the given widths.
inline QList<QStringList> cutRows(const QString &text, const QString &widths)
{
    VectorLineSource lines = VectorLineSource::fromText(QString(text).remove(u'\r'));
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    RecordingPresentation list;
    lornet::AnalysisRun run;
    run.run({u"3"_s, u"3"_s, layout, widths}, lines, list);
    return list.rows;
}

// The rows a pristine log is made from.
inline QList<QStringList> generatedRows()
{
    const std::vector<QStringList> rows = lornet::expectedRows(mailedLogOptions());
    return QList<QStringList>(rows.begin(), rows.end());
}
