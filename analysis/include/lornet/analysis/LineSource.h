#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace lornet {

// The longest piece of a line that a line source hands out.
inline constexpr qsizetype MaxLineLength = 4096;

// The lines of a log text as the analysis run reads them.
class LineSource
{
public:
    virtual ~LineSource() = default;

    // Lines in the text; an empty last line is not counted.
    virtual qint64 lineCount() const = 0;

    // Line `index` without its line break, at most MaxLineLength characters;
    // empty at or past the end. The view stays valid until the next call on
    // this source.
    virtual QStringView line(qint64 index) = 0;

    // Whether a line follows line `index`, that is index < lineCount() - 1.
    // Streaming sources override this to read only as far as they must; lines
    // before `index` are not asked for again after this call.
    virtual bool hasLineAfter(qint64 index) { return index < lineCount() - 1; }

    // Whether several threads may read the lines at once (lineCount(), line()
    // and hasLineAfter() only, while the text does not change), each view
    // staying valid until the text changes. Such a source holds its whole
    // text and keeps no state between reads.
    virtual bool readsConcurrently() const { return false; }

    // Whether several threads may read lines at once through readLine(), each
    // with a buffer of its own (while the text does not change): so may a
    // source that reads concurrently, and one that widens its lines to hand
    // them out, into the buffer it is given.
    virtual bool readsInParallel() const { return readsConcurrently(); }
    // Line `index` as line() gives it, read through `buffer` where the source
    // needs room to hand it out; the view stays valid until the next call
    // with the same buffer.
    virtual QStringView readLine(qint64 index, QString &buffer)
    {
        Q_UNUSED(buffer);
        return line(index);
    }
    // Whether the source keeps its lines one byte a character (Latin-1) and
    // hands them out so through latin1Line(), read as readLine() reads.
    virtual bool keepsLatin1() const { return false; }
    // Line `index` whole, one byte a character, when keepsLatin1(); the view
    // stays valid while the text does not change.
    virtual QLatin1StringView latin1Line(qint64 index)
    {
        Q_UNUSED(index);
        return {};
    }

    // Whether the source holds all its lines: lineCount() is known before any
    // line is read and stays while the lines are read, and hasLineAfter(index)
    // is index < lineCount() - 1.
    virtual bool holdsAllLines() const { return false; }
};

} // namespace lornet
