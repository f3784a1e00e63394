// The stages of lornet-cut, each on its own, on 100,000 generated records held
// in memory: decoding the log into lines, reading it ahead on a second thread,
// writing rows, the run writing rows, the cut of records from their bytes and
// the writing of its rows (as plain bytes, and looked at byte by byte), and
// the whole cut, of the text in memory
// as a stream and of a file as the command cuts it; and reading the logs
// out of an mbox of 200 quoted-printable mails holding them, without and with
// the layout's shape (which picks the part and the reading of each text).
#include "LogGenerator.h"
#include "MailBuilder.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/cli/CutCommand.h"
#include "lornet/logfile/LogText.h"
#include "lornet/logfile/LogTextStream.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/logfile/TextLines.h"
#include "lornet/mail/MailLogs.h"
#include "lornet/tableformat/ByteSink.h"
#include "lornet/tableformat/RowWriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

// Counts the bytes and drops them, so that the time measured is that of producing the output and
// not of storing it.
class DiscardingSink final : public lornet::ByteSink
{
public:
    void write(QByteArrayView bytes) override { written += bytes.size(); }
    qint64 written = 0;
};

// Built at the first call and kept, so the benchmarks that use it work on the same bytes.
const QByteArray &generatedLog()
{
    static const QByteArray log = [] {
        lornet::LogGeneratorOptions options;
        options.records = 100'000;
        return lornet::generateLog(options);
    }();
    return log;
}

// Called after the timing loop, when the number of iterations is final. The 100,000 must equal the
// record count in generatedLog(). The bytes are those of the log, also where a benchmark reads or
// writes something else.
void countRecords(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * 100'000);
    state.SetBytesProcessed(state.iterations() * generatedLog().size());
}

template<typename Lines>
qint64 readAllLines(Lines &lines)
{
    qint64 characters = 0;
    for (qint64 index = 0; lines.hasLineAfter(index - 1); ++index)
        characters += lines.line(index).size();
    return characters;
}

void BM_DecodeLines(benchmark::State &state)
{
    for (auto _ : state) {
        // QBuffer takes a pointer to non-const, but the buffer is opened for reading only, so the
        // shared log stays unchanged. A new buffer in each pass starts at the beginning again.
        QBuffer buffer(const_cast<QByteArray *>(&generatedLog()));
        buffer.open(QIODevice::ReadOnly);
        lornet::LogTextStream lines(buffer);
        benchmark::DoNotOptimize(readAllLines(lines));
    }
    countRecords(state);
}

void BM_DecodeLinesReadAhead(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer buffer(const_cast<QByteArray *>(&generatedLog()));
        buffer.open(QIODevice::ReadOnly);
        lornet::PrefetchingLogTextStream lines(buffer);
        benchmark::DoNotOptimize(readAllLines(lines));
        // Part of the timed work, and called while the buffer it reads from still exists.
        lines.finish();
    }
    countRecords(state);
}

void BM_WriteRowsTsv(benchmark::State &state)
{
    // The cells side by side in one text, as the run hands them over: views into its record.
    QString text;
    // Offset and length instead of views: the text moves in memory as it grows, which would leave
    // earlier views dangling. The views are made once it is complete.
    std::vector<std::pair<qsizetype, qsizetype>> cells;
    for (const QStringList &row : lornet::expectedRows({.records = 100'000})) {
        for (const QString &cell : row) {
            cells.emplace_back(text.size(), cell.size());
            text += cell;
        }
    }
    // Must equal the number of cells in each expected row, as the row starts are found by
    // counting: cells 0, 9 and 18 are captions, the eight after each are sub-items.
    constexpr size_t columns = 9;
    for (auto _ : state) {
        DiscardingSink sink;
        lornet::RowWriter writer(lornet::OutputFormat::Tsv, lornet::defaultCaptions(), sink);
        for (size_t cell = 0; cell < cells.size(); ++cell) {
            const QStringView view = QStringView(text).sliced(cells[cell].first, cells[cell].second);
            if (cell % columns == 0) {
                writer.addRow();
                writer.setRowCaption(view);
            } else {
                writer.addSubItem(view);
            }
        }
        writer.finish();
        benchmark::DoNotOptimize(sink.written);
    }
    countRecords(state);
}

// The cutting side of lornet-cut alone: the run over lines already decoded,
// writing its rows.
void BM_RunIntoRowsTsv(benchmark::State &state)
{
    // Decoded once before the loop, so that decoding does not count towards the run.
    lornet::TextLines lines(lornet::decodeLogText(generatedLog()).text);
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    for (auto _ : state) {
        // Sink, writer and run are made anew in each pass, so no pass adds to the output of the
        // one before.
        DiscardingSink sink;
        lornet::RowWriter writer(lornet::OutputFormat::Tsv, lornet::defaultCaptions(), sink);
        lornet::AnalysisRun run;
        run.run({u"3"_s, u"3"_s, layout}, lines, writer);
        writer.finish();
        benchmark::DoNotOptimize(sink.written);
    }
    countRecords(state);
}

// The records' lines as views into the log's bytes, the header's left out.
std::vector<QLatin1StringView> recordLines()
{
    const QByteArray &log = generatedLog();
    std::vector<QLatin1StringView> lines;
    qsizetype start = 0;
    for (qsizetype at = log.indexOf('\n'); at >= 0; at = log.indexOf('\n', start)) {
        const qsizetype end = at > start && log[at - 1] == '\r' ? at - 1 : at;
        lines.emplace_back(log.constData() + start, end - start);
        start = at + 1;
    }
    lines.erase(lines.begin(), lines.begin() + 3);
    return lines;
}

std::optional<lornet::Latin1RecordCut> defaultByteCut()
{
    return lornet::Latin1RecordCut::forLayout(lornet::TColumnLayout::withDefaultRows(), 3, {70, 96});
}

// The cut of records straight from their bytes, as lornet-cut does for ASCII blocks.
void BM_CutRecordsFromBytes(benchmark::State &state)
{
    const std::vector<QLatin1StringView> lines = recordLines();
    std::optional<lornet::Latin1RecordCut> cut = defaultByteCut();
    for (auto _ : state) {
        qsizetype cells = 0;
        for (size_t first = 0; first + 3 <= lines.size(); first += 3) {
            if (cut->cut(lines.data() + first, 3))
                cells += cut->cellCount();
        }
        benchmark::DoNotOptimize(cells);
    }
    countRecords(state);
}

// Writing the rows of that cut: with `state.range(0)` as plain bytes, else
// looking at every byte for what the format escapes.
void BM_WriteLatin1RowsTsv(benchmark::State &state)
{
    const std::vector<QLatin1StringView> lines = recordLines();
    std::optional<lornet::Latin1RecordCut> cut = defaultByteCut();
    std::vector<QLatin1StringView> cells;
    for (size_t first = 0; first + 3 <= lines.size(); first += 3) {
        if (cut->cut(lines.data() + first, 3))
            cells.insert(cells.end(), cut->cells(), cut->cells() + cut->cellCount());
    }
    const qsizetype columns = cut->cellCount();
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        DiscardingSink sink;
        lornet::RowWriter writer(lornet::OutputFormat::Tsv, lornet::defaultCaptions(), sink);
        for (size_t row = 0; row + size_t(columns) <= cells.size(); row += size_t(columns)) {
            if (plain)
                writer.addPlainLatin1Row(cells.data() + row, columns);
            else
                writer.addLatin1Row(cells.data() + row, columns);
        }
        writer.finish();
        benchmark::DoNotOptimize(sink.written);
    }
    countRecords(state);
}

// Reading, decoding, cutting and writing in one call, to set against the single stages above.
// Apart from the format, the options keep their defaults.
void BM_CutTsv(benchmark::State &state)
{
    lornet::CutOptions options;
    options.format = lornet::OutputFormat::Tsv;
    for (auto _ : state) {
        QBuffer buffer(const_cast<QByteArray *>(&generatedLog()));
        buffer.open(QIODevice::ReadOnly);
        DiscardingSink sink;
        lornet::cutLog(options, buffer, sink);
        benchmark::DoNotOptimize(sink.written);
    }
    countRecords(state);
}

// The whole cut of a regular file, as lornet-cut runs it: in blocks, over
// as many threads as it may use.
void BM_CutFileTsv(benchmark::State &state)
{
    QTemporaryFile file;
    if (!file.open() || file.write(generatedLog()) != generatedLog().size() || !file.flush()) {
        state.SkipWithError("cannot write the log file");
        return;
    }
    lornet::CutOptions options;
    options.format = lornet::OutputFormat::Tsv;
    options.inputPaths = {file.fileName()};
    for (auto _ : state) {
        DiscardingSink sink;
        lornet::cutLogs(options, sink);
        benchmark::DoNotOptimize(sink.written);
    }
    countRecords(state);
}

} // namespace

// 200 mails of 500 records make the 100,000 that BM_ReadMboxLogs reports. Each log gets its own
// seed, 1 to 200.
const QByteArray &generatedMbox()
{
    static const QByteArray mbox = [] {
        QStringList logs;
        for (quint64 mail = 0; mail < 200; ++mail) {
            lornet::LogGeneratorOptions options;
            options.records = 500;
            options.seed = mail + 1;
            logs << QString::fromLatin1(lornet::generateLog(options));
        }
        lornet::MailBuilder builder;
        builder.encoding = lornet::MailTransferEncoding::QuotedPrintable;
        return builder.mbox(logs);
    }();
    return mbox;
}

void BM_ReadMboxLogs(benchmark::State &state)
{
    const std::optional<lornet::LogShape> shape
        = state.range(0) ? std::optional(lornet::LogShape{3, 3, {70, 96}}) : std::nullopt;
    for (auto _ : state) {
        const lornet::MailLogs logs = lornet::readMailLogs(generatedMbox(), lornet::MailFormat::Mbox, shape);
        benchmark::DoNotOptimize(logs.texts.size());
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
    state.SetBytesProcessed(state.iterations() * generatedMbox().size());
}

BENCHMARK(BM_DecodeLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLinesReadAhead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRowsTsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunIntoRowsTsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutRecordsFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLatin1RowsTsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutTsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutFileTsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMboxLogs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
