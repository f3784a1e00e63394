#pragma once

#include <QString>

// Every message text the user can meet, in one place.
namespace lornet::messages {

QString notAValidInteger(const QString &text);
QString listIndexOutOfBounds(qint64 index);
QString argumentOutOfRange();
QString gridIndexOutOfRange();
QString keyAlreadyExists(const QString &caption);
QString keyMayNotContainEqualsSign();
QString dataRecordNeedsOneLine();
QString cannotOpenFile(const QString &path, const QString &systemReason);
QString cannotCreateFile(const QString &path, const QString &systemReason);
QString streamWriteError();
QString textExceedsMemoCapacity();
QString cannotFocusInvisibleWindow();
QString errorWhenParsingXmlFile();

// The Line widths box: a conversion's message prefixed with the box's name.
QString inLineWidths(const QString &message);
QString notAValidWidth(const QString &text, qint32 largest);

// Findings about a log text damaged by mail.
QString quotePrefixOnEveryLine(const QString &prefix);
QString blankLinesBeforeHeader(qint64 count);
QString blankLinesBetweenRecords(qint64 count);
QString recordLinesDifferInLength();
QString textLooksWrapped(qint64 width);
QString recordLinesHoldTabs();

// The system's error text as messages quote it: without trailing blanks and full stops.
QString systemReason(const QString &errorText);

} // namespace lornet::messages
