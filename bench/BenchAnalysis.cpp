// Records per second through the analysis run, the mail damage inspection and
// the split of a text into lines, on a generated log held in memory.
#include "CountingRowSink.h"
#include "LogGenerator.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/ColumnLayout.h"
#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/LogDamage.h"
#include "lornet/analysis/RowSink.h"
#include "lornet/logfile/TextLines.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lines of a text in memory, indexed once, so the run itself is what is measured.
class MemoryLines final : public lornet::LineSource
{
public:
    explicit MemoryLines(QString text)
        : m_text(std::move(text))
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_text[i] == u'\n') {
                const qsizetype end = i > start && m_text[i - 1] == u'\r' ? i - 1 : i;
                m_lines.push_back(QStringView(m_text).sliced(start, end - start));
                start = i + 1;
            }
        }
        if (start < m_text.size())
            m_lines.push_back(QStringView(m_text).sliced(start));
    }

    qint64 lineCount() const override { return qint64(m_lines.size()); }
    QStringView line(qint64 index) override
    {
        if (index < 0 || index >= lineCount())
            return {};
        return m_lines[size_t(index)].left(lornet::MaxLineLength);
    }

private:
    QString m_text;
    std::vector<QStringView> m_lines;
};

// Keeps every cell as a string, as a list model would.
class StoringList final : public lornet::RowSink
{
public:
    void clear() override { rows.clear(); }
    void addRow() override { rows.emplace_back(); }
    void setRowCaption(QStringView text) override { rows.back().push_back(text.toString()); }
    void addSubItem(QStringView text) override { rows.back().push_back(text.toString()); }

    std::vector<QStringList> rows;
};

QString generatedText(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

template<typename List>
void runAnalysis(benchmark::State &state)
{
    const qint64 records = state.range(0);
    MemoryLines lines(generatedText(records));
    const lornet::TColumnLayout layout = lornet::TColumnLayout::withDefaultRows();
    for (auto _ : state) {
        List list;
        lornet::AnalysisRun run;
        run.run({u"3"_s, u"3"_s, layout}, lines, list);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_AnalysisRun(benchmark::State &state)
{
    runAnalysis<lornet::CountingRowSink>(state);
}

void BM_AnalysisRunStoringRows(benchmark::State &state)
{
    runAnalysis<StoringList>(state);
}

// The inspection the window makes after every run, over the pane's lines.
void BM_InspectLogDamage(benchmark::State &state)
{
    const qint64 records = state.range(0);
    lornet::TextLines lines(generatedText(records));
    const lornet::LogShape shape{3, 3, {}};
    for (auto _ : state) {
        lornet::DamageFindings findings = lornet::inspectLogDamage(lines, shape);
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(state.iterations() * lines.lineCount());
}

// A whole text split into its lines, as a file is opened: the line-break scan.
void BM_SplitLines(benchmark::State &state)
{
    const QString text = generatedText(state.range(0));
    for (auto _ : state) {
        lornet::TextLines lines(text);
        benchmark::DoNotOptimize(lines.lineCount());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(char16_t)));
}

} // namespace

BENCHMARK(BM_AnalysisRun)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisRunStoringRows)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectLogDamage)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
