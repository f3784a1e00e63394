/*
 * Builds the English texts for errors and for findings about damaged logs, filling in the values
 * passed by the caller. The functions keep no state, and the two file errors pass the system's
 * reason through systemReason first.
 */
#include "lornet/analysis/Messages.h"

#include "lornet/analysis/LineWidths.h"

using namespace Qt::StringLiterals;

namespace lornet::messages {

QString notAValidInteger(const QString &text)
{
    return u"'%1' is not a valid integer value"_s.arg(text);
}

QString listIndexOutOfBounds(qint64 index)
{
    // The number is shown as passed, so a caller that counts rows from 1 subtracts one first: grid
    // row 12 is reported as 11.
    return u"List index out of bounds (%1)"_s.arg(index);
}

QString argumentOutOfRange()
{
    return u"Argument out of range"_s;
}
QString gridIndexOutOfRange()
{
    return u"Grid index out of range"_s;
}

QString keyAlreadyExists(const QString &caption)
{
    return u"A key with the name of \"%1\" already exists"_s.arg(caption);
}

QString keyMayNotContainEqualsSign()
{
    return u"Key may not contain equals sign (\"=\")"_s;
}
QString dataRecordNeedsOneLine()
{
    return u"Data Record must be at least 1 Line"_s;
}

QString cannotOpenFile(const QString &path, const QString &reason)
{
    // Both values go into one arg call, so a "%2" inside the path is not taken for the place of
    // the reason.
    return u"Cannot open file \"%1\". %2"_s.arg(path, systemReason(reason));
}

QString cannotCreateFile(const QString &path, const QString &reason)
{
    return u"Cannot create file \"%1\". %2"_s.arg(path, systemReason(reason));
}

QString streamWriteError()
{
    return u"Stream write error"_s;
}
QString textExceedsMemoCapacity()
{
    return u"Text exceeds memo capacity"_s;
}
QString cannotFocusInvisibleWindow()
{
    return u"Cannot focus a disabled or invisible window"_s;
}
QString errorWhenParsingXmlFile()
{
    return u"There was an Error when parsing the XML-File"_s;
}

QString inLineWidths(const QString &message)
{
    // Joined rather than formatted, so percent signs in the message stay as they are.
    return u"Line widths: "_s + message;
}

QString notAValidWidth(const QString &text, qint32 largest)
{
    return u"'%1' is not a valid width (0 to %2)"_s.arg(text).arg(largest);
}

QString quotePrefixOnEveryLine(const QString &prefix)
{
    return u"Every line starts with \"%1\", as in a quoted reply."_s.arg(prefix);
}

QString blankLinesBeforeHeader(qint64 count)
{
    // Only a count of 1 takes the singular wording.
    return count == 1 ? u"1 blank line stands before the header."_s
                      : u"%1 blank lines stand before the header."_s.arg(count);
}

QString blankLinesBetweenRecords(qint64 count)
{
    return count == 1 ? u"1 blank line stands between records."_s
                      : u"%1 blank lines stand between records."_s.arg(count);
}

QString recordLinesDifferInLength()
{
    return u"Record lines differ in length, as when trailing blanks were removed: "
           u"set the line widths (for example %1)."_s.arg(DefaultLineWidthsText);
}

QString textLooksWrapped(qint64 width)
{
    return u"The text looks wrapped at %1 characters by a mail program; the rows are likely wrong."_s.arg(width);
}

QString recordLinesHoldTabs()
{
    return u"Record lines hold tab characters where blanks stood; the rows are likely wrong."_s;
}

QString systemReason(const QString &errorText)
{
    // Cuts blanks and full stops from the end and keeps those inside: "Access denied. " becomes
    // "Access denied". A text of nothing else, or an empty one, gives an empty string, since the
    // loop stops at 0.
    qsizetype end = errorText.size();
    while (end > 0 && (errorText[end - 1] == u' ' || errorText[end - 1] == u'.'))
        --end;
    return errorText.left(end);
}

} // namespace lornet::messages
