#pragma once

#include <QFontMetricsF>
#include <QStringView>

#include <vector>

namespace lornet {

// Measures text widths for one font by adding up the advances of its
// characters, each measured once. Fast enough to measure every cell of a big
// table; ignores kerning, which only ever makes the result a little wider.
class CharWidthCache
{
public:
    explicit CharWidthCache(const QFont &font);

    // The width of a one-line text in pixels, rounded up.
    int textWidth(QStringView text);

private:
    qreal advance(char16_t character);

    QFontMetricsF m_metrics;
    // Advances of the characters of the Basic Multilingual Plane, negative while unknown.
    std::vector<float> m_advances;
};

} // namespace lornet
