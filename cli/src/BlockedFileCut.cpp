#include "BlockedFileCut.h"

#include "CutRows.h"

#include "lornet/analysis/AnalysisRun.h"
#include "lornet/analysis/Error.h"
#include "lornet/analysis/LineSource.h"
#include "lornet/analysis/Messages.h"
#include "lornet/analysis/Parallel.h"
#include "lornet/logfile/LineBlock.h"
#include "lornet/logfile/PrefetchingLogTextStream.h"
#include "lornet/simd/Cpu.h"
#include "lornet/simd/Latin1.h"
#include "lornet/simd/Vector.h"
#include "lornet/tableformat/RowWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLatin1StringView>
#include <QList>
#include <QThread>
#include <QtAlgorithms>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace lornet {

namespace {

// Room for elements left as they are until written, not zeroed first.
template<typename T>
struct UninitializedAllocator : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = UninitializedAllocator<U>;
    };
    template<typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    using std::allocator<T>::allocator;
};
using Spans = std::vector<LineBlock::Span, UninitializedAllocator<LineBlock::Span>>;

// A block of whole lines of the file, as read and then as a worker found its lines.
struct TextBlock
{
    qint64 byteOffset = 0;         // where the bytes begin in the file
    qint64 byteSize = 0;           // how many to read
    bool ascii = false;            // every byte is ASCII: the lines below are set
    bool plain = false;            // and none is one that a TSV or JSON cell escapes
    std::unique_ptr<char[]> bytes; // the bytes read, breaks included
    qint64 capacity = 0;           // room at `bytes`
    Spans lines;
    std::vector<qsizetype> blankLines; // those of blanks and tabs alone (or none), by index in the block
    qint64 firstLine = 0;              // set once the blocks before it are taken
    bool finished = true;              // under the workers' lock
    bool inspected = true;             // under the inspection's lock
    std::exception_ptr failure;

    qint64 endLine() const { return firstLine + qint64(lines.size()); }
    QLatin1StringView line(qint64 index) const
    {
        const LineBlock::Span span = lines[size_t(index - firstLine)];
        return QLatin1StringView(bytes.get() + span.start, span.length);
    }
};

using Blocks = std::vector<std::shared_ptr<const TextBlock>>;

// Whether a line holds nothing but blanks and tabs (or nothing), for the
// damage inspector.
Q_ALWAYS_INLINE bool isBlankLine(const char *at, qsizetype length)
{
    const char *const end = at + length;
    if (length >= 8) {
        // Blanks (0x20) and tabs (0x09) have no bit of 0xD6: a byte with one is text.
        quint64 first;
        std::memcpy(&first, at, 8);
        if (first & 0xD6D6D6D6D6D6D6D6ull)
            return false;
    }
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    return at == end;
}

// The lines of a block as its breaks are found: their spans, written
// straight into the room of `lines` through a pointer the loops keep in a
// register, and which of them are blank.
struct LineCollector
{
    const char *data;
    Spans *lines;
    std::vector<qsizetype> *blankLines;
    LineBlock::Span *out;   // where the next span goes
    LineBlock::Span *limit; // the end of the room
    qsizetype start = 0;    // of the line being read

    LineCollector(const char *bytes, Spans &spans, std::vector<qsizetype> &blanks)
        : data(bytes)
        , lines(&spans)
        , blankLines(&blanks)
    {
        spans.resize(spans.capacity());
        out = spans.data();
        limit = out + spans.size();
    }
    // Sets the lines to those found.
    void finish() { lines->resize(size_t(out - lines->data())); }

    Q_ALWAYS_INLINE void lineEndsAt(qsizetype end, qsizetype next)
    {
        if (out == limit) [[unlikely]]
            out = grow(*lines, out, limit);
        const qsizetype length = qMin(end - start, MaxLineLength);
        if (isBlankLine(data + start, length)) [[unlikely]]
            blankLines->push_back(qsizetype(out - lines->data()));
        *out++ = {start, length};
        start = next;
    }
    // More room, the spans up to `out` kept.
    Q_NEVER_INLINE static LineBlock::Span *grow(Spans &spans, LineBlock::Span *out, LineBlock::Span *&limit)
    {
        const size_t used = size_t(out - spans.data());
        spans.resize(std::max<size_t>(2 * spans.size(), 1024));
        limit = spans.data() + spans.size();
        return spans.data() + used;
    }

    // The breaks among the 64 bytes at `at`, from the masks of their CRs and
    // LFs: a line ends at every LF (before the CR of a CR LF) and at every CR
    // that no LF follows. `crBefore` says whether the byte before them is a
    // CR, and is set for the next 64; `lfAfter` whether the byte after them
    // is an LF.
    Q_ALWAYS_INLINE void addBreaks(qsizetype at, quint64 crs, quint64 lfs, quint64 &crBefore, bool lfAfter)
    {
        const quint64 lfAfterCr = lfs & ((crs << 1) | crBefore);
        crBefore = crs >> 63;
        const quint64 crBeforeLf = crs & ((lfs >> 1) | quint64(lfAfter) << 63);
        for (quint64 breaks = lfs | (crs & ~crBeforeLf); breaks != 0; breaks &= breaks - 1) {
            const int bit = qCountTrailingZeroBits(breaks);
            const qsizetype where = at + bit;
            lineEndsAt(where - qsizetype(lfAfterCr >> bit & 1), where + 1);
        }
    }
};

// What a scan of a block's bytes found besides its lines.
struct BlockBytes
{
    bool ascii = true; // every byte is ASCII
    // No byte that a TSV or JSON cell escapes: none below 0x20 but CR and
    // LF, which end lines, no backslash and no double quote.
    bool plain = true;
};

#ifdef LORNET_AVX2
// The CRs and the LFs among 32 bytes; `seen` gathers the bytes, `escaped`
// those that a TSV or JSON cell escapes.
LORNET_AVX2_TARGET Q_ALWAYS_INLINE void scan32(__m256i bytes, __m256i &seen, __m256i &escaped, quint32 &crs,
                                               quint32 &lfs)
{
    const __m256i crAt = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
    const __m256i lfAt = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
    seen = _mm256_or_si256(seen, bytes);
    // Bytes of 0x80 and up are below 0x20 as signed bytes: they are not ASCII anyway.
    const __m256i controls
        = _mm256_andnot_si256(_mm256_or_si256(crAt, lfAt), _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), bytes));
    const __m256i marks = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\\')),
                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')));
    escaped = _mm256_or_si256(escaped, _mm256_or_si256(controls, marks));
    crs = quint32(_mm256_movemask_epi8(crAt));
    lfs = quint32(_mm256_movemask_epi8(lfAt));
}

// The 64-byte steps of findAsciiLines() with AVX2, 32 bytes a load: returns
// where they stopped, and what the bytes up to there are.
LORNET_AVX2_TARGET qsizetype findLinesAvx2(const char *data, qsizetype size, LineCollector &found, BlockBytes &bytes)
{
    LineCollector collector = found; // in registers
    __m256i seen = _mm256_setzero_si256();
    __m256i escaped = _mm256_setzero_si256();
    quint64 crBefore = 0;
    qsizetype at = 0;
    // The byte after each 64 is read too: the loop stops short of the last byte.
    for (; at + 64 < size; at += 64) {
        quint32 crsLow, lfsLow, crsHigh, lfsHigh;
        scan32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at)), seen, escaped, crsLow, lfsLow);
        scan32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 32)), seen, escaped, crsHigh, lfsHigh);
        collector.addBreaks(at, quint64(crsLow) | quint64(crsHigh) << 32, quint64(lfsLow) | quint64(lfsHigh) << 32,
                            crBefore, data[at + 64] == '\n');
    }
    bytes.ascii = _mm256_movemask_epi8(seen) == 0;
    bytes.plain = _mm256_movemask_epi8(escaped) == 0;
    found = collector;
    return at;
}
#endif

#ifdef LORNET_SSE2
// The same with SSE2, 16 bytes a load.
qsizetype findLinesSse2(const char *data, qsizetype size, LineCollector &found, BlockBytes &bytes)
{
    LineCollector collector = found; // in registers
    __m128i seen = _mm_setzero_si128();
    __m128i escaped = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i control = _mm_set1_epi8(0x20);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i quote = _mm_set1_epi8('"');
    // The CRs and LFs among the 16 bytes at `from`, added to the masks of
    // the 64 they belong to.
    const auto scan16 = [&](qsizetype from, quint64 &crs, quint64 &lfs) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        const __m128i crAt = _mm_cmpeq_epi8(chunk, cr);
        const __m128i lfAt = _mm_cmpeq_epi8(chunk, lf);
        seen = _mm_or_si128(seen, chunk);
        const __m128i controls = _mm_andnot_si128(_mm_or_si128(crAt, lfAt), _mm_cmpgt_epi8(control, chunk));
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(chunk, backslash), _mm_cmpeq_epi8(chunk, quote));
        escaped = _mm_or_si128(escaped, _mm_or_si128(controls, marks));
        const int shift = int(from & 63);
        crs |= quint64(quint32(_mm_movemask_epi8(crAt))) << shift;
        lfs |= quint64(quint32(_mm_movemask_epi8(lfAt))) << shift;
    };
    quint64 crBefore = 0;
    qsizetype at = 0;
    for (; at + 64 < size; at += 64) {
        quint64 crs = 0;
        quint64 lfs = 0;
        scan16(at, crs, lfs);
        scan16(at + 16, crs, lfs);
        scan16(at + 32, crs, lfs);
        scan16(at + 48, crs, lfs);
        collector.addBreaks(at, crs, lfs, crBefore, data[at + 64] == '\n');
    }
    bytes.ascii = _mm_movemask_epi8(seen) == 0;
    bytes.plain = _mm_movemask_epi8(escaped) == 0;
    found = collector;
    return at;
}
#endif

// Finds the lines of `size` bytes, and those of them that are blank, and
// tells what the bytes are, in one pass. A line ends at CR LF, a lone CR or a
// lone LF, as the decoder reads them; the bytes end after a break unless they
// are the last of the file. When a byte is not ASCII, the lines are of no use.
BlockBytes findAsciiLines(const char *data, qsizetype size, Spans &lines, std::vector<qsizetype> &blankLines)
{
    LineCollector collector(data, lines, blankLines);
    qsizetype at = 0;
    BlockBytes bytes;
#if defined(LORNET_AVX2)
    if (simd::hasAvx2())
        at = findLinesAvx2(data, size, collector, bytes);
    else
        at = findLinesSse2(data, size, collector, bytes);
#elif defined(LORNET_SSE2)
    at = findLinesSse2(data, size, collector, bytes);
#endif
    for (; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        bytes.ascii = bytes.ascii && byte < 0x80;
        bytes.plain = bytes.plain && (byte >= 0x20 || byte == '\r' || byte == '\n') && byte != '\\' && byte != '"';
        if (byte == '\n')
            collector.lineEndsAt(at > 0 && data[at - 1] == '\r' ? at - 1 : at, at + 1);
        else if (byte == '\r' && !(at + 1 < size && data[at + 1] == '\n'))
            collector.lineEndsAt(at, at + 1);
    }
    if (collector.start < size)
        collector.lineEndsAt(size, size); // the last line, without a break
    collector.finish();
    return bytes;
}

// Lines [first, end) of the file out of the blocks that hold them, as a
// run's lines 0 to end - first - 1: as bytes, or widened to UTF-16 one line
// at a time for a run that reads text.
class BlockLines final : public LineSource
{
public:
    BlockLines(Blocks blocks, qint64 first, qint64 end)
        : m_blocks(std::move(blocks))
        , m_first(first)
        , m_end(end)
    {
    }
    qint64 lineCount() const override { return m_end - m_first; }
    bool holdsAllLines() const override { return true; }
    QStringView line(qint64 index) override
    {
        const QLatin1StringView bytes = latin1Line(index);
        m_widened.resize(bytes.size());
        simd::widenLatin1(bytes.data(), bytes.size(), reinterpret_cast<char16_t *>(m_widened.data()));
        return m_widened;
    }
    QLatin1StringView latin1Line(qint64 index)
    {
        const qint64 at = m_first + index;
        if (at >= m_blockFirst && at < m_blockEnd) [[likely]] {
            const LineBlock::Span span = m_spans[at - m_blockFirst];
            return QLatin1StringView(m_bytes + span.start, span.length);
        }
        return lineInAnotherBlock(index);
    }

private:
    QLatin1StringView lineInAnotherBlock(qint64 index)
    {
        const qint64 at = m_first + index;
        if (index < 0 || at >= m_end)
            return {};
        while (at >= m_blocks[m_current]->endLine())
            ++m_current;
        while (at < m_blocks[m_current]->firstLine)
            --m_current;
        const TextBlock &block = *m_blocks[m_current];
        m_blockFirst = block.firstLine;
        m_blockEnd = std::min(block.endLine(), m_end);
        m_spans = block.lines.data();
        m_bytes = block.bytes.get();
        return block.line(at);
    }

    Blocks m_blocks;
    qint64 m_first;
    qint64 m_end;
    size_t m_current = 0;
    // The lines of block m_current within [m_first, m_end), to be found without a search.
    qint64 m_blockFirst = 0;
    qint64 m_blockEnd = 0;
    const LineBlock::Span *m_spans = nullptr;
    const char *m_bytes = nullptr;
    QString m_widened; // the line handed out last as text
};

// Where a worker's writer puts a batch's rows. The writer holds them until
// it finishes, which this thread asks for once the rows before are written,
// so they go straight to the output; only rows that fill the writer before
// that wait here, in a buffer kept from one batch to the next.
class BatchSink final : public ByteSink
{
public:
    void write(QByteArrayView bytes) override
    {
        if (m_output)
            m_output->write(bytes);
        else
            m_early.append(bytes);
    }
    // From now on the rows go to `output`, those written so far first.
    void sendTo(ByteSink &output)
    {
        if (!m_early.isEmpty())
            output.write(m_early);
        m_early.resize(0);
        m_output = &output;
    }
    void hold() { m_output = nullptr; }

private:
    ByteSink *m_output = nullptr;
    QByteArray m_early;
};

// Records cut by a worker: whole records of lines [first, end) of the file,
// their rows encoded without the header row, held by its writer until this
// thread finishes it. Used again for later records, with the room its writer
// took.
struct RecordBatch
{
    Blocks blocks;
    qint64 first = 0;
    qint64 end = 0;
    BatchSink rows;
    std::unique_ptr<CutRows> cutRows; // writes into `rows`
    AnalysisRun run;
    // Rows written as they are: the records are cut from their bytes.
    std::optional<Latin1RecordCut> byteCut;
    std::vector<QLatin1StringView> recordLines;
    bool plain = false;   // the blocks hold no byte that a TSV or JSON cell escapes
    bool finished = true; // under the workers' lock
    std::exception_ptr failure;
};

// The table's bytes in order, the header row first: before the first rows,
// or at the end when there are none.
class HeaderFirstSink final : public ByteSink
{
public:
    HeaderFirstSink(QByteArray header, ByteSink &output)
        : m_header(std::move(header))
        , m_output(output)
    {
    }
    void write(QByteArrayView bytes) override
    {
        if (bytes.isEmpty())
            return;
        writeHeader();
        m_output.write(bytes);
    }
    void writeHeader()
    {
        if (!m_headerWritten) {
            m_output.write(m_header);
            m_headerWritten = true;
        }
    }

private:
    QByteArray m_header;
    ByteSink &m_output;
    bool m_headerWritten = false;
};

// The lines from the first one not yet cut on: those of the blocks held, up
// to line `streamFrom` of the file, then the lines of a stream that begins
// with the break before that line (its line 0, empty, is left out). The
// stream's lines go to the inspector as the run reaches them.
class TailLines final : public LineSource
{
public:
    TailLines(Blocks blocks, qint64 first, qint64 streamFrom, PrefetchingLogTextStream &stream,
              LogDamageInspector &inspector)
        : m_held(std::move(blocks), first, streamFrom)
        , m_first(first)
        , m_streamFrom(streamFrom)
        , m_stream(stream)
        , m_inspector(inspector)
    {
    }
    qint64 lineCount() const override { return m_streamFrom - m_first + m_stream.lineCount() - 1; }
    QStringView line(qint64 index) override
    {
        const qint64 at = m_first + index;
        return at < m_streamFrom ? m_held.line(index) : m_stream.line(at - m_streamFrom + 1);
    }
    bool hasLineAfter(qint64 index) override
    {
        const qint64 at = m_first + index;
        if (at + 1 < m_streamFrom)
            return true;
        const qint64 inStream = at - m_streamFrom + 1;
        while (m_shown <= inStream + 1) {
            if (!m_stream.hasLineAfter(m_shown - 1))
                return false;
            m_inspector.addLine(m_stream.line(m_shown++));
        }
        return true;
    }
    // Shows the lines the run did not need to see, up to the end.
    void inspectTheRest()
    {
        while (m_stream.hasLineAfter(m_shown - 1))
            m_inspector.addLine(m_stream.line(m_shown++));
    }

private:
    BlockLines m_held;
    qint64 m_first;
    qint64 m_streamFrom;
    PrefetchingLogTextStream &m_stream;
    LogDamageInspector &m_inspector;
    qint64 m_shown = 1; // lines [0, m_shown) of the stream were shown
};

// A few threads that take jobs in the order given, kept for the whole cut so
// that a block costs no thread wake-up beyond the one of its job.
class Workers
{
public:
    explicit Workers(int count)
    {
        for (int worker = 0; worker < count; ++worker)
            m_loops.append(runAlongside([this] { work(); }));
    }
    ~Workers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (QFuture<void> &loop : m_loops)
            loop.waitForFinished();
    }
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    // Runs `job` on a worker and sets `finished` once it is done; `job`
    // catches what it throws.
    void post(bool &finished, std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            finished = false;
            m_jobs.push_back({&finished, std::move(job)});
        }
        m_wake.notify_one();
    }
    void waitFor(const bool &finished)
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&finished] { return finished; });
    }
    // The same, running jobs meanwhile on this thread while there are any,
    // so that it does not sleep while work waits. Only for jobs that may run
    // alongside each other.
    void helpUntil(const bool &finished)
    {
        std::unique_lock lock(m_mutex);
        while (!finished) {
            if (m_jobs.empty()) {
                m_finished.wait(lock);
                continue;
            }
            runNext(lock);
        }
    }
    bool isFinished(const bool &finished)
    {
        const std::lock_guard lock(m_mutex);
        return finished;
    }

private:
    struct Job
    {
        bool *finished;
        std::function<void()> run;
    };

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            runNext(lock);
        }
    }

    // Runs the first job, the lock held before and after, not during.
    void runNext(std::unique_lock<std::mutex> &lock)
    {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job.run();
        lock.lock();
        *job.finished = true;
        m_finished.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    QList<QFuture<void>> m_loops;
};

Error readFailure(const QFile &file)
{
    const QString name
        = file.fileName().isEmpty() ? QStringLiteral("-") : QFileInfo(file.fileName()).absoluteFilePath();
    return Error(messages::cannotOpenFile(name, file.errorString()));
}

// Blocks being read into lines or cut at most, beyond one a thread: so that
// a worker seldom waits for the reading thread (on two cores, two more were
// 20% slower than six).
constexpr qsizetype BlocksInFlightBeyondThreads = 6;

class BlockedCut
{
public:
    // How far a block may run past its length to end with its last line;
    // a longer line goes to the streaming reader.
    static constexpr qint64 MaxBlockOverrun = 1024 * 1024;

    BlockedCut(const CutOptions &options, const SettingsValues &settings, const LogShape &shape, QFile &file,
               ByteSink &output, qsizetype blockSize)
        : m_options(options)
        , m_settings(settings)
        , m_shape(shape)
        , m_file(file)
        , m_blockSize(std::max<qsizetype>(blockSize, 1))
        , m_output(encodeRow(options.format, captionsOf(settings.layout)), output)
        , m_inspector(shape)
        , m_fileName(file.fileName().isEmpty() ? QStringLiteral("-") : QFileInfo(file.fileName()).absoluteFilePath())
        , m_next(shape.skipLines)
        , m_maxInFlight(size_t(std::max(1, QThread::idealThreadCount())) + BlocksInFlightBeyondThreads)
        , m_workers(std::max(1, QThread::idealThreadCount() - 1))
    {
    }
    BlockedCut(const BlockedCut &) = delete;
    BlockedCut &operator=(const BlockedCut &) = delete;
    ~BlockedCut()
    {
        // Nothing runs on past this cut, also when it failed.
        for (const std::shared_ptr<TextBlock> &block : m_decoding)
            m_workers.waitFor(block->finished);
        for (const std::shared_ptr<RecordBatch> &batch : m_cutting)
            m_workers.waitFor(batch->finished);
    }

    std::optional<DamageFindings> run()
    {
        for (;;) {
            writeCutBatches(false);
            while (!m_atEnd && inFlight() < m_maxInFlight)
                readBlock();
            if (m_decoding.empty()) {
                if (m_atEnd)
                    break;
                writeCutBatches(true);
                continue;
            }
            const std::shared_ptr<TextBlock> block = m_decoding.front();
            m_workers.helpUntil(block->finished);
            m_decoding.pop_front();
            if (block->failure)
                std::rethrow_exception(block->failure);
            if (!block->ascii) {
                // A byte that is not ASCII, or a line too long for a block.
                if (block->byteOffset == 0) {
                    // Nothing is read or written yet: the usual cut reads the file from its start.
                    waitForDecoding();
                    if (!m_file.seek(0))
                        throw readFailure(m_file);
                    return std::nullopt;
                }
                cutTheRestStreamed(block->byteOffset);
                return m_inspector.findings();
            }
            take(block);
        }
        // The last records, the one not complete among them: up to the last line.
        dispatch(m_lineEnd);
        writeCutBatches(true);
        m_output.writeHeader();
        finishInspection();
        return m_inspector.findings();
    }

private:
    size_t inFlight() const { return m_decoding.size() + m_cutting.size(); }

    // Reads the next block of whole lines and has a worker find its lines.
    // Reads `size` bytes from `offset`, or those up to the end of the file.
    // Safe on any thread: pread() leaves the file's position alone.
    qint64 readAt(char *data, qint64 size, qint64 offset) const
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_file.handle(), data + done, size_t(size - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Error(messages::cannotOpenFile(m_fileName, qt_error_string(errno)));
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // Where the block that begins at m_readOffset ends: after the first line
    // break from about a block on, found in small reads so that this thread
    // copies little; or at the end of the file. -1 when no break comes within
    // MaxBlockOverrun bytes after that.
    qint64 findBlockEnd()
    {
        constexpr qint64 Window = 4096;
        char window[Window];
        qint64 at = m_readOffset + m_blockSize - 1;
        for (;;) {
            const qint64 got = readAt(window, Window, at);
            if (got == 0) {
                m_atEnd = true;
                return at;
            }
            for (qint64 i = 0; i < got; ++i) {
                if (window[i] == '\n')
                    return at + i + 1;
                if (window[i] == '\r') {
                    if (i + 1 < got) {
                        if (window[i + 1] != '\n')
                            return at + i + 1; // a lone CR
                    } else if (got < Window) {
                        return at + i + 1; // the last byte of the file
                    }
                }
            }
            // A CR last in the window may begin a CR LF: it is read again.
            at += window[got - 1] == '\r' ? got - 1 : got;
            if (at > m_readOffset + m_blockSize + MaxBlockOverrun)
                return -1;
        }
    }

    // Has a worker read the next block of whole lines and find its lines.
    void readBlock()
    {
        const qint64 end = findBlockEnd();
        if (end < 0) {
            // A line of many megabytes: the streaming reader keeps only the
            // start of it that a line is cut to. It takes the rest of the file.
            auto block = std::make_shared<TextBlock>();
            block->byteOffset = m_readOffset;
            m_decoding.push_back(std::move(block));
            m_atEnd = true;
            return;
        }
        if (end <= m_readOffset) {
            m_atEnd = true;
            return;
        }
        std::shared_ptr<TextBlock> block = spareBlock();
        block->byteOffset = m_readOffset;
        block->byteSize = end - m_readOffset;
        m_readOffset = end;
        block->failure = nullptr;
        TextBlock *const target = block.get();
        m_workers.post(block->finished, [this, target] {
            try {
                if (target->capacity < target->byteSize) {
                    target->bytes = std::make_unique_for_overwrite<char[]>(size_t(target->byteSize));
                    target->capacity = target->byteSize;
                }
                // At the end of the file the last block may be shorter than asked.
                const qint64 got = readAt(target->bytes.get(), target->byteSize, target->byteOffset);
                target->lines.clear();
                target->blankLines.clear();
                const BlockBytes bytes = findAsciiLines(target->bytes.get(), got, target->lines, target->blankLines);
                target->ascii = bytes.ascii;
                target->plain = bytes.plain;
            } catch (...) {
                target->failure = std::current_exception();
            }
        });
        m_decoding.push_back(std::move(block));
    }

    // Once every block taken has been inspected: the inspector is this thread's again.
    void finishInspection()
    {
        if (m_lastInspected)
            m_inspection.waitFor(m_lastInspected->inspected);
        m_lastInspected.reset();
        if (m_inspectionFailure)
            std::rethrow_exception(m_inspectionFailure);
    }

    // A block no longer used, with the room it took, or a new one.
    std::shared_ptr<TextBlock> spareBlock()
    {
        // A block is free once every batch handed on before it was let go of
        // has been written, and its inspection is over: both were seen here
        // under the lock of their workers, after those let go of the block.
        if (!m_retired.empty()) {
            RetiredBlock &oldest = m_retired.front();
            if (oldest.batchesBefore <= m_batchesWritten && m_inspection.isFinished(oldest.block->inspected)) {
                std::shared_ptr<TextBlock> block = std::move(oldest.block);
                m_retired.pop_front();
                return block;
            }
        }
        return std::make_shared<TextBlock>();
    }

    void retire(std::shared_ptr<TextBlock> block)
    {
        // As many as may be in use at once (being read, held, cut) are kept for use again.
        if (m_retired.size() < 2 * m_maxInFlight)
            m_retired.push_back({std::move(block), m_batchesDispatched});
    }

    void waitForDecoding()
    {
        for (const std::shared_ptr<TextBlock> &block : m_decoding)
            m_workers.waitFor(block->finished);
        m_decoding.clear();
    }

    // Has the inspection's thread show the block's lines to the inspector, one by one.
    void inspectLineByLine(const std::shared_ptr<TextBlock> &block)
    {
        m_inspection.post(block->inspected, [this, block] {
            try {
                // The lines as views, a few hundred at a time.
                constexpr qsizetype Chunk = 256;
                QLatin1StringView views[Chunk];
                const qsizetype count = qsizetype(block->lines.size());
                for (qsizetype from = 0; from < count; from += Chunk) {
                    const qsizetype size = std::min(Chunk, count - from);
                    for (qsizetype line = 0; line < size; ++line) {
                        const LineBlock::Span span = block->lines[size_t(from + line)];
                        views[line] = QLatin1StringView(block->bytes.get() + span.start, span.length);
                    }
                    m_inspector.addLatin1Lines(views, size);
                }
            } catch (...) {
                m_inspectionFailure = std::current_exception();
            }
        });
        m_lastInspected = block;
    }

    // Numbers the block's lines, shows them to the inspector and hands on the
    // records that are complete with a line after them.
    void take(const std::shared_ptr<TextBlock> &block)
    {
        block->firstLine = m_lineEnd;
        m_lineEnd = block->endLine();
        // Once only where the blank lines are matters to the inspector, it
        // follows them here, at no cost for the other lines; until then on
        // its own thread, line by line.
        if (!m_inspectorFollowsBlankLines && m_lastInspected && m_inspection.isFinished(m_lastInspected->inspected)
            && !m_inspectionFailure)
            m_inspectorFollowsBlankLines = m_inspector.followsBlankLinesOnly();
        if (m_inspectorFollowsBlankLines) {
            m_inspector.addLinesBlankAt(qsizetype(block->lines.size()), block->blankLines.data(),
                                        qsizetype(block->blankLines.size()));
        } else {
            inspectLineByLine(block);
        }
        m_held.push_back(block);
        // Whole records whose last line has a line after it, so the run
        // goes on past them as it would through the whole file.
        if (m_lineEnd - 1 > m_next) {
            const qint64 records = (m_lineEnd - 1 - m_next) / m_shape.dataLines;
            if (records > 0)
                dispatch(m_next + records * m_shape.dataLines, 1);
        }
    }

    Blocks blocksFor(qint64 first, qint64 end) const
    {
        Blocks blocks;
        for (const std::shared_ptr<TextBlock> &block : m_held) {
            if (block->endLine() > first && block->firstLine < end)
                blocks.push_back(block);
        }
        return blocks;
    }

    // Has a worker cut the records from m_next up to line `recordsEnd`, the
    // run reading `after` lines past them.
    void dispatch(qint64 recordsEnd, qint64 after = 0)
    {
        const qint64 first = m_next;
        const qint64 end = recordsEnd + after;
        m_next = recordsEnd;
        if (end > first) {
            std::shared_ptr<RecordBatch> batch;
            if (m_spareBatches.empty()) {
                batch = std::make_shared<RecordBatch>();
                batch->cutRows = std::make_unique<CutRows>(m_options, m_settings, batch->rows, false);
                if (batch->cutRows->plainWriter())
                    batch->byteCut
                        = Latin1RecordCut::forLayout(m_settings.layout, qint32(m_shape.dataLines), m_shape.lineWidths);
            } else {
                batch = std::move(m_spareBatches.back());
                m_spareBatches.pop_back();
            }
            batch->failure = nullptr;
            batch->blocks = blocksFor(first, end);
            batch->plain = std::all_of(batch->blocks.begin(), batch->blocks.end(),
                                       [](const std::shared_ptr<const TextBlock> &block) { return block->plain; });
            batch->first = first;
            batch->end = end;
            RecordBatch *const target = batch.get();
            ++m_batchesDispatched;
            m_workers.post(batch->finished, [this, target] {
                try {
                    BlockLines lines(std::move(target->blocks), target->first, target->end);
                    target->blocks.clear();
                    if (target->byteCut)
                        cutFromBytes(*target, lines);
                    else
                        runFromFirstLine(target->run, lines, *target->cutRows);
                } catch (...) {
                    target->failure = std::current_exception();
                }
            });
            m_cutting.push_back(std::move(batch));
        }
        // Blocks whose lines all lie before the next record are no longer needed here.
        while (!m_held.empty() && m_held.front()->endLine() <= m_next) {
            retire(std::move(m_held.front()));
            m_held.pop_front();
        }
    }

    // Cuts the records that begin at the first of `lines`, as the run over
    // the whole file cuts them there.
    void runFromFirstLine(AnalysisRun &run, LineSource &lines, CutRows &rows) const
    {
        run.run({QStringLiteral("0"), m_settings.dataLinesText, m_settings.layout, m_settings.lineWidthsText}, lines,
                rows.rows());
    }

    // Cuts the records that begin at the first of `lines` as
    // runFromFirstLine() does, from their bytes, into rows written as they
    // are: a record begins at every dataLines-th line but the last, and ends
    // at the last line there is.
    void cutFromBytes(RecordBatch &batch, BlockLines &lines) const
    {
        Latin1RecordCut &cut = *batch.byteCut;
        RowWriter &writer = *batch.cutRows->plainWriter();
        writer.clear();
        const qint64 dataLines = m_shape.dataLines;
        const qint64 count = lines.lineCount();
        batch.recordLines.resize(size_t(dataLines));
        QLatin1StringView *const recordLines = batch.recordLines.data();
        for (qint64 first = 0; first < count - 1; first += dataLines) {
            const qint64 end = std::min(first + dataLines, count);
            for (qint64 line = first; line < end; ++line)
                recordLines[line - first] = lines.latin1Line(line);
            if (cut.cut(recordLines, end - first)) {
                if (batch.plain)
                    writer.addPlainLatin1Row(cut.cells(), cut.cellCount());
                else
                    writer.addLatin1Row(cut.cells(), cut.cellCount());
            }
        }
    }

    // Writes the rows of the batches cut, in order; with `wait`, of all.
    void writeCutBatches(bool wait)
    {
        while (!m_cutting.empty() && (wait || m_workers.isFinished(m_cutting.front()->finished))) {
            const std::shared_ptr<RecordBatch> batch = m_cutting.front();
            m_workers.helpUntil(batch->finished);
            m_cutting.pop_front();
            ++m_batchesWritten;
            if (batch->failure)
                std::rethrow_exception(batch->failure);
            batch->rows.sendTo(m_output);
            batch->cutRows->finish();
            batch->rows.hold();
            m_spareBatches.push_back(batch);
        }
    }

    // The block at `byteOffset` holds a byte that is not ASCII: the rest of
    // the file is read by the streaming reader, from the break before it, so
    // its encoding is decided on the rest of the file as on the whole file
    // (all bytes before are ASCII).
    void cutTheRestStreamed(qint64 byteOffset)
    {
        waitForDecoding();
        writeCutBatches(true);
        finishInspection();
        if (!m_file.seek(byteOffset - 1))
            throw readFailure(m_file);
        PrefetchingLogTextStream stream(m_file);
        TailLines lines(blocksFor(m_next, m_lineEnd), m_next, m_lineEnd, stream, m_inspector);
        m_held.clear();
        {
            CutRows rows(m_options, m_settings, m_output, false);
            AnalysisRun run;
            runFromFirstLine(run, lines, rows);
            lines.inspectTheRest();
            stream.finish();
            if (stream.hadReadError())
                throw readFailure(m_file);
            rows.finish();
        }
        m_output.writeHeader();
    }

    const CutOptions &m_options;
    const SettingsValues &m_settings;
    const LogShape &m_shape;
    QFile &m_file;
    const qsizetype m_blockSize;
    HeaderFirstSink m_output;
    LogDamageInspector m_inspector;

    const QString m_fileName; // as a failed read names it
    qint64 m_readOffset = 0;
    bool m_atEnd = false;
    std::deque<std::shared_ptr<TextBlock>> m_decoding;
    std::deque<std::shared_ptr<RecordBatch>> m_cutting;
    std::deque<std::shared_ptr<TextBlock>> m_held; // taken blocks with lines from m_next on
    // Blocks no longer held here, with the number of batches handed on by
    // then, oldest first: they may be read again once those are written.
    struct RetiredBlock
    {
        std::shared_ptr<TextBlock> block;
        qint64 batchesBefore;
    };
    std::deque<RetiredBlock> m_retired;
    qint64 m_batchesDispatched = 0;
    qint64 m_batchesWritten = 0;
    std::vector<std::shared_ptr<RecordBatch>> m_spareBatches;
    qint64 m_lineEnd = 0;       // lines taken so far
    qint64 m_next;              // the first line of the first record not yet handed on (the skip is not negative)
    const size_t m_maxInFlight; // blocks being read into lines or cut at most
    // The inspector follows the blocks in order beside this thread.
    Workers m_inspection{1};
    std::shared_ptr<TextBlock> m_lastInspected;
    std::exception_ptr m_inspectionFailure;
    bool m_inspectorFollowsBlankLines = false; // on this thread, from their lists
    // Last: taken down first, once no job is left. One thread fewer than the
    // cores, as this thread runs their jobs too while it waits.
    Workers m_workers;
};

} // namespace

std::optional<DamageFindings> cutFileInBlocks(const CutOptions &options, const SettingsValues &settings,
                                              const LogShape &shape, QFile &file, ByteSink &output, qsizetype blockSize)
{
    BlockedCut cut(options, settings, shape, file, output, blockSize);
    return cut.run();
}

} // namespace lornet
