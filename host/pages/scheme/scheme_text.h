// Layout of the scheme's labels: word wrap at spaces, the line height and the extent of a text block, in font units
// of a face measured by whatever draws the text.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

namespace tv::scheme {

// Measures text in one face; the OpenGL painter answers from its font, tests from a fixed-width stand-in.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float Width(QStringView text) const = 0;
    // The lower and upper y of the face's "Q", relative to the baseline.
    virtual float Descent() const = 0;
    virtual float Ascent() const = 0;
};

// Labels are cut to this many characters.
inline constexpr int kMaxLabelLength = 255;

struct TextLine {
    int start = 0;
    int length = 0;
    float width = 0;  // font units, unscaled
};

struct TextLayout {
    QString text;  // cut to kMaxLabelLength
    std::vector<TextLine> lines;
    float lineHeight = 0;  // font units

    // The baseline of line i (from 0) relative to the anchor, in font units: the block of lines is centred on it.
    float Baseline(int i) const { return -(static_cast<float>(i + 1) - lines.size() / 2.0f) * lineHeight; }
};

// Breaks a text into lines no wider than `maxWidth` (scene units, at `scale`) where spaces allow: a line ends at
// the last space before it overflows, and the next line starts with that space. A text without a space that fits
// nowhere stays on one line.
TextLayout LayOutText(const QString& text, float scale, float maxWidth, const TextMetrics& metrics);

// Layouts keyed by text, scale and width, so that a frame measures only what is new.
class TextLayouter {
public:
    explicit TextLayouter(const TextMetrics& metrics) : metrics_(metrics) {}
    const TextLayout& Get(const QString& text, float scale, float maxWidth) const;
    const TextMetrics& Metrics() const { return metrics_; }

private:
    struct Key {
        QString text;
        float scale;
        float maxWidth;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.text, key.scale, key.maxWidth); }

    const TextMetrics& metrics_;
    mutable QHash<Key, TextLayout> cache_;
};

}  // namespace tv::scheme
