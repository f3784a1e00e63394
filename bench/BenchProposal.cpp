// The layout proposal on generated logs held in memory: it reads a sample of
// the lines, so its time should not grow with the log.
#include "LogGenerator.h"

#include "lornet/layoutdesign/LayoutProposal.h"
#include "lornet/logfile/TextLines.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

namespace {

QString generatedText(qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.records = records;
    return QString::fromLatin1(lornet::generateLog(options));
}

void proposeOn(benchmark::State &state, const QString &text)
{
    lornet::TextLines lines(text);
    qint64 columns = 0;
    for (auto _ : state) {
        const lornet::LayoutProposal proposal = lornet::proposeLayout(lines);
        columns += qint64(proposal.columns.size());
        benchmark::DoNotOptimize(columns);
    }
    state.counters["records"] = double(state.range(0));
}

void BM_Propose(benchmark::State &state)
{
    proposeOn(state, generatedText(state.range(0)));
}

// Without trailing blanks, the shape shows less in the line lengths.
void BM_ProposeStripped(benchmark::State &state)
{
    static const QRegularExpression trailing(QStringLiteral(" +(?=\r?\n)"));
    proposeOn(state, generatedText(state.range(0)).remove(trailing));
}

} // namespace

BENCHMARK(BM_Propose)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeStripped)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
