// The gramma file (".gru"): a text that holds the lines of a gramma chart with their X axis, so that it can be read
// back as a picture. The layout is described in docs/charts.md.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tv::displays {

struct GrammaContent {
    QString comment;
    double xFirst = 0, xLast = 1, spacing = 1;
    std::vector<float> markup;  // the X of every point when the axis is uneven; empty otherwise
    int points = 0;
    std::vector<std::vector<float>> lines;  // newest first, each of `points` values
};

QString GrammaText(const GrammaContent& content);

// The content of a gramma file's text; nothing when it is no gramma file. A file cut short keeps its whole lines.
std::optional<GrammaContent> ParseGramma(QStringView text);

}  // namespace tv::displays
