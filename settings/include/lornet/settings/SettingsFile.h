#pragma once

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/Error.h"

#include <QByteArray>
#include <QString>

namespace lornet {

// What a settings file holds: the column layout and the texts of the two
// line-count boxes and of the line widths box, kept exactly as typed (no check
// that they are numbers).
struct SettingsValues
{
    TColumnLayout layout;
    QString skipLinesText;
    QString dataLinesText;
    // Written only when not empty; a file without it loads empty widths.
    QString lineWidthsText = {};

    friend bool operator==(const SettingsValues &, const SettingsValues &) = default;
};

// A well-formed file that cannot be applied (an element holding more than one
// text, a child of Data that is no element, a repeated caption). Its message is
// always messages::errorWhenParsingXmlFile(); the window shows it in a plain
// message box, unlike other failures.
class SettingsContentError : public Error
{
public:
    SettingsContentError();
};

// The pretty-printed UTF-8 document, one element per line, LF line ends, a
// final LF and no byte-order mark. Characters that XML 1.0 cannot hold at all
// (control characters other than tab, LF and CR) are left out.
QByteArray settingsDocument(const SettingsValues &values);

// Writes settingsDocument() by the save rule of OutputFile: a failure leaves an
// existing file untouched. Throws lornet::Error with the writer's message.
void saveSettingsFile(const QString &path, const SettingsValues &values);

// Reads a settings document into `inOut`, which changes only when the whole
// document was read. A document that is not well-formed, or has a document type
// declaration, throws lornet::Error: the reason, "\nLine: N", then "\n" and up
// to the first 40 characters of that line. A document that cannot be applied
// throws SettingsContentError.
void loadSettingsBytes(const QByteArray &bytes, SettingsValues &inOut);

// As loadSettingsBytes(); a file that cannot be read throws lornet::Error
// "Cannot open file "PATH". REASON" with the absolute path.
void loadSettingsFile(const QString &path, SettingsValues &inOut);

} // namespace lornet
