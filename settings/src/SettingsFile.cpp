#include "lornet/settings/SettingsFile.h"

#include "lornet/analysis/Messages.h"
#include "lornet/logfile/InputFile.h"
#include "lornet/logfile/OutputFile.h"

#include <QDomDocument>
#include <QStringConverter>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lornet {

SettingsContentError::SettingsContentError()
    : Error(messages::errorWhenParsingXmlFile())
{
}

namespace {

bool isXmlWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Characters that XML 1.0 cannot hold at all: control characters other than
// tab, LF and CR, and U+FFFE and U+FFFF. They are left out of the file.
bool isLeftOut(QChar c)
{
    return (c.unicode() < 0x20 && !isXmlWhitespace(c)) || c.unicode() >= 0xFFFE;
}

// Element and text content only: the file never holds attributes.
QString escapedText(const QString &text)
{
    // Text of blanks, tabs and line breaks alone would read back as the layout
    // between elements and be dropped: written as character references it
    // stays. Decided on what is written, without the characters left out.
    const bool onlyWhitespace
        = std::all_of(text.begin(), text.end(), [](QChar c) { return isXmlWhitespace(c) || isLeftOut(c); });
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                escaped += u"&amp;"_s;
                break;
            case u'<':
                escaped += u"&lt;"_s;
                break;
            case u'>':
                escaped += u"&gt;"_s;
                break;
            // A raw CR would come back as LF: a parser normalises line ends.
            case u'\r':
                escaped += u"&#13;"_s;
                break;
            case u' ':
            case u'\t':
            case u'\n':
                if (onlyWhitespace)
                    escaped += u"&#"_s + QString::number(c.unicode()) + u';';
                else
                    escaped += c;
                break;
            default:
                if (!isLeftOut(c))
                    escaped += c;
        }
    }
    return escaped;
}

class DocumentLines
{
public:
    void open(int depth, const QString &name) { add(depth, u'<' + name + u'>'); }
    void close(int depth, const QString &name) { add(depth, u"</"_s + name + u'>'); }
    void textElement(int depth, const QString &name, const QString &text)
    {
        const QString escaped = escapedText(text);
        add(depth, escaped.isEmpty() ? u'<' + name + u"/>"_s : u'<' + name + u'>' + escaped + u"</"_s + name + u'>');
    }
    void add(int depth, const QString &line) { m_text += QString(depth * 2, u' ') + line + u'\n'; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The description of a fault: reason, the line number, and up to the first 40
// characters of that line of the source.
QString parseFailureMessage(const QString &reason, qint64 line, const QByteArray &source)
{
    QString lineText;
    if (line >= 1) {
        const auto encoding = QStringConverter::encodingForData(source, u'<');
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        const QString text = decoder(source);
        // Counts CR LF, CR and LF as one line break each, as the parser does.
        qint64 current = 1;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size() && current < line; ++i) {
            if (text[i] != u'\r' && text[i] != u'\n')
                continue;
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++current;
            start = i + 1;
        }
        if (current == line) {
            qsizetype end = start;
            while (end < text.size() && end - start < 40 && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            lineText = text.mid(start, end - start);
        }
    }
    return reason + u"\nLine: "_s + QString::number(line) + u'\n' + lineText;
}

// A settings file never needs a document type declaration, and its internal
// entities let a small file expand into hundreds of megabytes: such a document
// is refused. The tree is built here rather than by QDomDocument::setContent,
// whose parser also drops text made only of Unicode white space (a no-break
// space, for one); only text written as XML white space is dropped.
QDomDocument parsedDocument(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QDomDocument document;
    // Null at the document level: a document has no node of its own until a
    // first node is created.
    QDomNode current;
    // A settings file is four levels deep. Far deeper nesting is refused: each
    // level makes appending a node slower, and freeing the tree recurses per level.
    constexpr int MaxDepth = 256;
    int depth = 0;
    const auto append
        = [&](const QDomNode &node) { return (current.isNull() ? QDomNode(document) : current).appendChild(node); };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD: {
                // The token ends on the current line; report the line where it begins.
                const qint64 line = reader.lineNumber() - reader.text().trimmed().count(u'\n');
                throw Error(parseFailureMessage(u"A document type declaration is not allowed in a settings file."_s,
                                                line, bytes));
            }
            case QXmlStreamReader::StartElement:
                if (++depth > MaxDepth)
                    throw Error(parseFailureMessage(u"Elements are nested more than %1 levels deep."_s.arg(MaxDepth),
                                                    reader.lineNumber(), bytes));
                current = append(document.createElement(reader.qualifiedName().toString()));
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                current = current.parentNode();
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA())
                    append(document.createCDATASection(reader.text().toString()));
                else if (!reader.isWhitespace())
                    append(document.createTextNode(reader.text().toString()));
                break;
            case QXmlStreamReader::Comment:
                append(document.createComment(reader.text().toString()));
                break;
            case QXmlStreamReader::ProcessingInstruction:
                append(document.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                            reader.processingInstructionData().toString()));
                break;
            default:
                break;
        }
    }
    if (reader.hasError())
        throw Error(parseFailureMessage(reader.errorString(), reader.lineNumber(), bytes));
    return document;
}

// The first child element of that name; a missing parent or child gives a null
// element, which reads as empty. A parent that is no element (a comment, a
// text, a processing instruction) cannot have children looked up: failure.
QDomElement childByName(const QDomNode &parent, const QString &name)
{
    if (parent.isNull())
        return {};
    if (!parent.isElement())
        throw SettingsContentError();
    return parent.firstChildElement(name);
}

// Empty without children; the text when the only child is a text or CDATA
// section; any other content fails.
QString elementText(const QDomElement &element)
{
    const QDomNodeList children = element.childNodes();
    if (children.isEmpty())
        return QString();
    const QDomNode only = children.at(0);
    if (children.size() == 1 && (only.isText() || only.isCDATASection()))
        return only.nodeValue();
    throw SettingsContentError();
}

QString lineCountText(const QString &text)
{
    return text.isEmpty() ? u"0"_s : text;
}

// Applies the document to a copy: the table is cut down to one empty row and
// each child of Data is added with InsertRow, so leading empty rows are
// dropped and a repeated caption fails.
SettingsValues appliedDocument(const QDomDocument &document, const SettingsValues &current)
{
    SettingsValues result = current;
    TColumnLayout &table = result.layout;
    while (table.RowCount() > 2)
        table.DeleteRow(1);
    table.setCells(0, 1, QString());
    table.setCells(1, 1, QString());
    table.setCurrentRow(1);

    const QDomElement root = document.documentElement();
    const QDomElement header = childByName(root, u"Header"_s);
    result.skipLinesText = lineCountText(elementText(childByName(header, u"SkipLines"_s)));
    result.dataLinesText = lineCountText(elementText(childByName(header, u"DataLines"_s)));
    result.lineWidthsText = elementText(childByName(header, u"LineWidths"_s));

    const QDomNodeList rows = childByName(root, u"Data"_s).childNodes();
    for (int i = 0; i < rows.size(); ++i) {
        const QDomNode row = rows.at(i);
        const QString startText = elementText(childByName(row, u"Startposition"_s));
        const QString caption = elementText(childByName(row, u"Caption"_s));
        table.InsertRow(caption, startText, InsertPlacement::AtEnd);
    }
    return result;
}

} // namespace

QByteArray settingsDocument(const SettingsValues &values)
{
    DocumentLines lines;
    lines.add(0, u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s);
    lines.open(0, u"LornetSettings"_s);
    lines.open(1, u"Header"_s);
    lines.textElement(2, u"ProgrammVersion"_s, u"1.0"_s);
    lines.textElement(2, u"SkipLines"_s, values.skipLinesText);
    lines.textElement(2, u"DataLines"_s, values.dataLinesText);
    // Left out when empty, so a file without widths stays as it always was.
    if (!values.lineWidthsText.isEmpty())
        lines.textElement(2, u"LineWidths"_s, values.lineWidthsText);
    lines.close(1, u"Header"_s);
    lines.open(1, u"Data"_s);
    const TColumnLayout &layout = values.layout;
    const QHash<QString, QString> startTexts = layout.valuesByFoldedCaption();
    for (int row = 1; row < layout.RowCount(); ++row) {
        const QString caption = layout.Keys(row);
        lines.open(2, u"DataRow"_s);
        lines.textElement(3, u"Caption"_s, caption);
        // By caption, not by row: rows with empty captions all get the first one's start.
        lines.textElement(3, u"Startposition"_s, startTexts.value(caption.toCaseFolded()));
        lines.close(2, u"DataRow"_s);
    }
    lines.close(1, u"Data"_s);
    lines.close(0, u"LornetSettings"_s);
    return lines.text().toUtf8();
}

void saveSettingsFile(const QString &path, const SettingsValues &values)
{
    writeFileSafely(path, settingsDocument(values));
}

void loadSettingsBytes(const QByteArray &bytes, SettingsValues &inOut)
{
    const QDomDocument document = parsedDocument(bytes);
    SettingsValues result;
    try {
        result = appliedDocument(document, inOut);
    } catch (...) {
        throw SettingsContentError();
    }
    inOut = std::move(result);
}

void loadSettingsFile(const QString &path, SettingsValues &inOut)
{
    // A file that cannot be read is said so plainly, like a log file that cannot be opened.
    loadSettingsBytes(readWholeFile(path), inOut);
}

} // namespace lornet
