#include "RepairingLineSource.h"

#include <algorithm>
#include <limits>

namespace lornet {

namespace {

// Whether a line holds nothing but blanks and tabs: in a text that is not
// quoted, a blank line.
bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

void RepairingLineSource::HeldLines::append(QStringView line)
{
    if (!m_runs.empty() && m_runs.back().line == line)
        ++m_runs.back().count;
    else
        m_runs.push_back({line.toString(), 1});
}

QString RepairingLineSource::HeldLines::takeFirst()
{
    Run &run = m_runs.front();
    QString line = run.line;
    if (--run.count == 0)
        m_runs.pop_front();
    return line;
}

void RepairingLineSource::HeldLines::clear()
{
    m_runs.clear();
}

RepairingLineSource::RepairingLineSource(LineSource &lines, const LogShape &shape, EndsWithLineBreak endsWithLineBreak)
    : m_lines(lines)
    , m_shape(shape)
    , m_endsWithLineBreak(std::move(endsWithLineBreak))
    , m_mode(Mode::AsRead)
    , m_tracker(std::in_place, shape)
    , m_inspector(std::in_place, shape)
{
}

RepairingLineSource::RepairingLineSource(LineSource &lines, const LogShape &shape, const DamageFindings &findings,
                                         EndsWithLineBreak endsWithLineBreak)
    : m_lines(lines)
    , m_shape(shape)
    , m_endsWithLineBreak(std::move(endsWithLineBreak))
    , m_mode(Mode::ByFindings)
    , m_findings(findings)
    , m_repairer(std::in_place, shape, findings)
{
}

bool RepairingLineSource::startsQuoted()
{
    // Up to the first line that is not blank nothing is handed out: one step decides.
    if (m_mode == Mode::AsRead && !m_decided)
        keepOne();
    return m_mode == Mode::MaybeQuoted;
}

bool RepairingLineSource::readNext()
{
    // Line m_next - 1 stays readable below, the lines before it go: keep a copy of those still handed out.
    for (Kept &kept : m_kept) {
        if (!kept.copied && kept.source < m_next - 1) {
            kept.copy = m_lines.line(kept.source).sliced(kept.from).toString();
            kept.copied = true;
        }
    }
    return m_lines.hasLineAfter(m_next - 1);
}

bool RepairingLineSource::keepOne()
{
    for (;;) {
        switch (m_mode) {
            case Mode::ByFindings: {
                if (m_ended || !readNext()) {
                    m_ended = true;
                    return false;
                }
                const QStringView line = m_lines.line(m_next);
                const std::optional<QStringView> kept = m_repairer->repairedLine(line);
                ++m_next;
                if (!kept)
                    break;
                const bool empty = kept->isEmpty();
                m_kept.push_back({m_next - 1, kept->data() - line.data(), false, QString()});
                // An empty last line without a break is no line: whether this is the last one shows now.
                if (empty && !readNext()) {
                    m_ended = true;
                    if (!endsWithLineBreak()) {
                        m_kept.pop_back();
                        return false;
                    }
                }
                return true;
            }
            case Mode::AsRead:
                return keepAsRead();
            case Mode::MaybeQuoted:
            case Mode::Whole:
                return false;
        }
    }
}

bool RepairingLineSource::decideQuoting()
{
    // The blank lines at the start stand before the header: held back up to the first line of text.
    while (!m_decided) {
        if (!readNext()) {
            m_ended = true;
            m_decided = true;
            break;
        }
        const QStringView line = m_lines.line(m_next);
        if (!isBlankLine(line)) {
            m_decided = true;
            if (line.startsWith(u'>')) {
                // Line m_next is read again: the text from there on is not taken in yet.
                m_mode = Mode::MaybeQuoted;
                return false;
            }
            break;
        }
        m_inspector->addLine(line);
        m_tracker->addLine(true, line.size());
        m_held.append(line);
        ++m_next;
    }
    return true;
}

void RepairingLineSource::readAhead()
{
    // Whether the findings will speak of the blank lines set aside, so that they
    // go, or of tabs or wrapped lines that break the records instead, the first
    // lines tell: they are read ahead until then.
    while (!m_ended && !m_inspector->sampleTaken()) {
        if (!readNext()) {
            m_ended = true;
            break;
        }
        const QStringView line = m_lines.line(m_next++);
        const bool blank = isBlankLine(line);
        m_inspector->addLine(line);
        m_ahead.push_back({line.toString(), m_tracker->addLine(blank, line.size())});
    }
    const DamageFindings found = m_inspector->findings();
    m_dropSetAside = std::none_of(found.cbegin(), found.cend(),
                                  [](const DamageFinding &finding) { return finding.breaksRecords(); });
    m_readAhead = true;
}

bool RepairingLineSource::keepAsRead()
{
    if (!m_decided && !decideQuoting())
        return false;
    if (!m_readAhead)
        readAhead();
    for (;;) {
        detail::RecordTracker::Place place;
        Kept kept;
        QStringView line;
        if (!m_ahead.empty()) {
            place = m_ahead.front().place;
            kept = {0, 0, true, std::move(m_ahead.front().line)};
            m_ahead.pop_front();
            line = kept.copy;
        } else if (!m_ended && readNext()) {
            line = m_lines.line(m_next);
            const bool blank = isBlankLine(line);
            m_inspector->addLine(line);
            place = m_tracker->addLine(blank, line.size());
            kept = {m_next++, 0, false, QString()};
        } else {
            // Blank lines at the end stay, as no text follows them.
            m_ended = true;
            if (m_held.isEmpty())
                return false;
            m_kept.push_back({0, 0, true, m_held.takeFirst()});
            return true;
        }
        if (place != detail::RecordTracker::Place::Kept) {
            m_held.append(line);
            continue;
        }
        // Text follows the blank lines held back: they were set aside, and go.
        if (m_dropSetAside)
            m_held.clear();
        while (!m_held.isEmpty())
            m_kept.push_back({0, 0, true, m_held.takeFirst()});
        m_kept.push_back(std::move(kept));
        return true;
    }
}

bool RepairingLineSource::keepUpTo(qint64 index)
{
    while (keptEnd() <= index && keepOne()) {
    }
    if (m_mode == Mode::MaybeQuoted)
        holdWholeText();
    return m_mode != Mode::Whole;
}

void RepairingLineSource::letGoBefore(qint64 index)
{
    while (!m_kept.empty() && m_firstKept < index) {
        m_kept.pop_front();
        ++m_firstKept;
    }
}

template<typename Take>
void RepairingLineSource::readRest(Take &&take)
{
    for (qint64 index = m_next;; ++index) {
        take(m_lines.line(index));
        if (!m_lines.hasLineAfter(index))
            break;
    }
    m_ended = true;
}

void RepairingLineSource::holdWholeText()
{
    QString text;
    const auto append = [&text](QStringView line) {
        text += line;
        text += u'\n';
    };
    m_held.forEach(append);
    m_held.clear();
    readRest(append);
    if (!endsWithLineBreak())
        text.chop(1);
    m_inspector.reset();
    m_findings = inspectLogDamage(text, m_shape);
    m_whole.setText(repairedLogText(text, m_shape, m_findings));
    m_mode = Mode::Whole;
}

DamageFindings RepairingLineSource::findings()
{
    if (m_mode == Mode::AsRead) {
        letGoBefore(keptEnd());
        while (keepOne())
            letGoBefore(keptEnd());
    }
    switch (m_mode) {
        case Mode::AsRead:
            return m_inspector->findings();
        case Mode::MaybeQuoted:
            // A first pass: inspected only, no line held. The inspector has seen the blank lines before.
            m_held.clear();
            readRest([this](QStringView line) { m_inspector->addLine(line); });
            m_findings = m_inspector->findings();
            m_mode = Mode::Whole; // an empty text: the lines are gone
            return m_findings;
        case Mode::ByFindings:
        case Mode::Whole:
            break;
    }
    return m_findings;
}

qint64 RepairingLineSource::lineCount() const
{
    auto *self = const_cast<RepairingLineSource *>(this);
    if (self->keepUpTo(std::numeric_limits<qint64>::max()))
        return keptEnd();
    return m_whole.lineCount();
}

QStringView RepairingLineSource::line(qint64 index)
{
    if (m_mode != Mode::Whole) {
        if (index < m_firstKept)
            return {}; // let go of, or before the first
        if (keepUpTo(index)) {
            if (index >= keptEnd())
                return {};
            const Kept &kept = m_kept[size_t(index - m_firstKept)];
            return kept.copied ? QStringView(kept.copy) : m_lines.line(kept.source).sliced(kept.from);
        }
    }
    return m_whole.line(index);
}

bool RepairingLineSource::hasLineAfter(qint64 index)
{
    if (m_mode != Mode::Whole) {
        letGoBefore(index);
        if (keepUpTo(index + 1)) {
            // Lines kept on the way that come before `index` are not asked for.
            letGoBefore(index);
            return keptEnd() > index + 1;
        }
    }
    return index < m_whole.lineCount() - 1;
}

} // namespace lornet
