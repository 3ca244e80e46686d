#include "lib/ctrls/ui/TextMeasures.h"

#include "platform/text/ClearedCache.h"

#include <QFontMetrics>
#include <QHash>
#include <QRect>

namespace orbela::lib {

namespace {

// A text's measure: the font, the format flags (-1 for a plain width), the
// width of the box for a wrapped text (0 on one line), the text.
struct TMeasureKey {
    QFont Font;
    int Flags = 0;
    int Width = 0;
    QString Text;
    bool operator==(const TMeasureKey&) const = default;
};

size_t qHash(const TMeasureKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.Font, k.Flags, k.Width, k.Text);
}

int measurements = 0;

template <typename Measure>
QSize Measured(TMeasureKey&& key, Measure measure)
{
    // Values and captions typed by hand: the memo stays small.
    static text::TClearedCache<TMeasureKey, QSize> memo(8192);
    if (const QSize* kept = memo.Find(key))
        return *kept;
    const QSize size = measure();
    ++measurements;
    memo.Insert(std::move(key), size);
    return size;
}

} // namespace

QSize MeasuredTextSize(const QFont& font, int flags, int width, const QString& text)
{
    flags &= ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    if (!(flags & Qt::TextWordWrap))
        width = 0;
    return Measured(TMeasureKey{font, flags, width, text}, [&] {
        const int box = width > 0 ? width : 1 << 20;
        return QFontMetrics(font).boundingRect(QRect(0, 0, box, 1 << 20), flags, text).size();
    });
}

int MeasuredTextWidth(const QFont& font, const QString& text)
{
    return Measured(TMeasureKey{font, -1, 0, text}, [&] { return QSize(QFontMetrics(font).horizontalAdvance(text), 0); })
        .width();
}

int TextMeasurements()
{
    return measurements;
}

} // namespace orbela::lib
