/*
 * Splits the list at "|", walks it in pairs and rebuilds each pair in Qt's syntax, with
 * qtPatterns() translating the pattern half.
 */
#include "FileFilterList.h"

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

QString qtPatterns(QStringView patterns)
{
    QStringList result;
    for (QStringView pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        result.append(pattern == u"*.*" ? u"*"_s : pattern.toString());
    }
    return result.join(u' ');
}

} // namespace

QStringList qtNameFilters(QStringView pipeList)
{
    QStringList filters;
    const QList<QStringView> parts = pipeList.split(u'|');
    // A last description without a partner ends the loop. A dropped pair moves the later filters
    // down one index.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = qtPatterns(parts.at(i + 1));
        if (patterns.isEmpty())
            continue;
        QStringView description = parts.at(i).trimmed();
        const QString shownPatterns = u'(' + parts.at(i + 1).trimmed().toString() + u')';
        // The comparison uses the untranslated patterns: "All Files (*.*)" loses its "(*.*)" and
        // comes out as "All Files (*)".
        if (description.endsWith(shownPatterns))
            description = description.chopped(shownPatterns.size()).trimmed();
        filters.append(description.isEmpty() ? u"("_s + patterns + u')'
                                             : description.toString() + u" ("_s + patterns + u')');
    }
    return filters;
}

} // namespace lornet
