// Word wrap of the scheme's labels.
#include "host/pages/scheme/scheme_text.h"

namespace tv::scheme {

TextLayout LayOutText(const QString& text, float scale, float maxWidth, const TextMetrics& metrics) {
    TextLayout layout;
    layout.text = text.left(kMaxLabelLength);
    layout.lineHeight = (metrics.Ascent() - metrics.Descent()) * 1.15f;
    const QStringView all(layout.text);
    if (all.isEmpty()) return layout;

    int start = 0;
    int lastBreak = -1, previousBreak = -1;
    float breakWidth = 0;
    for (int d = 0; d < all.size(); ++d) {
        const float width = metrics.Width(all.mid(start, d - start)) * scale;
        if (all[d] == u' ') {
            lastBreak = d;
            breakWidth = width;
        }
        if (width > maxWidth && lastBreak > previousBreak && lastBreak > start) {
            layout.lines.push_back({start, lastBreak - start, breakWidth / scale});
            start = lastBreak;  // the space leads the next line
            previousBreak = lastBreak;
            d = start;  // measuring restarts after the space
        }
    }
    layout.lines.push_back({start, static_cast<int>(all.size()) - start, metrics.Width(all.mid(start))});
    return layout;
}

const TextLayout& TextLayouter::Get(const QString& text, float scale, float maxWidth) const {
    Key key{text, scale, maxWidth};
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it;
    // Captions change rarely; a cache that outgrows any real scheme is simply started again.
    if (cache_.size() > 20000) cache_.clear();
    return *cache_.insert(key, LayOutText(text, scale, maxWidth, metrics_));
}

}  // namespace tv::scheme
