// The settings reader on any bytes: it ends with values or a message, leaves
// the values alone when it fails, and what it read saves to a document that
// reads back to the same layout and texts.

#include "FuzzSupport.h"

#include "lornet/analysis/ColumnLayout.h"
#include "lornet/settings/SettingsFile.h"

#include <QByteArray>
#include <QStringList>

using namespace Qt::StringLiterals;
using lornet::fuzz::shown;

namespace {

lornet::SettingsValues startingValues()
{
    return {lornet::TColumnLayout::withDefaultRows(), u"3"_s, u"3"_s};
}

QString shownValues(const lornet::SettingsValues &values)
{
    return u"skip %1, data %2, widths %3, layout %4"_s.arg(shown(values.skipLinesText), shown(values.dataLinesText),
                                                           shown(values.lineWidthsText),
                                                           shown(values.layout.Strings()));
}

// What a layout looks like after a save and a load: every text as it was,
// but each row is written with the start text that its caption looks up, so
// rows with empty captions all carry the start text of the first of them.
// (Row 1 keeps its own start text, so it reads back empty only when it is the
// only row and empty, and the load's filling of an empty row 1 changes nothing.)
QStringList entriesAfterReload(const lornet::TColumnLayout &layout)
{
    QStringList entries;
    for (int row = 1; row < layout.RowCount(); ++row) {
        const QString caption = layout.Keys(row);
        entries << caption + u'=' + layout.Values(caption);
    }
    return entries;
}

void checkLoadedLayout(const lornet::SettingsValues &values)
{
    const lornet::TColumnLayout &layout = values.layout;
    const QStringList &entries = layout.Strings();
    FUZZ_REQUIRE(!entries.isEmpty(), u"a loaded layout keeps at least its emptied row"_s);
    FUZZ_REQUIRE(!values.skipLinesText.isEmpty() && !values.dataLinesText.isEmpty(),
                 u"an empty line count reads as \"0\": %1"_s.arg(shownValues(values)));
    // Leading empty rows are filled in place by the next one read.
    FUZZ_REQUIRE(entries.size() == 1 || entries.first() != u"="_s,
                 u"an empty first row before others: %1"_s.arg(shownValues(values)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString caption = lornet::captionOfEntry(entries.at(i));
        FUZZ_REQUIRE(entries.at(i).contains(u'='), u"an entry without \"=\": %1"_s.arg(shownValues(values)));
        if (caption.isEmpty())
            continue;
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            FUZZ_REQUIRE(lornet::captionOfEntry(entries.at(j)).compare(caption, Qt::CaseInsensitive) != 0,
                         u"caption %1 loaded twice: %2"_s.arg(shown(caption), shownValues(values)));
        }
    }
}

// Saves `values` and loads the document into other values, so nothing of the
// first load can leak through; returns what was loaded.
lornet::SettingsValues checkSavesAndLoadsBack(const lornet::SettingsValues &values)
{
    const QByteArray document = lornet::settingsDocument(values);
    FUZZ_REQUIRE(document.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"),
                 shown(QString::fromUtf8(document)));
    lornet::SettingsValues reloaded{lornet::TColumnLayout(), u"other"_s, u"other"_s, u"other"_s};
    try {
        lornet::loadSettingsBytes(document, reloaded);
    } catch (const lornet::Error &error) {
        lornet::fuzz::propertyViolated("a saved document loads",
                                       u"%1\nloaded %2\nsaved:\n%3"_s.arg(shown(error.message()), shownValues(values),
                                                                          QString::fromUtf8(document)));
    }
    const QString details = u"loaded %1\nreloaded %2\nsaved:\n%3"_s.arg(shownValues(values), shownValues(reloaded),
                                                                        QString::fromUtf8(document));
    FUZZ_REQUIRE(reloaded.skipLinesText == values.skipLinesText && reloaded.dataLinesText == values.dataLinesText
                     && reloaded.lineWidthsText == values.lineWidthsText,
                 details);
    const QStringList expected = entriesAfterReload(values.layout);
    FUZZ_REQUIRE(reloaded.layout.Strings() == expected, u"expected layout %1\n"_s.arg(shown(expected)) + details);
    return reloaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const lornet::SettingsValues before = startingValues();
    lornet::SettingsValues values = before;
    try {
        lornet::loadSettingsBytes(bytes, values);
    } catch (const lornet::SettingsContentError &error) {
        FUZZ_REQUIRE(values == before, u"a failed load changed the values: %1"_s.arg(shownValues(values)));
        FUZZ_REQUIRE(error.message() == u"There was an Error when parsing the XML-File"_s, shown(error.message()));
        return 0;
    } catch (const lornet::Error &error) {
        FUZZ_REQUIRE(values == before, u"a failed load changed the values: %1"_s.arg(shownValues(values)));
        FUZZ_REQUIRE(error.message().contains(u"\nLine: "_s),
                     u"a parse failure names no line: %1"_s.arg(shown(error.message())));
        return 0;
    }
    checkLoadedLayout(values);
    // Once through the writer, a second save and load changes nothing more
    // than the rules above say.
    checkSavesAndLoadsBack(checkSavesAndLoadsBack(values));
    return 0;
}
